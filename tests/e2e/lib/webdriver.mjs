// A small W3C WebDriver client over fetch for WebKitWebDriver. The driver
// starts the program itself from the session's browser options, so every
// driver gets the environment (HOME, XDG folders, GDK_SCALE) of the program
// it will start.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { waitFor } from './wait.mjs';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export class WebDriverError extends Error {
  constructor(status, value) {
    super(`WebDriver ${status}: ${value && value.error}: ${value && value.message}`);
    this.status = status;
    this.value = value;
  }
}

// One WebKitWebDriver process on a free port.
export class Driver {
  static async start({ env = process.env } = {}) {
    const port = await freePort();
    const proc = spawn('WebKitWebDriver', [`--port=${port}`], {
      env,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const driver = new Driver(proc, port);
    proc.stdout.on('data', (d) => { driver.log += d; });
    proc.stderr.on('data', (d) => { driver.log += d; });
    await waitFor(async () => {
      if (proc.exitCode !== null) throw new Error(`WebKitWebDriver exited: ${driver.log}`);
      const res = await fetch(`${driver.base}/status`).catch(() => null);
      return res && res.ok;
    }, { timeout: 10000, interval: 50, what: 'WebKitWebDriver to listen' });
    return driver;
  }

  constructor(proc, port) {
    this.proc = proc;
    this.port = port;
    this.base = `http://127.0.0.1:${port}`;
    this.log = '';
  }

  get pid() { return this.proc.pid; }

  async request(method, path, body, { timeout = 60000 } = {}) {
    const res = await fetch(`${this.base}${path}`, {
      signal: AbortSignal.timeout(timeout),
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    let json = null;
    try { json = JSON.parse(text); } catch { json = { value: text }; }
    if (!res.ok) throw new WebDriverError(res.status, json && json.value);
    return json.value;
  }

  // A new session that starts `binary` with `args` (`--automation` first).
  async newSession(binary, args = []) {
    let value;
    try {
      value = await this.request('POST', '/session', {
        capabilities: {
          alwaysMatch: {
            pageLoadStrategy: 'none',
            'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
          },
        },
      }, { timeout: 30000 });
    } catch (err) {
      if (err.name === 'TimeoutError') {
        throw new Error('no WebDriver session within 30 s: the program did not start its automation session');
      }
      throw err;
    }
    return new Session(this, value.sessionId, value.capabilities);
  }

  async stop() {
    if (this.proc.exitCode !== null || this.proc.signalCode !== null) return;
    const exited = new Promise((resolve) => this.proc.once('exit', resolve));
    this.proc.kill('SIGTERM');
    const timer = setTimeout(() => this.proc.kill('SIGKILL'), 3000);
    await exited;
    clearTimeout(timer);
  }
}

export class Session {
  constructor(driver, id, capabilities) {
    this.driver = driver;
    this.id = id;
    this.capabilities = capabilities;
  }

  cmd(method, path, body) {
    return this.driver.request(method, `/session/${this.id}${path}`, body);
  }

  handles() { return this.cmd('GET', '/window/handles'); }
  currentHandle() { return this.cmd('GET', '/window'); }
  switchTo(handle) { return this.cmd('POST', '/window', { handle }); }
  title() { return this.cmd('GET', '/title'); }
  url() { return this.cmd('GET', '/url'); }
  navigate(url) { return this.cmd('POST', '/url', { url }); }

  // Runs `script` (a function body; `arguments` holds `args`) in the
  // current window's page and answers its return value.
  exec(script, args = []) { return this.cmd('POST', '/execute/sync', { script, args }); }

  // Runs an async function body: the page calls `arguments[arguments.length - 1]`.
  execAsync(script, args = []) { return this.cmd('POST', '/execute/async', { script, args }); }

  // Awaits a promise-returning expression body in the page, e.g.
  // `return fetch(...)`. Rejections come back as {error}.
  async evalAsync(body, args = []) {
    const script = `const done = arguments[arguments.length - 1];
      const args = Array.prototype.slice.call(arguments, 0, -1);
      Promise.resolve().then(() => (async function () { ${body} }).apply(null, args))
        .then((value) => done({ value }), (e) => done({ error: String(e && e.message || e) }));`;
    const res = await this.execAsync(script, args);
    if (res && 'error' in res) throw new Error(`page script failed: ${res.error}`);
    return res ? res.value : undefined;
  }

  async find(css) {
    const v = await this.cmd('POST', '/element', { using: 'css selector', value: css });
    return v[ELEMENT];
  }
  async findAll(css) {
    const v = await this.cmd('POST', '/elements', { using: 'css selector', value: css });
    return v.map((e) => e[ELEMENT]);
  }
  click(el) { return this.cmd('POST', `/element/${el}/click`, {}); }
  sendKeys(el, text) { return this.cmd('POST', `/element/${el}/value`, { text }); }
  text(el) { return this.cmd('GET', `/element/${el}/text`); }
  attribute(el, name) { return this.cmd('GET', `/element/${el}/attribute/${encodeURIComponent(name)}`); }
  property(el, name) { return this.cmd('GET', `/element/${el}/property/${encodeURIComponent(name)}`); }
  enabled(el) { return this.cmd('GET', `/element/${el}/enabled`); }

  async delete() {
    try { await this.cmd('DELETE', ''); } catch { /* the program may be gone already */ }
  }
}
