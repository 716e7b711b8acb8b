// The program under test: where it is, a fresh user profile for each start,
// starting it directly or through WebKitWebDriver, and talking to its pages.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Driver } from './webdriver.mjs';
import { waitFor } from './wait.mjs';

export const IDENTIFIER = 'app.brisvane.screenshot';
export const MAIN_TITLE = 'brisvane Screenshot';
export const OVERLAY_TITLE = 'Screenshot Capture Overlay';
export const SHOTS_FOLDER = 'brisvane Screenshot';

export function buildDir() {
  const dir = process.env.BV_E2E_BUILD;
  if (!dir) throw new Error('BV_E2E_BUILD is not set (run the tests through tests/e2e/run.sh)');
  return dir;
}

export function binaryPath() {
  return join(buildDir(), 'brisvane-screenshot');
}

// A fresh HOME with its own XDG folders and a Pictures folder named in
// user-dirs.dirs, so that nothing touches the real user's files.
export function makeProfile({ pictures = true } = {}) {
  const root = mkdtempSync(join(tmpdir(), 'bv-e2e-profile-'));
  const home = join(root, 'home');
  const config = join(home, '.config');
  const data = join(home, '.local', 'share');
  const cache = join(home, '.cache');
  const runtime = join(root, 'runtime');
  const picturesDir = join(home, 'Bilder');
  for (const dir of [home, config, data, cache, picturesDir]) mkdirSync(dir, { recursive: true });
  mkdirSync(runtime, { mode: 0o700 });
  if (pictures) {
    writeFileSync(join(config, 'user-dirs.dirs'), `XDG_PICTURES_DIR="${picturesDir}"\n`);
  }
  // The desktop's image viewer opens shots; its file manager shows folders.
  const viewer = 'org.xfce.ristretto.desktop';
  const imageTypes = ['image/png', 'image/jpeg', 'image/gif', 'image/webp', 'image/bmp'];
  writeFileSync(join(config, 'mimeapps.list'), [
    '[Default Applications]',
    ...imageTypes.map((type) => `${type}=${viewer}`),
    'inode/directory=thunar.desktop',
    '',
  ].join('\n'));
  const env = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: config,
    XDG_DATA_HOME: data,
    XDG_CACHE_HOME: cache,
    XDG_RUNTIME_DIR: runtime,
    NO_AT_BRIDGE: '1',
  };
  delete env.GDK_SCALE;
  if (process.env.BV_E2E_SCALE) env.GDK_SCALE = process.env.BV_E2E_SCALE;
  return {
    root,
    home,
    env,
    pictures: picturesDir,
    shotsDir: join(picturesDir, SHOTS_FOLDER),
    autostartFile: join(config, 'autostart', `${IDENTIFIER}.desktop`),
    shots() {
      if (!existsSync(this.shotsDir)) return [];
      return readdirSync(this.shotsDir).sort();
    },
    cleanup() {
      // WebKit's helper processes may still be writing their caches for a
      // moment after the program ended.
      try {
        rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
      } catch (err) {
        console.error(`# profile ${root} not removed: ${err.message}`);
      }
    },
  };
}

// Parses a desktop entry into {group: {key: value}}.
export function readDesktopEntry(path) {
  const groups = {};
  let current = null;
  for (const line of readFileSync(path, 'utf8').split('\n')) {
    const g = line.match(/^\[(.+)\]\s*$/);
    if (g) { current = groups[g[1]] = {}; continue; }
    const kv = line.match(/^([^#=][^=]*?)\s*=\s*(.*)$/);
    if (kv && current) current[kv[1]] = kv[2];
  }
  return groups;
}

// The program started directly, as a user would: {proc, pid, exit, output()}.
export function launch(profile, args = [], { env = {}, cwd } = {}) {
  const proc = spawn(binaryPath(), args, {
    env: { ...profile.env, ...env },
    cwd,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  proc.stdout.on('data', (d) => { output += d; });
  proc.stderr.on('data', (d) => { output += d; });
  const exit = new Promise((resolve) => proc.once('exit', (code, signal) => resolve({ code, signal })));
  return {
    proc,
    pid: proc.pid,
    exit,
    output: () => output,
    alive: () => proc.exitCode === null && proc.signalCode === null,
    async stop() {
      const criticals = criticalLines(output);
      const helpers = descendantsOf(proc.pid);
      if (proc.exitCode === null && proc.signalCode === null) {
        proc.kill('SIGTERM');
        const timer = setTimeout(() => proc.kill('SIGKILL'), 3000);
        await exit;
        clearTimeout(timer);
      }
      await reap(helpers);
      refuseCriticals(criticals);
    },
  };
}

// GLib's CRITICAL lines of the program and its web processes ("(prog:123):
// Gtk-CRITICAL **: ...", and WebKit's own "** (prog:123): CRITICAL **:
// ..."): GTK, GLib or WebKit refused a call, which this program must never
// cause. The desktop's clients it starts (an image viewer, a file manager)
// write to the same output; their own lines are theirs.
const OWN_PROCESSES = /^(app\.brisvane\.screenshot|brisvane-screenshot|WebKit\w*Process)$/;
export function criticalLines(log) {
  return log.split('\n').filter((line) => {
    const m = /^(?:\*\* )?\(([^):]*)(?::\d+)?\): (?:[\w-]+-)?CRITICAL \*\*/.exec(line);
    return m !== null && OWN_PROCESSES.test(m[1]);
  });
}

// Stops a test once its program has been cleaned up; the benchmarks, which
// assert nothing, allow them (BV_E2E_CRITICAL=allow).
function refuseCriticals(lines) {
  if (lines.length > 0 && process.env.BV_E2E_CRITICAL !== 'allow') throw new Error(`CRITICAL lines in the program's output:\n${lines.join('\n')}`);
}

function childrenOf(pid) {
  const kids = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === pid) kids.push(Number(entry));
    } catch { /* gone meanwhile */ }
  }
  return kids;
}

// Every process below `pid` (WebKit's web and network processes among them).
export function descendantsOf(pid) {
  const out = [];
  const queue = [pid];
  while (queue.length) {
    const kids = childrenOf(queue.shift());
    out.push(...kids);
    queue.push(...kids);
  }
  return out;
}

// Ends the program's helper processes that outlived it, then waits for them.
async function reap(pids) {
  for (const p of pids) { try { process.kill(p, 'SIGKILL'); } catch { /* gone */ } }
  await waitFor(() => pids.every((p) => !pidAlive(p)), { timeout: 5000, what: 'the helper processes gone' }).catch(() => {});
}

function exeOf(pid) {
  try { return readlinkSync(`/proc/${pid}/exe`); } catch { return null; }
}

export function pidAlive(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

// The program started by WebKitWebDriver with `--automation`; its pages are
// reached by window label.
// `binary`: another program file than the build's (a copy the test may replace).
export async function launchDriven(profile, args = [], { env = {}, binary = binaryPath() } = {}) {
  const driver = await Driver.start({ env: { ...profile.env, ...env } });
  let session;
  try {
    session = await driver.newSession(binary, args);
  } catch (err) {
    // The program may run without a session: it must not outlive the test.
    for (const p of childrenOf(driver.pid)) {
      if (exeOf(p) === binary) { try { process.kill(p, 'SIGKILL'); } catch { /* gone */ } }
    }
    await driver.stop();
    throw new Error(`${err.message}\n${driver.log}`);
  }
  const pid = await waitFor(() => childrenOf(driver.pid).find((p) => exeOf(p) === binary), {
    timeout: 5000, what: 'the program process under the driver',
  });
  return new Driven(driver, session, pid, profile);
}

export class Driven {
  constructor(driver, session, pid, profile) {
    this.driver = driver;
    this.session = session;
    this.pid = pid;
    this.profile = profile;
    this.handleByLabel = new Map();
  }

  // Switches the session to the page of the window `label`.
  async use(label, { timeout = 15000 } = {}) {
    const s = this.session;
    const known = this.handleByLabel.get(label);
    if (known) {
      try {
        await s.switchTo(known);
        return known;
      } catch {
        this.handleByLabel.delete(label);
      }
    }
    return waitFor(async () => {
      for (const handle of await s.handles()) {
        await s.switchTo(handle);
        const l = await s.exec('return window.__bvHost ? window.__bvHost.label : null').catch(() => null);
        if (l) this.handleByLabel.set(l, handle);
        if (l === label) return handle;
      }
      return null;
    }, { timeout, what: `the page of window "${label}"` });
  }

  // Runs an async function body in the page of `label`.
  async page(label, body, args = []) {
    await this.use(label);
    return this.session.evalAsync(body, args);
  }

  // One IPC call from the page of `label`: {status, body} as the host answers.
  async ipc(label, name, args = {}) {
    return this.page(label, `
      const [name, args] = arguments;
      const res = await fetch('ipc://localhost/' + encodeURIComponent(name), {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(args) });
      const text = await res.text();
      let body; try { body = JSON.parse(text); } catch { body = text; }
      return { status: res.status, body };`, [name, args]);
  }

  // Records every event the host delivers to the page of `label`. The page's
  // client takes `receive` over when its module loads, which may be after
  // this runs, and again on each `listen` while the taken-over function lacks
  // its mark; so `receive` becomes a property whose setter keeps whatever the
  // page puts there behind the recorder, and the recorder shows that
  // function's mark as its own. Only the program's own page counts: the
  // host's script also runs in the empty document a new view shows first.
  async recordEvents(label) {
    await waitFor(() => this.page(label, `
      const host = window.__bvHost;
      if (!host || location.protocol !== 'app:') return false;
      if (!host.__e2eWrapped) {
        window.__e2eEvents = [];
        let inner = host.receive;
        const recorder = function (message) {
          (window.__e2eEvents = window.__e2eEvents || []).push(
            { event: message && message.event, payload: message && message.payload, at: Date.now() });
          return typeof inner === 'function' ? inner.apply(this, arguments) : undefined;
        };
        Object.defineProperty(recorder, 'bvDispatcher', { get: () => Boolean(inner && inner.bvDispatcher) });
        Object.defineProperty(host, 'receive', {
          configurable: true,
          enumerable: true,
          get: () => recorder,
          set: (fn) => { inner = fn; },
        });
        host.__e2eWrapped = true;
      }
      return true;`), { timeout: 15000, what: `the page of window "${label}" loaded` });
  }

  async events(label, name) {
    const all = await this.page(label, 'return window.__e2eEvents || [];');
    return name ? all.filter((e) => e.event === name) : all;
  }

  async clearEvents(label) {
    await this.page(label, 'window.__e2eEvents = []; return true;');
  }

  alive() { return pidAlive(this.pid); }

  async stop() {
    // The program's stderr reaches the driver's; what its shutdown prints is left out.
    const criticals = criticalLines(this.driver.log);
    const helpers = descendantsOf(this.pid);
    await this.session.delete();
    await this.driver.stop();
    await reap([this.pid, ...helpers].filter(pidAlive));
    refuseCriticals(criticals);
  }
}

// Accepts the terms on the consent screen as the user does; the first-run
// guide that follows is then walked through to its end ("hide"), unless
// `keepGuide` asks to leave it showing.
export async function acceptTerms(app, { keepGuide = false } = {}) {
  await app.use('main');
  const s = app.session;
  const box = await waitFor(() => s.find('.gate-consent input[type="checkbox"]').catch(() => null), {
    timeout: 15000, what: 'the consent checkbox',
  });
  await s.click(box);
  const button = await s.find('.gate-primary');
  await waitFor(() => s.enabled(button), { timeout: 5000, what: 'the consent button enabled' });
  await s.click(button);
  // The consent screen goes; the main interface or the first-run guide comes.
  await waitFor(async () => (await s.findAll('.gate-consent')).length === 0
    && (await s.findAll('.bottom-nav, .taskbar-guide')).length > 0,
  { timeout: 10000, what: 'the page after consent' });
  if (!keepGuide) await finishGuide(app);
  await framesPainted(app);
}

// Under software GL the page's first frames of new content take seconds to
// paint (Mesa compiles their shaders on the page's thread), and presses wait
// behind them: the page has painted a few frames before the pointer acts.
export async function framesPainted(app, label = 'main') {
  await app.page(label, `
    const frames = (async () => { for (let i = 0; i < 3; i++) await new Promise((r) => requestAnimationFrame(r)); })();
    await Promise.race([frames, new Promise((r) => setTimeout(r, 15000))]);
    return true;`);
}

// Walks the first-run guide to its end as the user does when it shows: on a
// desktop without panel settings step 1 fails and the user goes on by hand.
// The guide's "hide" stores the done key.
export async function finishGuide(app, choice = 'hide') {
  await app.use('main');
  const s = app.session;
  if ((await s.findAll('.taskbar-guide')).length === 0) return;
  const step = async () => {
    const kicker = await s.find('.taskbar-guide-kicker span').catch(() => null);
    return kicker ? (await s.text(kicker)).trim() : null;
  };
  await s.click(await s.find('.taskbar-guide-open-action .gate-primary'));
  await waitFor(async () => (await step()) === '2 / 3' || (await s.findAll('.taskbar-guide .gate-message')).length > 0,
    { timeout: 10000, what: 'step 2 or the guide message' });
  if ((await step()) === '1 / 3') await s.click(await s.find('.taskbar-guide-actions > .gate-secondary'));
  await waitFor(async () => (await step()) === '2 / 3', { timeout: 5000, what: 'guide step 2' });
  await s.click(await s.find('.taskbar-guide-action-row .gate-primary'));
  await waitFor(async () => (await step()) === '3 / 3', { timeout: 5000, what: 'guide step 3' });
  await s.click(await s.find(`.taskbar-guide-next-launch input[value="${choice}"]`));
  await s.click(await s.find('.taskbar-guide-action-row .gate-primary'));
  await waitFor(async () => (await s.findAll('.bottom-nav')).length > 0, { timeout: 10000, what: 'the main interface after the guide' });
  // The guide puts the window's size back; clicks land where they aim once it has.
  await waitFor(() => s.exec('return window.innerWidth >= 640 && window.innerHeight >= 520;'),
    { timeout: 10000, what: 'the window back to its size after the guide' });
}

// The program's main and overlay windows on the X side, by their titles.
export const mainWindow = (pid) => import('./x11.mjs').then((x) => x.windowByTitle(pid, MAIN_TITLE));
export const overlayWindow = (pid) => import('./x11.mjs').then((x) => x.windowByTitle(pid, OVERLAY_TITLE));

// A profile whose terms are accepted and whose first-run guide is done, so
// that Print starts a capture; the program is quit from the tray as a user
// does, so that web storage reaches the disk.
export async function acceptedProfile() {
  const { waitForTrayIcon } = await import('./tray.mjs');
  const { openTrayMenu, pickMenuItem } = await import('./menu.mjs');
  const profile = makeProfile();
  const app = await launchDriven(profile, []);
  await waitForTrayIcon(app.pid);
  await acceptTerms(app);
  await app.page('main', "localStorage.setItem('brisvane-screenshot-taskbar-guide-v11-done', '1'); return true;");
  await waitFor(() => storedOnDisk(profile, 'brisvane-screenshot-taskbar-guide-v11-done'), {
    timeout: 10000, what: 'web storage written to disk',
  });
  const menu = await openTrayMenu(app.pid, await waitForTrayIcon(app.pid));
  await pickMenuItem(menu, 1, 2);
  await waitFor(() => !pidAlive(app.pid), { timeout: 10000, what: 'quit' }).catch(() => {});
  await app.stop();
  return profile;
}

// Whether a web storage file under the profile (the database or its
// write-ahead log) holds `key`, as UTF-8 or UTF-16 text.
export function storedOnDisk(profile, key) {
  const wanted = [Buffer.from(key, 'utf8'), Buffer.from(key, 'utf16le')];
  const walk = (dir) => readdirSync(dir, { withFileTypes: true }).some((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return walk(path);
    if (!/localstorage/i.test(path) || !statSync(path).isFile()) return false;
    const bytes = readFileSync(path);
    return wanted.some((w) => bytes.includes(w));
  });
  return walk(profile.home);
}
