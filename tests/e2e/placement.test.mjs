// Where the main window comes up: frameless, 760 x 620 logical pixels, its
// outer bottom-right corner 32 logical pixels in from the bottom-right corner
// of its monitor's work area (run at scale 1 and again at GDK_SCALE=2).
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { makeProfile, launchDriven, MAIN_TITLE } from './lib/program.mjs';
import { monitors, outerRect, run, waitForWindow, windowInfo, workArea } from './lib/x11.mjs';
import { waitForTrayIcon, clickTrayIcon } from './lib/tray.mjs';
import { waitFor } from './lib/wait.mjs';

const scale = Number(process.env.BV_E2E_SCALE || 1);
const cleanups = [];
after(async () => { for (const c of cleanups.reverse()) await c(); });

// The work area of the monitor that holds the window: the root's work area
// cut to that monitor, as the desktop's docks leave it.
async function monitorWorkArea(rect) {
  const mons = await monitors();
  const cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
  const mon = mons.find((m) => cx >= m.x && cx < m.x + m.width && cy >= m.y && cy < m.y + m.height) || mons[0];
  const wa = await workArea();
  const x = Math.max(mon.x, wa.x), y = Math.max(mon.y, wa.y);
  const right = Math.min(mon.x + mon.width, wa.x + wa.width);
  const bottom = Math.min(mon.y + mon.height, wa.y + wa.height);
  return { x, y, width: right - x, height: bottom - y };
}

function expectedOrigin(area, outer) {
  const inset = Math.round(32 * scale);
  return {
    x: Math.max(area.x, area.x + area.width - (outer.width + inset)),
    y: Math.max(area.y, area.y + area.height - (outer.height + inset)),
  };
}

async function assertPlaced(pid, what) {
  const win = await waitForWindow(pid, MAIN_TITLE);
  const outer = await waitFor(async () => {
    const r = await outerRect(win.id);
    return r && r.width === Math.round(760 * scale) ? r : null;
  }, { timeout: 10000, what: `the main window at ${760 * scale} pixels wide` }).catch(() => null);
  const info = await windowInfo(win.id);
  assert.ok(outer, `${what}: main window is ${info.width} x ${info.height}, expected ${760 * scale} x ${620 * scale}`);
  assert.equal(info.width, Math.round(760 * scale), `${what}: inner width`);
  assert.equal(info.height, Math.round(620 * scale), `${what}: inner height`);
  assert.deepEqual(outer.frame, { left: 0, right: 0, top: 0, bottom: 0 }, `${what}: the window manager draws no frame`);
  const area = await monitorWorkArea(outer);
  const want = expectedOrigin(area, outer);
  // The placement may land a moment after the map; poll the position.
  const got = await waitFor(async () => {
    const r = await outerRect(win.id);
    return r && r.x === want.x && r.y === want.y ? r : null;
  }, { timeout: 5000, what: 'the placed position' }).catch(async () => outerRect(win.id));
  assert.deepEqual({ x: got.x, y: got.y }, want,
    `${what}: outer rectangle ${JSON.stringify(got)} in work area ${JSON.stringify(area)}`);
  return win;
}

test(`main window placement at scale ${scale}`, async (t) => {
  const profile = makeProfile();
  cleanups.push(() => profile.cleanup());
  const app = await launchDriven(profile, []);
  cleanups.push(() => app.stop());

  await t.test('a start without arguments shows it frameless at the bottom-right of the work area', async () => {
    await assertPlaced(app.pid, 'at start');
    const motif = await run('xprop', ['-id', String((await waitForWindow(app.pid, MAIN_TITLE)).id), '_MOTIF_WM_HINTS']);
    // flags (decorations bit) set and decorations 0: no system frame.
    const fields = motif.split('=')[1]?.split(',').map((s) => Number(s.trim()));
    assert.ok(fields && (fields[0] & 2) && fields[2] === 0, `main window asks for no decorations: ${motif.trim()}`);
  });

  await t.test('after the user moved it, a tray click puts it back and resizes it', async () => {
    const w = await waitForWindow(app.pid, MAIN_TITLE);
    await run('xdotool', ['windowmove', '--sync', String(w.id), '40', '60']);
    await waitFor(async () => (await outerRect(w.id)).x === 40, { timeout: 5000, what: 'the window moved away' });
    // Hidden through its own page, as the title bar's close button does.
    const res = await app.ipc('main', 'plugin:window|hide', {});
    assert.equal(res.status, 200, JSON.stringify(res));
    await waitForWindow(app.pid, MAIN_TITLE, { visible: false });
    const icon = await waitForTrayIcon(app.pid);
    await clickTrayIcon(icon, 1);
    await assertPlaced(app.pid, 'after a tray click');
  });

  // The user makes the window larger by its edges (in physical pixels).
  async function userResize(w) {
    const size = { width: Math.round(1000 * scale), height: Math.round(800 * scale) };
    await run('xdotool', ['windowsize', String(w.id), String(size.width), String(size.height)]);
    await waitFor(async () => {
      const r = await outerRect(w.id);
      return r && r.width === size.width && r.height === size.height;
    }, { timeout: 5000, what: 'the window resized by the user' });
  }

  await t.test('after a user resize, cancel_capture brings it back at its size and place', async () => {
    const w = await waitForWindow(app.pid, MAIN_TITLE);
    await userResize(w);
    const res = await app.ipc('main', 'cancel_capture', {});
    assert.equal(res.status, 200, JSON.stringify(res));
    await assertPlaced(app.pid, 'cancel_capture after a resize');
  });

  await t.test('after a user resize, a tray click brings it back at its size and place', async () => {
    const w = await waitForWindow(app.pid, MAIN_TITLE);
    await userResize(w);
    const res = await app.ipc('main', 'plugin:window|hide', {});
    assert.equal(res.status, 200, JSON.stringify(res));
    await waitForWindow(app.pid, MAIN_TITLE, { visible: false });
    await clickTrayIcon(await waitForTrayIcon(app.pid), 1);
    await assertPlaced(app.pid, 'tray click after a resize');
  });

  await t.test('maximised, then restored or not, the next show places it', async () => {
    const w = await waitForWindow(app.pid, MAIN_TITLE);
    const maximized = async () => (await app.ipc('main', 'plugin:window|is_maximized', {})).body === true;
    for (const restore of [true, false]) {
      assert.equal((await app.ipc('main', 'plugin:window|maximize', {})).status, 200);
      await waitFor(maximized, { timeout: 5000, what: 'the window maximised' });
      await waitFor(async () => (await outerRect(w.id)).width > Math.round(760 * scale),
        { timeout: 5000, what: 'the maximised size' });
      if (restore) {
        assert.equal((await app.ipc('main', 'plugin:window|toggle_maximize', {})).status, 200);
        await waitFor(async () => !(await maximized()), { timeout: 5000, what: 'the window restored' });
      }
      const res = await app.ipc('main', 'cancel_capture', {});
      assert.equal(res.status, 200, JSON.stringify(res));
      await assertPlaced(app.pid, restore ? 'show after maximise and restore' : 'show while maximised');
      assert.equal(await maximized(), false, 'no longer maximised');
    }
  });
});
