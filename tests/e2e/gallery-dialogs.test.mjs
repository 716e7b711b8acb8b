// What the user meets around the gallery's dialogs and menus: a right click
// anywhere in the program's windows opens no menu of WebKit's own (a
// "Reload" would reset the page), and the main window stands behind its own
// delete confirmation, however long the user takes to answer, and gets the
// whole idle delay to look at it once it shows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mainWindow, OVERLAY_TITLE } from './lib/program.mjs';
import { activateWindow, clickAt, key, run, searchWindows, windowByTitle, windowInfo } from './lib/x11.mjs';
import { clickTrayIcon, waitForTrayIcon } from './lib/tray.mjs';
import { waitFor, stays } from './lib/wait.mjs';
import { grabScreen } from './lib/screen.mjs';
import { checkerImage, mainPoint, mainWindowBack, openEditor, programWithShots } from './lib/editor.mjs';

const program = programWithShots({ first: checkerImage(320, 200), second: checkerImage(200, 320) });

// The windows the X server shows right under the root: a popup menu is one
// of them (GTK maps it as an override-redirect toplevel).
async function shownToplevels() {
  const out = await run('xwininfo', ['-root', '-children']);
  const ids = [...out.matchAll(/^\s+(0x[0-9a-f]+)/gm)].map((m) => parseInt(m[1], 16));
  const shown = [];
  for (const id of ids) if ((await windowInfo(id))?.viewable) shown.push(id);
  return shown.sort((a, b) => a - b);
}

// A right click at `point` maps no new window for a second and a half.
async function rightClickOpensNoWindow(point, where) {
  const before = await shownToplevels();
  await clickAt(point.x, point.y, 3);
  const watched = await stays(shownToplevels, { duration: 1500, interval: 250 });
  const added = watched.now.filter((id) => !before.includes(id));
  assert.deepEqual(added, [], `a right click ${where} showed a window`);
}

const menuShown = (app) => app.page('main', "return Boolean(document.querySelector('.shot-context-menu'));");

test('a right click shows no WebKit menu in the gallery, the overlay or the editor', async (t) => {
  const { app } = program;

  await t.test('the gallery: none on a gap, the page\'s own menu on a card', async () => {
    const w = await mainWindowBack(app);
    await activateWindow(w.id).catch(() => {});
    // The strip under the cards' row, inside the scrolling area.
    const gap = await app.page('main', `
      const grid = document.querySelector('.shot-grid').getBoundingClientRect();
      const main = document.querySelector('.app-main').getBoundingClientRect();
      return { x: Math.round(main.left + 4), y: Math.round(Math.min(grid.bottom + 20, main.bottom - 10)) };`);
    await rightClickOpensNoWindow({ x: w.x + gap.x, y: w.y + gap.y }, 'on a gap of the gallery');
    assert.equal(await menuShown(app), false);
    assert.equal(await app.page('main', 'return location.protocol;'), 'app:', 'the page is still there');

    // The watch above outlasts the idle delay: a press brings the faded frame back first.
    const card = await mainPoint(app, '.shot-card[data-shot-id="first"]');
    await waitFor(async () => {
      await clickAt(w.x + gap.x, w.y + gap.y);
      await clickAt(card.x, card.y, 3);
      return waitFor(() => menuShown(app), { timeout: 2000, what: "the card's own menu" }).catch(() => false);
    }, { timeout: 15000, what: "the card's own menu" });
    await key('Escape');
    await waitFor(async () => !(await menuShown(app)), { timeout: 5000, what: 'the card menu closed' });
  });

  await t.test('the overlay', async () => {
    await app.ipc('main', 'begin_capture', { includeGallery: false });
    const overlay = await waitFor(async () => {
      const o = await windowByTitle(app.pid, OVERLAY_TITLE);
      return o?.viewable ? o : null;
    }, { timeout: 15000, what: 'the overlay shown' });
    await waitFor(() => app.page('overlay', "return document.hasFocus() && Boolean(document.querySelector('.overlay-root'));"),
      { timeout: 10000, what: 'the overlay page focused' });
    await rightClickOpensNoWindow({ x: overlay.x + 700, y: overlay.y + 500 }, 'on the overlay');
    await key('Escape');
    await waitFor(async () => !(await windowByTitle(app.pid, OVERLAY_TITLE))?.viewable, {
      timeout: 10000, what: 'the overlay closed',
    });
  });

  await t.test('the editor', async () => {
    const editor = await openEditor(app, 'first.png');
    const p = editor.screen(160, 100);
    await rightClickOpensNoWindow({ x: Math.round(p.x), y: Math.round(p.y) }, 'on the editor\'s image');
    const toolbar = await app.page('editor', `
      const r = document.querySelector('.editor-save').getBoundingClientRect();
      return { x: Math.round(r.left - 40), y: Math.round(r.top + r.height / 2) };`);
    await rightClickOpensNoWindow({ x: editor.win.x + toolbar.x, y: editor.win.y + toolbar.y }, "on the editor's bar");
    await app.ipc('main', 'plugin:window|close', { label: 'editor' });
  });
});

test('the main window stays shown behind its delete confirmation and after the answer', async () => {
  const { app, profile } = program;
  const w = await mainWindowBack(app);
  await activateWindow(w.id).catch(() => {});
  const card = await mainPoint(app, '.shot-card[data-shot-id="second"]');
  await clickAt(card.x, card.y, 3);
  await waitFor(() => menuShown(app), { timeout: 5000, what: "the card's menu" });
  const item = await mainPoint(app, '.shot-context-menu [data-action="delete"]');
  await clickAt(item.x, item.y);
  const dialog = await waitFor(async () => {
    for (const id of await searchWindows({ name: '^画像の削除$', onlyVisible: true })) return id;
    return null;
  }, { timeout: 10000, what: 'the delete confirmation' });

  // Past the idle hiding (6 s) with the dialog open and nothing touched.
  const shown = async () => Boolean((await mainWindow(app.pid))?.viewable)
    && !(await app.page('main', "return document.querySelector('.app-frame').classList.contains('is-idle-fading');"));
  const watched = await stays(shown, { duration: 7500, interval: 250 });
  assert.ok(watched.first && watched.stable, 'the main window stayed shown and unfaded while the dialog was open');

  await activateWindow(dialog).catch(() => {});
  await key('Escape');
  await waitFor(async () => (await searchWindows({ name: '^画像の削除$', onlyVisible: true })).length === 0, {
    timeout: 5000, what: 'the confirmation closed',
  });
  assert.ok(await shown(), 'the main window shows after the answer');
  assert.ok(profile.shots().includes('second.png'), 'cancelled: nothing deleted');
});

test('the idle count starts once the main window shows on screen', async () => {
  const { app } = program;
  // When the fade begins, by the page's own clock (the machine's).
  await app.page('main', `
    window.__fadeAt = null;
    const frame = document.querySelector('.app-frame');
    new MutationObserver(() => {
      if (frame.classList.contains('is-idle-fading') && window.__fadeAt === null) window.__fadeAt = Date.now();
    }).observe(frame, { attributes: true });
    return true;`);
  await app.ipc('main', 'plugin:window|hide', { label: 'main' });
  await waitFor(async () => !(await mainWindow(app.pid))?.viewable, { timeout: 5000, what: 'the main window hidden' });
  const w = await mainWindow(app.pid);
  // The gallery's paper, where the desktop's black shows while the window is away.
  const spot = { x: w.x + Math.round(w.width / 2), y: w.y + 60, width: 1, height: 1 };
  const painted = async () => (await grabScreen(spot)).data.slice(0, 3).every((v) => v > 200);
  assert.equal(await painted(), false, 'the spot shows something else while the window is hidden');

  await clickTrayIcon(await waitForTrayIcon(app.pid));
  // The last read that still showed no window began before the window painted.
  let notYet = Date.now();
  await waitFor(async () => {
    const started = Date.now();
    if (await painted()) return true;
    notYet = started;
    return false;
  }, { timeout: 15000, interval: 20, what: 'the main window painted' });
  const fadeAt = await waitFor(() => app.page('main', 'return window.__fadeAt;'), {
    timeout: 15000, interval: 100, what: 'the frame fading',
  });
  // The page's frames are done before the compositing manager puts them on
  // the screen: a few frames' worth is allowed, not the second or two of a
  // count started at the showing or the focus.
  const countFrom = fadeAt - 3000;
  assert.ok(countFrom >= notYet - 250, `the idle count began ${notYet - countFrom} ms before the window showed`);
});
