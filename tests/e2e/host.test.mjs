// The application shell as the user meets it: start-up with and without
// `--autostart`, the start-at-login entry, the Print key, the tray and its
// menu, close requests, the overlay's cover, and the page capabilities.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import {
  makeProfile, launch, launchDriven, readDesktopEntry, pidAlive,
  MAIN_TITLE, OVERLAY_TITLE,
} from './lib/program.mjs';
import {
  key, typeText, screenSize, windowByTitle, waitForWindow, windowInfo, requestClose,
  activateWindow, focusedWindow, programWindows, prop, numbersProp, netWmState,
} from './lib/x11.mjs';
import { waitForTrayIcon, trayIconsOf, clickTrayIcon } from './lib/tray.mjs';
import { openTrayMenu, pickMenuItem, closeMenu } from './lib/menu.mjs';
import { waitFor, stays, sleep } from './lib/wait.mjs';

const cleanups = [];
after(async () => { for (const c of cleanups.reverse()) await c(); });

function fresh() {
  const profile = makeProfile();
  cleanups.push(() => profile.cleanup());
  return profile;
}

async function started(profile, args) {
  const app = launch(profile, args);
  cleanups.push(() => app.stop());
  await waitForTrayIcon(app.pid).catch((err) => {
    throw new Error(`${err.message}; program output:\n${app.output()}`);
  });
  return app;
}

async function mainShown(pid) {
  const w = await windowByTitle(pid, MAIN_TITLE);
  return Boolean(w && w.viewable);
}

test('start-up: --autostart anywhere hides the main window; anything else shows it', async (t) => {
  const cases = [
    { args: [], shown: true },
    { args: ['--autostart'], shown: false },
    { args: ['--verbose-nothing', 'x', '--autostart'], shown: false },
    { args: ['--Autostart'], shown: true },
    { args: ['--autostart=1'], shown: true },
    { args: ['autostart'], shown: true },
  ];
  for (const c of cases) {
    await t.test(`arguments ${JSON.stringify(c.args)}`, async () => {
      const profile = fresh();
      const app = await started(profile, c.args);
      try {
        if (c.shown) {
          await waitForWindow(app.pid, MAIN_TITLE, { timeout: 10000 });
        } else {
          const r = await stays(() => mainShown(app.pid), { duration: 1500 });
          assert.equal(r.first, false, 'main window hidden');
          assert.ok(r.stable, 'main window stays hidden');
          const visible = (await programWindows(app.pid, { onlyVisible: true })).filter((w) => w.name && w.viewable);
          assert.deepEqual(visible.map((w) => w.name), [], 'no window of the program is visible');
        }
        assert.equal((await trayIconsOf(app.pid)).length, 1, 'one tray icon');
      } finally {
        await app.stop();
      }
    });
  }
});

test('start-at-login entry is written at start and switched on again', async () => {
  const profile = fresh();
  let app = await started(profile, ['--autostart']);
  await waitFor(() => existsSync(profile.autostartFile), { timeout: 5000, what: profile.autostartFile });
  const entry = readDesktopEntry(profile.autostartFile)['Desktop Entry'];
  assert.ok(entry, 'a [Desktop Entry] group');
  assert.equal(entry.Name, 'brisvane Screenshot');
  assert.equal(entry.Type, 'Application');
  assert.match(entry.Exec, /brisvane-screenshot"? --autostart$/, `Exec runs the program with --autostart: ${entry.Exec}`);
  assert.notEqual(entry.Hidden, 'true');
  assert.notEqual(entry['X-GNOME-Autostart-enabled'], 'false');
  await app.stop();

  // The user switches it off in the desktop's start-up settings.
  const text = readFileSync(profile.autostartFile, 'utf8').replace(/\n*$/, '\n');
  writeFileSync(profile.autostartFile, `${text}Hidden=true\nX-GNOME-Autostart-enabled=false\n`);
  app = await started(profile, ['--autostart']);
  await waitFor(() => {
    const e = readDesktopEntry(profile.autostartFile)['Desktop Entry'] || {};
    return e.Hidden !== 'true' && e['X-GNOME-Autostart-enabled'] !== 'false';
  }, { timeout: 5000, what: 'the entry switched on again' });
  await app.stop();
});

test('tray: left click shows the main window, right click opens the menu, 終了 quits with 0', async (t) => {
  const profile = fresh();
  const app = await started(profile, ['--autostart']);
  const icon = await waitForTrayIcon(app.pid);

  await t.test('right click opens the menu and shows no main window', async () => {
    const menu = await openTrayMenu(app.pid, icon);
    assert.ok(menu.viewable);
    assert.equal(await mainShown(app.pid), false);
    await closeMenu();
    await waitFor(async () => !(await windowInfo(menu.id))?.viewable, { timeout: 5000, what: 'the menu closed' });
  });

  await t.test('left click shows the main window', async () => {
    await clickTrayIcon(icon, 1);
    await waitForWindow(app.pid, MAIN_TITLE);
  });

  await t.test('ウィンドウを表示 shows it after a close request hid it', async () => {
    const w = await waitForWindow(app.pid, MAIN_TITLE);
    await requestClose(w.id);
    await waitForWindow(app.pid, MAIN_TITLE, { visible: false });
    const menu = await openTrayMenu(app.pid, icon);
    await pickMenuItem(menu, 0, 2);
    await waitForWindow(app.pid, MAIN_TITLE);
  });

  await t.test('終了 ends the process with exit code 0', async () => {
    const menu = await openTrayMenu(app.pid, icon);
    await pickMenuItem(menu, 1, 2);
    const result = await Promise.race([app.exit, sleep(10000).then(() => 'still running')]);
    assert.deepEqual(result, { code: 0, signal: null }, app.output());
  });
});

test('a second launch runs its own process with its own tray icon', async () => {
  const profile = fresh();
  const first = await started(profile, ['--autostart']);
  const second = await started(profile, ['--autostart']);
  assert.notEqual(first.pid, second.pid);
  assert.ok(first.alive() && second.alive(), 'both processes run');
  assert.equal((await trayIconsOf(first.pid)).length, 1);
  assert.equal((await trayIconsOf(second.pid)).length, 1);
  // The first holds the Print key: the second's grab is refused, said once,
  // and the second runs on without it.
  const hookLines = (p) => p.output().split('\n').filter((l) => l.startsWith('PrintScreen hook: '));
  assert.equal(hookLines(first).length, 0, first.output());
  assert.equal(hookLines(second).length, 1, second.output());
  await second.stop();
  await first.stop();
});

test('Print reaches every page once per press, hidden or not; other keys pass', async (t) => {
  const profile = fresh();
  // Terms not accepted: the main page ignores the key, so no capture starts
  // and only the delivery is seen.
  const app = await launchDriven(profile, ['--autostart']);
  cleanups.push(() => app.stop());
  await waitForTrayIcon(app.pid);
  await app.recordEvents('main');
  await app.recordEvents('overlay');
  const count = async (label) => (await app.events(label, 'printscreen-pressed')).length;

  await t.test('while every window is hidden, with and without modifiers', async () => {
    assert.equal(await mainShown(app.pid), false);
    const presses = ['Print', 'alt+Print', 'ctrl+Print', 'shift+Print', 'super+Print', 'ctrl+alt+Print'];
    for (const k of presses) await key(k);
    await waitFor(async () => (await count('main')) >= presses.length && (await count('overlay')) >= presses.length,
      { timeout: 10000, what: 'every press delivered' }).catch(() => {});
    // Nothing more may trickle in (a release counted as a press).
    const counts = await stays(async () => [await count('main'), await count('overlay')], { duration: 500 });
    assert.ok(counts.stable, `no event after the presses: ${JSON.stringify(counts)}`);
    assert.equal(counts.first[0], presses.length, `main page: one event per press; program output:\n${app.driver.log}`);
    assert.equal(counts.first[1], presses.length, 'overlay page: one event per press');
    const ev = (await app.events('main', 'printscreen-pressed'))[0];
    assert.equal(ev.payload ?? null, null, 'no payload');
  });

  await t.test('while the overlay is on screen Print emits nothing', async () => {
    const r = await app.ipc('main', 'begin_capture', { includeGallery: false });
    assert.equal(r.status, 200, JSON.stringify(r));
    await waitForWindow(app.pid, OVERLAY_TITLE);
    const before = await count('overlay');
    await key('Print');
    const after = await stays(() => count('overlay'), { duration: 800 });
    assert.ok(after.stable && after.first === before, 'no printscreen-pressed while the overlay shows');
    assert.equal((await app.ipc('main', 'cancel_capture', {})).status, 200);
    await waitForWindow(app.pid, OVERLAY_TITLE, { visible: false });
    await waitForWindow(app.pid, MAIN_TITLE);
  });

  await t.test('other keys reach the focused program; Print does not', async () => {
    await clickTrayIcon(await waitForTrayIcon(app.pid), 1);
    const w = await waitForWindow(app.pid, MAIN_TITLE);
    await app.page('main', `
      const input = document.createElement('input');
      input.id = 'e2e-input';
      input.style.cssText = 'position:fixed;left:10px;top:60px;z-index:99999;width:200px';
      document.body.appendChild(input);
      input.focus();
      return true;`);
    await activateWindow(w.id);
    await app.page('main', "document.getElementById('e2e-input').focus(); return true;");
    await waitFor(async () => (await focusedWindow()) !== null, { timeout: 3000 }).catch(() => {});
    await app.clearEvents('main');
    await typeText('abc');
    await key('Print');
    await typeText('12');
    const value = await waitFor(async () => {
      const v = await app.page('main', "return document.getElementById('e2e-input').value;");
      return v.length >= 5 ? v : null;
    }, { timeout: 5000, what: 'typed text' }).catch(async () => app.page('main', "return document.getElementById('e2e-input').value;"));
    assert.equal(value, 'abc12', 'typed keys arrive, Print inserts nothing');
    assert.equal(await count('main'), 1, 'the Print among them was delivered once');
  });
  await app.stop();
});

test('close requests and the overlay cover', async (t) => {
  const profile = fresh();
  const app = await launchDriven(profile, []);
  cleanups.push(() => app.stop());
  const screen = await screenSize();

  // The driver may be served while the program starts, before its windows exist.
  await t.test('at start, driven: its own windows, main and the overlay, and no window for the driver', async () => {
    await waitForWindow(app.pid, MAIN_TITLE);
    const r = await app.ipc('main', 'plugin:window|get_all_windows', {});
    assert.deepEqual([...r.body].sort(), ['main', 'overlay'], JSON.stringify(r));
  });

  await t.test('main: a close request hides it and the program runs on', async () => {
    const w = await waitForWindow(app.pid, MAIN_TITLE);
    await requestClose(w.id);
    await waitForWindow(app.pid, MAIN_TITLE, { visible: false });
    assert.ok(app.alive());
    const r = await app.ipc('main', 'plugin:window|get_all_windows', {});
    assert.ok(r.body.includes('main'), `main still exists: ${JSON.stringify(r)}`);
  });

  await t.test('overlay: created at start, covers the virtual screen; a close request hides it and shows main', async () => {
    const hidden = await windowByTitle(app.pid, OVERLAY_TITLE);
    assert.ok(hidden, 'the overlay window exists from start');
    assert.equal(hidden.viewable, false, 'and is hidden');
    const r = await app.ipc('main', 'begin_capture', { includeGallery: false });
    assert.equal(r.status, 200, JSON.stringify(r));
    const ov = await waitForWindow(app.pid, OVERLAY_TITLE);
    assert.deepEqual({ x: ov.x, y: ov.y, width: ov.width, height: ov.height },
      { x: 0, y: 0, width: screen.width, height: screen.height }, 'overlay covers the whole virtual screen');
    await requestClose(ov.id);
    await waitForWindow(app.pid, OVERLAY_TITLE, { visible: false });
    await waitForWindow(app.pid, MAIN_TITLE);
  });

  await t.test('editor: a close request closes it', async () => {
    const r = await app.ipc('main', 'plugin:webview|create_webview_window',
      { label: 'editor', url: 'editor.html', title: 'e2e-editor', width: 400, height: 300 });
    assert.equal(r.status, 200, JSON.stringify(r));
    const w = await waitForWindow(app.pid, 'e2e-editor');
    await requestClose(w.id);
    await waitFor(async () => !(await windowByTitle(app.pid, 'e2e-editor')), { timeout: 10000, what: 'the editor window gone' });
    const all = await app.ipc('main', 'plugin:window|get_all_windows', {});
    assert.ok(!all.body.includes('editor'), JSON.stringify(all));
  });

  await t.test('print window: a close request hides it and keeps it', async () => {
    const label = 'print-0b0c7a52-5d7e-4d8b-9a51-3f0e2c1d9e77';
    const r = await app.ipc('main', 'plugin:webview|create_webview_window',
      { label, url: 'print.html', title: 'e2e-print', width: 400, height: 300 });
    assert.equal(r.status, 200, JSON.stringify(r));
    const w = await waitForWindow(app.pid, 'e2e-print');
    await requestClose(w.id);
    await waitForWindow(app.pid, 'e2e-print', { visible: false });
    const all = await app.ipc('main', 'plugin:window|get_all_windows', {});
    assert.ok(all.body.includes(label), JSON.stringify(all));
  });
  await app.stop();
});

// What the window manager is told of each window: its minimum size and the
// functions it offers (openbox lists them in _NET_WM_ALLOWED_ACTIONS).
async function managerView(id) {
  const hints = (await prop(id, 'WM_NORMAL_HINTS')) ?? '';
  const min = hints.match(/minimum size: (\d+) by (\d+)/);
  const actions = ((await prop(id, '_NET_WM_ALLOWED_ACTIONS')) ?? '').split(',').map((a) => a.trim());
  return {
    min: min ? [Number(min[1]), Number(min[2])] : null,
    maximize: actions.includes('_NET_WM_ACTION_MAXIMIZE_HORZ') && actions.includes('_NET_WM_ACTION_MAXIMIZE_VERT'),
    minimize: actions.includes('_NET_WM_ACTION_MINIMIZE'),
    close: actions.includes('_NET_WM_ACTION_CLOSE'),
  };
}

test('window options reach the window manager', async (t) => {
  const profile = fresh();
  const app = await launchDriven(profile, []);
  cleanups.push(() => app.stop());
  const scale = (await app.ipc('main', 'plugin:window|scale_factor', {})).body;
  const px = ([w, h]) => [w * scale, h * scale];

  await t.test('main: its minimum size, and every function', async () => {
    const w = await waitForWindow(app.pid, MAIN_TITLE);
    const seen = await waitFor(async () => { const v = await managerView(w.id); return v.close && v; }, { what: 'main managed' });
    assert.deepEqual(seen, { min: px([640, 520]), maximize: true, minimize: true, close: true });
  });

  await t.test('editor, with the options its opener gives: maximized, maximizable, its minimum size', async () => {
    const title = 'a.png — brisvane Screenshot';
    const r = await app.ipc('main', 'plugin:webview|create_webview_window', {
      label: 'editor', url: 'editor.html', title, width: 1400, height: 900, minWidth: 960, minHeight: 640,
      center: true, focus: true, resizable: true, maximizable: true, maximized: true,
    });
    assert.equal(r.status, 200, JSON.stringify(r));
    const w = await waitForWindow(app.pid, title);
    const seen = await waitFor(async () => { const v = await managerView(w.id); return v.close && v; }, { what: 'editor managed' });
    assert.deepEqual(seen, { min: px([960, 640]), maximize: true, minimize: true, close: true });
    await waitFor(async () => (await netWmState(w.id)).includes('_NET_WM_STATE_MAXIMIZED_VERT'), { what: 'editor maximized' });
  });

  await t.test('overlay: neither minimizable nor maximizable', async () => {
    assert.equal((await app.ipc('main', 'begin_capture', { includeGallery: false })).status, 200);
    const ov = await waitForWindow(app.pid, OVERLAY_TITLE);
    const seen = await waitFor(async () => { const v = await managerView(ov.id); return v.close && v; }, { what: 'overlay managed' });
    assert.equal(seen.maximize, false, JSON.stringify(seen));
    // openbox takes no function away for Motif hints (nor the close action
    // for anything), so the hint itself is read: flags (1: functions given),
    // then the functions (minimize 8, maximize 16; with "all" (1) set, the
    // ones listed are those left out).
    const [flags = 0, functions = 0] = (await numbersProp(ov.id, '_MOTIF_WM_HINTS')) ?? [];
    const offered = (bit) => !(flags & 1) || ((functions & 1) ? !(functions & bit) : Boolean(functions & bit));
    assert.deepEqual({ minimize: offered(8), maximize: offered(16) }, { minimize: false, maximize: false },
      `_MOTIF_WM_HINTS ${flags}, ${functions}`);
    assert.equal((await app.ipc('main', 'cancel_capture', {})).status, 200);
  });

  await t.test('a page asking for an option the host does not know gets a failure, and no window', async () => {
    const r = await app.ipc('main', 'plugin:webview|create_webview_window',
      { label: 'print-x', url: 'print.html', title: 'e2e-unknown', maximizeable: true });
    assert.deepEqual(r, { status: 400,
      body: 'invalid args `maximizeable` for command `create_webview_window`: unknown key' });
    assert.equal(await windowByTitle(app.pid, 'e2e-unknown'), null);
  });
  await app.stop();
});

test('capabilities: what each page may call', async () => {
  const profile = fresh();
  const app = await launchDriven(profile, ['--autostart']);
  cleanups.push(() => app.stop());
  await waitForTrayIcon(app.pid);

  const cases = [
    { label: 'overlay', name: 'plugin:process|restart', args: {}, refused: true },
    { label: 'overlay', name: 'plugin:updater|check', args: {}, refused: true },
    { label: 'main', name: 'plugin:updater|check', args: {}, refused: false },
    { label: 'main', name: 'plugin:opener|open_url', args: { url: 'ms-settings:taskbar' }, refused: false },
    { label: 'main', name: 'plugin:opener|open_url', args: { url: 'ms-settings:display' }, refused: true },
    { label: 'main', name: 'plugin:opener|open_url', args: { url: 'file:///etc/passwd' }, refused: true },
    { label: 'overlay', name: 'list_shots', args: {}, refused: false },
    { label: 'overlay', name: 'plugin:window|scale_factor', args: {}, refused: false },
  ];
  const failures = [];
  for (const c of cases) {
    const r = await app.ipc(c.label, c.name, c.args);
    const refused = r.status === 403;
    if (refused !== c.refused) failures.push(`${c.label} ${c.name} ${JSON.stringify(c.args)}: ${r.status} ${JSON.stringify(r.body)}`);
  }
  assert.deepEqual(failures, []);
  assert.ok(pidAlive(app.pid), 'the refused restart did not restart the program');
  await app.stop();
});
