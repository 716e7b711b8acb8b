// The road of a capture: terms consent, then Print, the overlay over every
// monitor, a click or a drag, and the PNG in the shots folder, compared pixel
// for pixel with what the screen showed at the press.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeProfile, launchDriven, acceptTerms, storedOnDisk, MAIN_TITLE, OVERLAY_TITLE } from './lib/program.mjs';
import {
  key, mouseMove, mouseDown, mouseUp, drag, clickAt, monitors, screenSize, waitForWindow, windowByTitle, activeWindow,
} from './lib/x11.mjs';
import { waitForTrayIcon } from './lib/tray.mjs';
import { openTrayMenu, pickMenuItem } from './lib/menu.mjs';
import { showPattern, expectedCapture, compareImages } from './lib/screen.mjs';
import { decodePng, writePng } from './lib/png.mjs';
import { waitFor, stays } from './lib/wait.mjs';

const NAME = /^(\d{4})-(\d{2})-(\d{2})_(\d{2})-(\d{2})-(\d{2})(?:_(\d+))?\.png$/;

let profile;
let app;
let screen;
let mons;
let pattern;
const cleanups = [];

before(async () => {
  screen = await screenSize();
  mons = await monitors();
  assert.ok(mons.length >= 2, `the desktop has two monitors: ${JSON.stringify(mons)}`);
  profile = makeProfile();
  cleanups.push(() => profile.cleanup());
});

after(async () => {
  if (pattern) await pattern.hide();
  if (app) await app.stop();
  for (const c of cleanups.reverse()) await c();
});

const overlayShown = async () => Boolean((await windowByTitle(app.pid, OVERLAY_TITLE))?.viewable);
const mainShown = async () => Boolean((await windowByTitle(app.pid, MAIN_TITLE))?.viewable);

async function overlayRootClass() {
  return app.page('overlay', "const r = document.querySelector('.overlay-root'); return r ? r.className : null;");
}

// Print, then wait until the overlay is on screen and its page offers a hint.
async function pressPrintAndWaitForOverlay() {
  await key('Print');
  await waitForWindow(app.pid, OVERLAY_TITLE, { timeout: 10000 });
  // The page frames the monitor under the pointer with its label once its
  // opening is in place: the pointer acts once the focused page shows that.
  await waitFor(() => app.page('overlay', `
    const root = document.querySelector('.overlay-root');
    const frame = document.querySelector('.overlay-frame');
    const label = document.querySelector('.overlay-label');
    return Boolean(document.hasFocus() && root && /\\bis-screen\\b/.test(root.className)
      && frame && frame.getBoundingClientRect().width > 0
      && label && label.style.visibility === 'visible' && label.textContent.trim() !== '');`), {
    timeout: 5000, what: 'the overlay framing the monitor under the pointer',
  });
}

async function newShot(before, { timeout = 15000 } = {}) {
  const name = await waitFor(() => profile.shots().find((f) => !before.includes(f)), {
    timeout, what: 'a new file in the shots folder',
  });
  const image = await waitFor(() => {
    try { return decodePng(readFileSync(join(profile.shotsDir, name))); } catch { return null; }
  }, { timeout: 5000, what: `${name} complete` });
  return { name, image };
}

function assertSameImage(actual, expected, what) {
  const cmp = compareImages(actual, expected);
  assert.ok(cmp.equal, `${what}: ${cmp.differing} pixels differ; first ${cmp.first}`);
}

function localStamp(date) {
  const p = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${p(date.getMonth() + 1)}-${p(date.getDate())}_${p(date.getHours())}-${p(date.getMinutes())}-${p(date.getSeconds())}`;
}

test('terms consent: shown at first start, accepted once, kept across a restart', async (t) => {
  app = await launchDriven(profile, []);
  await waitForTrayIcon(app.pid);

  await t.test('the first start shows only the consent screen, its button disabled', async () => {
    await app.use('main');
    const s = app.session;
    const heading = await waitFor(() => s.find('.gate-shell h1').catch(() => null), { timeout: 15000, what: 'the consent heading' });
    assert.equal(await s.text(heading), '利用規約への同意');
    const button = await s.find('.gate-primary');
    assert.equal((await s.text(button)).trim(), '同意して始める');
    assert.equal(await s.enabled(button), false);
    assert.equal((await s.findAll('.bottom-nav')).length, 0, 'no main interface yet');
  });

  await t.test('Print before consent starts no capture', async () => {
    await key('Print');
    const r = await stays(overlayShown, { duration: 1500 });
    assert.equal(r.first, false);
    assert.ok(r.stable, 'the overlay stays hidden');
  });

  await t.test('ticking the box and 同意して始める opens the main interface', async () => {
    await acceptTerms(app);
    const stored = await app.page('main', "return localStorage.getItem('brisvane-terms-consent');");
    assert.equal(stored, '2026-09-02');
  });

  // The first-run guide would hold Print back at every start; the user has
  // seen it before.
  await app.page('main', "localStorage.setItem('brisvane-screenshot-taskbar-guide-v11-done', '1'); return true;");
  // Quit from the tray as the user does, once web storage holds the key on disk.
  await waitFor(() => storedOnDisk(profile, 'brisvane-screenshot-taskbar-guide-v11-done'), {
    timeout: 10000, what: 'web storage written to disk',
  });
  const icon = await waitForTrayIcon(app.pid);
  const menu = await openTrayMenu(app.pid, icon);
  await pickMenuItem(menu, 1, 2);
  await waitFor(() => !app.alive(), { timeout: 10000, what: 'the program to quit' });
  await app.stop();
  app = null;

  await t.test('after a restart the consent holds and the main interface shows', async () => {
    app = await launchDriven(profile, ['--autostart']);
    await waitForTrayIcon(app.pid);
    await app.use('main');
    await waitFor(async () => (await app.session.findAll('.bottom-nav')).length > 0, {
      timeout: 15000, what: 'the main interface without consent screen',
    });
    assert.equal((await app.session.findAll('.gate-consent')).length, 0);
    await app.recordEvents('main');
  });
});

test('captures', async (t) => {
  assert.ok(app, 'the program runs with the terms accepted');
  pattern = await showPattern(screen, 0);
  const second = mons[1];
  const first = mons[0];

  await t.test('Print shows the overlay over both monitors; a click on the second saves that monitor', async () => {
    const before = profile.shots();
    await mouseMove(second.x + 300, second.y + 200);
    const t0 = new Date();
    t0.setMilliseconds(0);
    await pressPrintAndWaitForOverlay();
    const ov = await windowByTitle(app.pid, OVERLAY_TITLE);
    assert.deepEqual({ x: ov.x, y: ov.y, width: ov.width, height: ov.height },
      { x: 0, y: 0, width: screen.width, height: screen.height });
    assert.equal(await mainShown(), false, 'main hidden while selecting');
    await waitFor(async () => (await activeWindow()) === ov.id, { timeout: 3000, what: 'the overlay focused' });
    await app.clearEvents('main');
    await clickAt(second.x + 300, second.y + 200);
    const shot = await newShot(before);
    const t1 = new Date();
    const m = shot.name.match(NAME);
    assert.ok(m, `file name ${shot.name}`);
    const stamp = shot.name.replace(/(_\d+)?\.png$/, '');
    assert.ok(stamp >= localStamp(t0) && stamp <= localStamp(t1), `${stamp} lies between ${localStamp(t0)} and ${localStamp(t1)}`);
    assertSameImage(shot.image, expectedCapture(second, [second], 0), 'second monitor');

    const events = await waitFor(async () => {
      const e = await app.events('main', 'shot-captured');
      return e.length ? e : null;
    }, { timeout: 5000, what: 'shot-captured on the main page' });
    assert.equal(events.length, 1);
    const entry = events[0].payload;
    assert.equal(entry.fileName, shot.name);
    assert.equal(entry.id, shot.name.replace(/\.png$/, ''));
    assert.equal(entry.fromCapture, true);
    assert.ok(entry.path.endsWith(`/${shot.name}`), entry.path);
    assert.match(entry.dataUrl, /^data:image\/png;base64,/);
    await waitForWindow(app.pid, MAIN_TITLE, { timeout: 5000 });
    assert.equal(await overlayShown(), false);
  });

  await t.test('a drag across both monitors saves exactly that rectangle, transparent where no monitor lies', async () => {
    const before = profile.shots();
    // From the first monitor into the second, down past the second's bottom.
    const from = { x: second.x - 120, y: second.height - 124 };
    const to = { x: second.x + 180, y: Math.min(screen.height - 4, second.height + 36) };
    await mouseMove(from.x, from.y);
    await pressPrintAndWaitForOverlay();
    await drag(from, to);
    const shot = await newShot(before);
    const rect = { x: from.x, y: from.y, width: to.x - from.x, height: to.y - from.y };
    const expected = expectedCapture(rect, mons, 0);
    assertSameImage(shot.image, expected, `dragged ${JSON.stringify(rect)}`);
    const clear = [...shot.image.data].filter((v, i) => i % 4 === 3 && v === 0).length;
    assert.ok(clear > 0, 'the part outside every monitor is transparent');
    await waitForWindow(app.pid, MAIN_TITLE, { timeout: 5000 });
  });

  await t.test('a shot whose name is taken gets "_1", the next in that second "_2"', async () => {
    // The bare names of the seconds the shots may fall in are taken first,
    // so the rule is met whatever the time the captures take.
    const pad = (v) => String(v).padStart(2, '0');
    const stamp = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}_`
      + `${pad(d.getHours())}-${pad(d.getMinutes())}-${pad(d.getSeconds())}`;
    const now = Date.now();
    for (let s = -2; s < 30; s++) {
      const taken = join(profile.shotsDir, `${stamp(new Date(now + s * 1000))}.png`);
      if (!existsSync(taken)) writePng(taken, { width: 2, height: 2, data: new Uint8Array(16).fill(255) });
    }
    const before = profile.shots();
    const names = await app.page('main', `
      const call = async (name, args) => {
        const res = await fetch('ipc://localhost/' + encodeURIComponent(name), {
          method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(args) });
        const body = await res.json();
        if (res.status !== 200) throw new Error(name + ': ' + res.status + ' ' + JSON.stringify(body));
        return body;
      };
      const rect = { x: 10, y: 10, width: 64, height: 48 };
      const out = [];
      for (let i = 0; i < 2; i++) {
        await call('begin_capture', { includeGallery: false });
        out.push((await call('capture_selection', { rect })).fileName);
      }
      return out;`);
    const stems = names.map((n) => n.replace(/(_\d+)?\.png$/, ''));
    assert.ok(names.every((n) => NAME.test(n)), JSON.stringify(names));
    assert.equal(names[0], `${stems[0]}_1.png`, JSON.stringify(names));
    assert.equal(names[1], `${stems[1]}_${stems[1] === stems[0] ? 2 : 1}.png`, JSON.stringify(names));
    const added = profile.shots().filter((f) => !before.includes(f));
    assert.deepEqual(added.sort(), [...names].sort());
    await waitForWindow(app.pid, MAIN_TITLE, { timeout: 5000 });
  });

  await t.test('Escape during a drag returns to the monitor hint; a second Escape cancels and shows main', async () => {
    const before = profile.shots();
    await mouseMove(first.x + 300, first.y + 300);
    await pressPrintAndWaitForOverlay();
    await mouseDown(1);
    await mouseMove(first.x + 450, first.y + 420);
    await mouseMove(first.x + 600, first.y + 500);
    await waitFor(async () => /\bis-dragging\b/.test(await overlayRootClass()), { timeout: 3000, what: 'a drag under way' });
    await key('Escape');
    await waitFor(async () => /\bis-screen\b/.test(await overlayRootClass()), { timeout: 3000, what: 'the monitor hint again' });
    await mouseUp(1);
    assert.equal(await overlayShown(), true, 'the capture goes on');
    await key('Escape');
    await waitForWindow(app.pid, OVERLAY_TITLE, { visible: false, timeout: 5000 });
    await waitForWindow(app.pid, MAIN_TITLE, { timeout: 5000 });
    assert.deepEqual(profile.shots(), before, 'nothing saved');
  });

  await t.test('a region under 2 pixels shows 範囲が小さすぎます and saves nothing', async () => {
    const before = profile.shots();
    await mouseMove(first.x + 500, first.y + 500);
    await pressPrintAndWaitForOverlay();
    await drag({ x: first.x + 500, y: first.y + 500 }, { x: first.x + 501, y: first.y + 540 });
    const banner = await waitFor(() => app.page('overlay',
      "const b = document.querySelector('.overlay-error-banner'); return b ? b.textContent : null;"),
    { timeout: 3000, what: 'the error banner' });
    assert.equal(banner, '範囲が小さすぎます');
    assert.equal(await overlayShown(), true);
    const files = await stays(() => profile.shots(), { duration: 500 });
    assert.ok(files.stable, 'no file appears');
    assert.deepEqual(files.first, before, 'nothing saved');
    await key('Escape');
    await waitForWindow(app.pid, OVERLAY_TITLE, { visible: false, timeout: 5000 });
  });

  await t.test('what changes on screen after Print does not reach the shot', async () => {
    const before = profile.shots();
    await mouseMove(first.x + 200, first.y + 200);
    await pressPrintAndWaitForOverlay();
    await pattern.hide();
    pattern = null;
    await clickAt(first.x + 200, first.y + 200);
    const shot = await newShot(before);
    assertSameImage(shot.image, expectedCapture(first, [first], 0), 'first monitor as frozen at the press');
    await waitForWindow(app.pid, MAIN_TITLE, { timeout: 5000 });
    pattern = await showPattern(screen, 0);
  });

  await t.test('begin_capture while the overlay shows changes nothing and freezes nothing anew', async () => {
    const before = profile.shots();
    await mouseMove(second.x + 100, second.y + 100);
    await pressPrintAndWaitForOverlay();
    const ovBefore = await windowByTitle(app.pid, OVERLAY_TITLE);
    await pattern.hide();
    pattern = null;
    const r = await app.ipc('main', 'begin_capture', { includeGallery: false });
    assert.equal(r.status, 200, JSON.stringify(r));
    assert.equal(r.body, null);
    const ovAfter = await windowByTitle(app.pid, OVERLAY_TITLE);
    assert.deepEqual(ovAfter, ovBefore, 'the overlay is as it was');
    assert.equal(await mainShown(), false);
    assert.match(await overlayRootClass(), /\bis-screen\b/);
    await clickAt(second.x + 100, second.y + 100);
    const shot = await newShot(before);
    assertSameImage(shot.image, expectedCapture(second, [second], 0), 'second monitor as frozen at the first press');
    await waitForWindow(app.pid, MAIN_TITLE, { timeout: 5000 });
  });
});
