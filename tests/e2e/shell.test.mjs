// The main page's shell as the user meets it: the settings (version, code
// signature and its certificate viewer, shots folder, include-gallery), the
// idle fade and hide, and the first-run taskbar guide.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { makeProfile, launchDriven, acceptTerms, binaryPath, MAIN_TITLE, OVERLAY_TITLE } from './lib/program.mjs';
import { writePng } from './lib/png.mjs';
import {
  run, key, clickAt, mouseMove, mouseDown, mouseUp, windowByTitle, waitForWindow, netWmState, searchWindows, windowInfo, requestClose, outerRect,
} from './lib/x11.mjs';
import { waitForTrayIcon } from './lib/tray.mjs';
import { grabScreen } from './lib/screen.mjs';
import { makeTestCa } from './lib/test_ca.mjs';
import { waitFor, stays, sleep } from './lib/wait.mjs';

const cleanups = [];
after(async () => { for (const c of cleanups.reverse()) await c(); });

const guideKey = 'brisvane-screenshot-taskbar-guide-v11-done';

// One program per test, ended with its test: a program left running would
// keep the Print key from the next one.
let running = null;
async function start(args = [], options = {}) {
  if (running) await running.stop();
  const profile = makeProfile();
  cleanups.push(() => profile.cleanup());
  const app = await launchDriven(profile, args, options);
  running = app;
  cleanups.push(() => app.stop());
  await waitForTrayIcon(app.pid);
  return { profile, app };
}

const text = async (app, css) => {
  await app.use('main');
  const found = await app.session.findAll(css);
  return found.length ? (await app.session.text(found[0])).trim() : null;
};
const click = async (app, css) => {
  await app.use('main');
  await app.session.click(await app.session.find(css));
};
const mainWin = (app) => windowByTitle(app.pid, MAIN_TITLE);
// A click on the bottom navigation's gap: input that does nothing else.
const clickFrame = async (app) => {
  const w = await waitForWindow(app.pid, MAIN_TITLE);
  await clickAt(w.x + 6, w.y + w.height - 4);
  return Date.now();
};

test('settings show the version, the unsigned label and the shots folder', async () => {
  const { app, profile } = await start();
  await acceptTerms(app);
  await click(app, '.nav-item[data-nav="settings"]');
  await waitFor(async () => (await text(app, '.settings-path')) === profile.shotsDir, {
    timeout: 10000, what: 'the shots folder path',
  });
  const rows = await app.page('main', `return [...document.querySelectorAll('.settings-status-row')]
    .map((r) => [...r.children].map((c) => c.textContent));`);
  assert.deepEqual(rows, [
    ['アプリ', 'brisvane Screenshot'],
    ['バージョン', '0.7.101'],
    ['コード署名', '未署名（開発用ビルドなど）'],
    ['保存先', profile.shotsDir],
  ]);
});

test('the include-gallery option decides whether the next capture hides the main window', async () => {
  const { app } = await start();
  await acceptTerms(app);
  for (const include of [true, false]) {
    await waitForWindow(app.pid, MAIN_TITLE);
    await click(app, '.nav-item[data-nav="settings"]');
    await click(app, '.settings-tab:nth-child(2)');
    const checked = await app.page('main', "return document.querySelector('.settings-capture-option input').checked;");
    if (checked !== include) await click(app, '.settings-capture-option input');
    await waitFor(async () => (await app.page('main', "return localStorage.getItem('screenshot.include-gallery-in-capture');")) === String(include),
      { timeout: 5000, what: `the option stored as ${include}` });
    // The idle count runs on during a capture and hides the window 6 s after
    // the last input: a press that took that long to show the overlay says
    // nothing about the option, so it is tried again.
    let shown;
    for (let attempt = 0; attempt < 3; attempt++) {
      const clicked = await clickFrame(app);
      await key('Print');
      await waitForWindow(app.pid, OVERLAY_TITLE, { timeout: 10000 });
      shown = Boolean((await mainWin(app))?.viewable);
      const judged = Date.now() - clicked < 5500;
      await key('Escape');
      await waitFor(async () => !(await windowByTitle(app.pid, OVERLAY_TITLE))?.viewable, { timeout: 10000, what: 'the overlay gone' });
      if (judged) break;
      shown = undefined;
    }
    assert.equal(shown, include, `main window shown during the capture: ${include}`);
  }
});

test('a signed build opens its certificate in gcr-viewer while the main window keeps answering', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'bv-e2e-signed-'));
  const ca = await makeTestCa(dir, 'bv Test Root');
  const signer = await ca.issue('signer', 'ORIVA KELMARO Test', ['extendedKeyUsage=codeSigning', 'keyUsage=digitalSignature']);
  const exe = join(dir, 'brisvane-screenshot');
  copyFileSync(binaryPath(), exe);
  chmodSync(exe, 0o755);
  await run('openssl', ['cms', '-sign', '-binary', '-in', exe, '-signer', signer.cert, '-inkey', signer.key,
    '-certfile', ca.pem, '-outform', 'DER', '-out', `${exe}.p7s`]);

  // The test's CA is the only one trusted, through OpenSSL's own variable.
  const { app } = await start([], { binary: exe, env: { SSL_CERT_FILE: ca.pem } });
  await acceptTerms(app);
  await click(app, '.nav-item[data-nav="settings"]');
  await waitFor(async () => (await text(app, '.settings-status-value.is-ok')) === '署名あり（bv Test Root）', {
    timeout: 10000, what: 'the valid signature label',
  });
  assert.equal(await text(app, '.settings-signature-publisher'), 'ORIVA KELMARO Test');

  const viewersBefore = new Set(await searchWindows({ name: 'Screenshot の署名証明書' }));
  await click(app, '.settings-signature-publisher');
  const viewer = await waitFor(async () => {
    for (const id of await searchWindows({ name: 'Screenshot の署名証明書', onlyVisible: true })) {
      if (!viewersBefore.has(id)) return id;
    }
    return null;
  }, { timeout: 15000, what: 'the certificate viewer window' });
  // The loop runs on: a command answers while the viewer is open.
  const answer = await app.ipc('main', 'shots_dir_path');
  assert.equal(answer.status, 200);
  assert.ok((await windowInfo(viewer))?.viewable, 'the viewer is still open');
  await requestClose(viewer);
  await waitFor(async () => !(await windowInfo(viewer))?.viewable, { timeout: 10000, what: 'the viewer closed' });
  const r = await stays(() => text(app, '.settings-signature-error'), { duration: 1000 });
  assert.equal(r.first, null, 'no failure shown after the viewer closed');
});

// The colour of the pixel at the middle of the main window's top area.
async function framePixel(app) {
  const w = await mainWin(app);
  const shot = await grabScreen({ x: w.x + Math.floor(w.width / 2), y: w.y + 60, width: 1, height: 1 });
  return [...shot.data.subarray(0, 3)];
}

test('idle: the frame fades from 3 s, the window hides at 6 s, and a click at 5 s restarts the count', async (t) => {
  const { app } = await start();
  await acceptTerms(app);
  const fading = () => app.page('main', "return Boolean(document.querySelector('.app-frame.is-idle-fading'));");

  await t.test('the fade shows the desktop through the window, which hides at 6 s', async () => {
    await waitForWindow(app.pid, MAIN_TITLE);
    const opaque = await framePixel(app);
    const clicked = await clickFrame(app);
    await waitFor(fading, { timeout: 6000, interval: 50, what: 'the fade' });
    assert.ok(Date.now() - clicked >= 2900, 'no fade before 3 s');
    // Under the compositor the window turns see-through while it fades.
    await waitFor(async () => {
      const now = await framePixel(app);
      return now.some((v, i) => Math.abs(v - opaque[i]) > 24);
    }, { timeout: 3000, interval: 50, what: 'the desktop showing through the fading window' });
    await waitForWindow(app.pid, MAIN_TITLE, { visible: false, timeout: 5000 });
    assert.ok(Date.now() - clicked >= 5900, 'hidden at 6 s, not before');
  });

  await t.test('a click at 5 s ends the fade and starts the count anew', async () => {
    await app.ipc('main', 'plugin:window|show');
    const first = await clickFrame(app);
    await waitFor(fading, { timeout: 6000, interval: 50, what: 'the fade' });
    // At 4.5 s: deep in the fade, with room for a busy desktop's click.
    await sleep(Math.max(0, 4500 - (Date.now() - first)));
    const second = await clickFrame(app);
    assert.ok(second - first < 5900, 'the second click came before the first count ended');
    await waitFor(async () => !(await fading()), { timeout: 2000, what: 'the fade ended' });
    const r = await stays(async () => Boolean((await mainWin(app))?.viewable), { duration: 2000 });
    assert.ok(r.first && r.stable, 'still shown past the first count’s 6 s');
    await waitForWindow(app.pid, MAIN_TITLE, { visible: false, timeout: 8000 });
    assert.ok(Date.now() - second >= 5900, 'hidden 6 s after the second click');
  });
});

test('the first-run guide: top-left panel on top, the desktop panel settings, step 3, and closing', async (t) => {
  const stubs = mkdtempSync(join(tmpdir(), 'bv-e2e-panel-'));
  const launched = join(stubs, 'launched');
  writeFileSync(join(stubs, 'xfce4-panel'), `#!/bin/sh\nprintf '%s\\n' "$@" > '${launched}'\n`);
  chmodSync(join(stubs, 'xfce4-panel'), 0o755);
  const env = { XDG_CURRENT_DESKTOP: 'XFCE', PATH: `${stubs}:${process.env.PATH}` };
  const { app } = await start([], { env });
  await waitForWindow(app.pid, MAIN_TITLE);
  const before = await outerRect((await mainWin(app)).id);
  await acceptTerms(app, { keepGuide: true });
  const step = () => text(app, '.taskbar-guide-kicker span');

  await t.test('step 1 shows at the top-left at 520 x 620, always on top', async () => {
    const w = await waitFor(async () => {
      const m = await mainWin(app);
      return m && m.x === 0 && m.y === 0 && m.width === 520 && m.height === 620 ? m : null;
    }, { timeout: 10000, what: 'the guide panel at the top-left' });
    assert.ok((await netWmState(w.id)).includes('_NET_WM_STATE_ABOVE'));
    assert.equal(await step(), '1 / 3');
  });

  await t.test('Print starts no capture and the window stays while the guide shows', async () => {
    await key('Print');
    const r = await stays(async () => ({
      overlay: Boolean((await windowByTitle(app.pid, OVERLAY_TITLE))?.viewable),
      main: Boolean((await mainWin(app))?.viewable),
    }), { duration: 7000, interval: 250 });
    assert.deepEqual(r.first, { overlay: false, main: true });
    assert.ok(r.stable, 'no overlay, and no idle hiding while the guide shows');
  });

  await t.test('step 1 starts the desktop panel settings and goes to step 2; step 3 grows to 520 x 720', async () => {
    await click(app, '.taskbar-guide-open-action .gate-primary');
    await waitFor(() => existsSync(launched) && readFileSync(launched, 'utf8') === '--preferences\n',
      { timeout: 5000, what: 'the panel settings started with --preferences' });
    await waitFor(async () => (await step()) === '2 / 3', { timeout: 5000, what: 'step 2' });
    await click(app, '.taskbar-guide-action-row .gate-primary');
    await waitFor(async () => {
      const m = await mainWin(app);
      return m && m.width === 520 && m.height === 720;
    }, { timeout: 5000, what: 'the window at 520 x 720' });
  });

  await t.test('closing with "hide" stores the done key and puts the window back, no longer on top', async () => {
    await click(app, '.taskbar-guide-next-launch input[value="hide"]');
    await click(app, '.taskbar-guide-action-row .gate-primary');
    const w = await waitFor(async () => {
      const m = await mainWin(app);
      if (!m) return null;
      const r = await outerRect(m.id);
      return r.x === before.x && r.y === before.y && r.width === before.width && r.height === before.height ? m : null;
    }, { timeout: 10000, what: `the window back at ${JSON.stringify(before)}` });
    assert.ok(!(await netWmState(w.id)).includes('_NET_WM_STATE_ABOVE'));
    assert.equal(await app.page('main', `return localStorage.getItem('${guideKey}');`), '1');
  });
});

test('the guide without known panel settings: the message, going on, and "show" storing nothing', async () => {
  const { app } = await start([], { env: { XDG_CURRENT_DESKTOP: 'bv-unknown-desktop' } });
  await acceptTerms(app, { keepGuide: true });
  await click(app, '.taskbar-guide-open-action .gate-primary');
  await waitFor(async () => (await text(app, '.taskbar-guide .gate-message')) ===
    'Windowsのタスクバー設定を開けませんでした。タスクバーを右クリックして「タスクバーの設定」を開いてください。',
  { timeout: 5000, what: 'the guide message' });
  await click(app, '.taskbar-guide-actions > .gate-secondary');
  await waitFor(async () => (await text(app, '.taskbar-guide-kicker span')) === '2 / 3', { timeout: 5000, what: 'step 2' });
  await click(app, '.taskbar-guide-action-row .gate-primary');
  await click(app, '.taskbar-guide-next-launch input[value="show"]');
  await click(app, '.taskbar-guide-action-row .gate-primary');
  await waitFor(async () => (await app.session.findAll('.bottom-nav')).length > 0, { timeout: 5000, what: 'the main interface' });
  assert.equal(await app.page('main', `return localStorage.getItem('${guideKey}');`), null);
});

test('a large import runs beside the loop: another command answers before it', async () => {
  const { app, profile } = await start();
  await acceptTerms(app);
  const src = mkdtempSync(join(tmpdir(), 'bv-e2e-import-'));
  await run('convert', ['-size', '2500x2500', 'xc:', '+noise', 'Random', join(src, 'big-0.png')]);
  const paths = [join(src, 'big-0.png')];
  for (let i = 1; i < 12; i++) {
    copyFileSync(paths[0], join(src, `big-${i}.png`));
    paths.push(join(src, `big-${i}.png`));
  }
  const order = await app.page('main', `
    const [paths] = arguments;
    const call = (name, args) => fetch('ipc://localhost/' + encodeURIComponent(name), {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(args) })
      .then(async (r) => ({ name, status: r.status, body: await r.json() }));
    const done = [];
    const imported = call('import_shots', { paths }).then((r) => { done.push(r.name); return r; });
    const path = call('shots_dir_path', {}).then((r) => { done.push(r.name); return r; });
    const [a, b] = await Promise.all([imported, path]);
    return { done, imported: a.status === 200 ? a.body.map((e) => e.fileName) : a.body, path: b.body };`, [paths]);
  assert.deepEqual(order.done, ['shots_dir_path', 'import_shots']);
  assert.equal(order.path, profile.shotsDir);
  assert.deepEqual([...order.imported].sort(), paths.map((p) => p.split('/').pop()).sort());
  assert.equal(profile.shots().length, paths.length);
});

test('a card drag holds the window however long it takes', async () => {
  const profile = makeProfile();
  cleanups.push(() => profile.cleanup());
  mkdirSync(profile.shotsDir, { recursive: true });
  writePng(join(profile.shotsDir, 'held.png'), { width: 64, height: 48, data: Buffer.alloc(64 * 48 * 4, 200) });
  if (running) await running.stop();
  const app = await launchDriven(profile, []);
  running = app;
  cleanups.push(() => app.stop());
  await waitForTrayIcon(app.pid);
  await acceptTerms(app);
  const w = await waitForWindow(app.pid, MAIN_TITLE);
  const card = await waitFor(() => app.page('main', `
    const c = document.querySelector('.shot-card');
    if (!c) return null;
    const r = c.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`), { timeout: 10000, what: 'the card' });
  const selected = () => app.page('main', "return Boolean(document.querySelector('.shot-card.is-selected'));");
  assert.equal(await selected(), false, 'no card selected before the drag');
  const from = { x: Math.round(w.x + card.x), y: Math.round(w.y + card.y) };
  // A press on the gallery's margin first: the page may take presses late
  // (its first frames after the guide render slowly), and one that came
  // after the idle fade began would pass through the card. This one ends
  // any fade before the card's press, which comes right behind it.
  await clickAt(w.x + 6, w.y + 300);
  await mouseMove(from.x, from.y);
  await mouseDown(1);
  try {
    for (let i = 1; i <= 8; i++) await mouseMove(from.x - i * 12, from.y + i * 4);
    for (let i = 1; i <= 8; i++) await mouseMove(from.x - 96 - i * 80, from.y + 32);
    // The idle count runs from the press as the page took it, which may be
    // well after xdotool sent it; the drag selects the card once it starts,
    // so the hold is measured from there.
    await waitFor(selected, { timeout: 10000, what: 'the card drag started' });
    // Well past the fade and hide delays with the card still in the drag.
    const r = await stays(async () => ({
      shown: Boolean((await mainWin(app))?.viewable),
    }), { duration: 7500, interval: 250 });
    assert.deepEqual(r.first, { shown: true });
    assert.ok(r.stable, 'the window stayed shown during the drag');
  } finally {
    await mouseUp(1);
  }
  const fadingAfter = await app.page('main', "return document.querySelector('.app-frame').classList.contains('is-idle-fading');");
  assert.equal(fadingAfter, false, 'no fade after the drag ended');
  assert.ok((await mainWin(app))?.viewable, 'the timers that fired during the drag did nothing');
});
