// The main window as it shows and fades, with a compositing manager (the
// window's opacity falls over the fade) and without one (BV_DESKTOP_COMPOSITOR=0:
// the window stays opaque, never black, and still hides at 6 s).
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { makeProfile, launchDriven, acceptTerms, MAIN_TITLE } from './lib/program.mjs';
import { clickAt, prop, tryRun, waitForWindow, windowByTitle } from './lib/x11.mjs';
import { clickTrayIcon, waitForTrayIcon } from './lib/tray.mjs';
import { grabScreen } from './lib/screen.mjs';
import { waitFor, stays } from './lib/wait.mjs';

const composited = process.env.BV_DESKTOP_COMPOSITOR !== '0';
const cleanups = [];
after(async () => { for (const c of cleanups.reverse()) await c(); });

const profile = makeProfile();
cleanups.push(() => profile.cleanup());
const app = await launchDriven(profile, []);
cleanups.push(() => app.stop());
const tray = await waitForTrayIcon(app.pid);
await acceptTerms(app);

const mainWin = () => windowByTitle(app.pid, MAIN_TITLE);
const fading = () => app.page('main', "return Boolean(document.querySelector('.app-frame.is-idle-fading'));");
// _NET_WM_WINDOW_OPACITY as a fraction; 1 when the window carries none.
const opacity = async (id) => {
  const value = await prop(id, '_NET_WM_WINDOW_OPACITY');
  return value === null ? 1 : Number(value) / 0xffffffff;
};
// The middle of the frame below the title bar, where the page paints its light paper.
const framePixel = async (w) => {
  const shot = await grabScreen({ x: w.x + Math.floor(w.width / 2), y: w.y + 60, width: 1, height: 1 });
  return [...shot.data.subarray(0, 3)];
};
const nearBlack = (rgb) => Math.max(...rgb) < 64;
// A press on the bottom navigation's gap: input that does nothing else.
const press = async (w) => clickAt(w.x + 6, w.y + w.height - 4);
// Shown (an earlier step may have let it hide) and pressed: the count starts now.
async function shownAndPressed() {
  await app.ipc('main', 'plugin:window|show');
  const w = await waitForWindow(app.pid, MAIN_TITLE);
  await press(w);
  await waitFor(async () => !(await fading()), { timeout: 3000, what: 'the count started anew' });
  return w;
}

const mode = composited ? 'with' : 'without';

test(`the main window is an opaque window, never black where it shows (${mode} a compositing manager)`, async () => {
  const w = await waitForWindow(app.pid, MAIN_TITLE);
  const info = await tryRun('xwininfo', ['-id', String(w.id)]);
  assert.match(info.stdout, /Depth:\s+24\b/, 'a window of the screen’s own depth, no alpha channel');
  assert.ok(!nearBlack(await framePixel(w)), 'the page painted');

  // Shown from the tray: every frame read from the first moment shows the page, none near-black.
  await app.ipc('main', 'plugin:window|hide');
  await waitForWindow(app.pid, MAIN_TITLE, { visible: false });
  await clickTrayIcon(tray);
  const shown = await waitForWindow(app.pid, MAIN_TITLE);
  const samples = [];
  for (const end = Date.now() + 1200; Date.now() < end;) samples.push(await framePixel(shown));
  assert.deepEqual(samples.filter(nearBlack), [], `${samples.length} reads after the tray show`);
});

test(`the idle fade ${composited ? 'lowers the window’s opacity' : 'leaves the window as it is'}, and the window hides at 6 s (${mode} a compositing manager)`, async () => {
  const w = await shownAndPressed();
  const opaque = await framePixel(w);
  await waitFor(fading, { timeout: 6000, interval: 50, what: 'the fade' });
  if (composited) {
    const first = await waitFor(async () => { const o = await opacity(w.id); return o < 0.9 ? o : null; },
      { timeout: 2000, interval: 50, what: 'the window turning see-through' });
    const later = await waitFor(async () => { const o = await opacity(w.id); return o < first - 0.2 ? o : null; },
      { timeout: 2000, interval: 50, what: 'the window fading further' });
    assert.ok(later >= 0 && later < first);
  } else {
    const r = await stays(async () => [await opacity(w.id), await framePixel(w)], { duration: 2000, interval: 100 });
    assert.ok(r.stable, `the window stays as it was: ${JSON.stringify(r)}`);
    assert.deepEqual(r.first, [1, opaque]);
  }
  await waitForWindow(app.pid, MAIN_TITLE, { visible: false, timeout: 5000 });

  // Shown again, it is opaque from its first frame.
  await clickTrayIcon(tray);
  const again = await waitForWindow(app.pid, MAIN_TITLE);
  assert.equal(await opacity(again.id), 1);
});

test(`a press during the fade brings the window back at once (${mode} a compositing manager)`, async () => {
  const w = await shownAndPressed();
  await waitFor(fading, { timeout: 6000, interval: 50, what: 'the fade' });
  if (composited) await waitFor(async () => (await opacity(w.id)) < 0.8, { timeout: 2000, interval: 50, what: 'the fade on screen' });
  await press(w);
  await waitFor(async () => !(await fading()) && (await opacity(w.id)) === 1,
    { timeout: 1500, interval: 20, what: 'the window opaque again' });
  assert.ok((await mainWin())?.viewable);
});
