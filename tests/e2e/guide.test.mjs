// The first-run guide and the settings tabs as the user sees them, driven by
// the pointer: every step fits its window without scrolling, the step-3
// drawing is painted, the header's mascot and name stand side by side,
// headings break only between phrases; the settings tabs keep their size and
// place on both tabs. Runs at scale 1 and at GDK_SCALE=2.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { makeProfile, launchDriven, acceptTerms, framesPainted, MAIN_TITLE } from './lib/program.mjs';
import { clickAt, monitors, mouseMove, pointer, waitForWindow, windowByTitle } from './lib/x11.mjs';
import { waitForTrayIcon } from './lib/tray.mjs';
import { grabScreen } from './lib/screen.mjs';
import { recordScreen } from './lib/recorder.mjs';
import { pixelAt } from './lib/png.mjs';
import { waitFor, stays } from './lib/wait.mjs';

const composited = process.env.BV_DESKTOP_COMPOSITOR !== '0';
const cleanups = [];
after(async () => { for (const c of cleanups.reverse()) await c(); });

async function start(env = {}) {
  const profile = makeProfile();
  cleanups.push(() => profile.cleanup());
  const app = await launchDriven(profile, [], { env });
  cleanups.push(() => app.stop());
  await waitForTrayIcon(app.pid);
  return app;
}

const mainWin = (app) => windowByTitle(app.pid, MAIN_TITLE);

// An element's box in the page (CSS pixels) and on the screen (physical).
async function box(app, css) {
  const r = await app.page('main', `
    const e = document.querySelector(arguments[0]);
    if (!e) return null;
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height,
      scale: window.devicePixelRatio };`, [css]);
  return r;
}

async function screenRect(app, r) {
  const w = await mainWin(app);
  const s = r.scale;
  return {
    x: Math.round(w.x + r.left * s), y: Math.round(w.y + r.top * s),
    width: Math.round(r.width * s), height: Math.round(r.height * s),
  };
}

// A click by the pointer on the middle of the element, as the user clicks.
async function press(app, css) {
  const r = await waitFor(async () => {
    const b = await box(app, css);
    return b && b.width > 0 && b.height > 0 ? b : null;
  }, { timeout: 10000, what: `${css} on the page` });
  const on = await screenRect(app, r);
  await clickAt(on.x + on.width / 2, on.y + on.height / 2);
}

const step = (app) => app.page('main', `
  return document.querySelector('.taskbar-guide-kicker span')?.textContent ?? null;`);

// Everything a step shows, measured in the page: the guide's scrolling, the
// window's inner size, every control's box, and where the heading's lines
// break against the places its phrases allow.
const measureStep = (app) => app.page('main', `
  const shell = document.querySelector('.taskbar-guide');
  const titleBar = document.querySelector('.app-titlebar').getBoundingClientRect();
  const controls = [
    '.taskbar-guide-kicker', '.taskbar-guide-mascot', '.taskbar-guide-brand', '.taskbar-guide-progress',
    '#taskbar-guide-title', '.taskbar-guide-copy .gate-lead', '.taskbar-settings-preview', '.gate-message',
    '.taskbar-guide-next-launch', '.taskbar-guide-next-launch-option', '.taskbar-guide-actions button',
  ];
  const boxes = [];
  for (const css of controls) {
    for (const e of shell.querySelectorAll(css)) {
      const r = e.getBoundingClientRect();
      boxes.push({ css, text: e.textContent.slice(0, 20), left: r.left, top: r.top, right: r.right, bottom: r.bottom });
    }
  }
  const rect = (css) => {
    const r = document.querySelector(css).getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  };
  // The heading's line breaks: the character index where each new line starts.
  const h1 = document.getElementById('taskbar-guide-title');
  const allowed = new Set();
  let text = '', lineStarts = [], lastTop = null;
  for (const node of h1.childNodes) {
    if (node.nodeType !== Node.TEXT_NODE) { allowed.add(text.length); continue; }
    for (let i = 0; i < node.data.length; i++) {
      if (node.data[i] === ' ') allowed.add(text.length + i + 1);
      const range = document.createRange();
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      const top = range.getClientRects()[0]?.top;
      if (top !== undefined && lastTop !== null && top > lastTop + 2) lineStarts.push(text.length + i);
      if (top !== undefined) lastTop = top;
    }
    text += node.data;
  }
  return {
    step: document.querySelector('.taskbar-guide-kicker span').textContent,
    viewport: { width: innerWidth, height: innerHeight },
    titleBarBottom: titleBar.bottom,
    scroll: { top: shell.scrollTop, height: shell.scrollHeight, client: shell.clientHeight,
      bodyTop: document.scrollingElement.scrollTop },
    boxes,
    kicker: rect('.taskbar-guide-kicker'),
    mascot: rect('.taskbar-guide-mascot'),
    brand: rect('.taskbar-guide-brand'),
    alerts: document.querySelectorAll('.taskbar-guide [role="alert"]').length,
    title: text,
    badBreaks: lineStarts.filter((i) => !allowed.has(i)),
  };`);

function checkStep(m, { width, height, label }) {
  assert.deepEqual(m.viewport, { width, height }, `${label}: the window's inner size`);
  assert.ok(m.scroll.height <= m.scroll.client && m.scroll.top === 0 && m.scroll.bodyTop === 0,
    `${label}: no scrolling (${JSON.stringify(m.scroll)})`);
  for (const b of m.boxes) {
    assert.ok(b.left >= 0 && b.right <= m.viewport.width && b.top >= m.titleBarBottom && b.bottom <= m.viewport.height,
      `${label}: ${b.css} "${b.text}" inside the window below the title bar: ${JSON.stringify(b)}`);
  }
  // The guide's own column: the window less 22 px on each side.
  assert.ok(Math.abs(m.kicker.width - (width - 44)) <= 1, `${label}: column ${m.kicker.width} px wide`);
  // Mascot and name on one row, 12 px apart.
  const middle = (r) => r.top + r.height / 2;
  assert.ok(Math.abs(middle(m.mascot) - middle(m.brand)) <= 4
    && Math.abs(m.brand.left - m.mascot.right - 12) <= 1,
  `${label}: mascot ${JSON.stringify(m.mascot)} and name ${JSON.stringify(m.brand)} side by side`);
  assert.deepEqual(m.badBreaks, [], `${label}: "${m.title}" breaks only between phrases`);
}

// Pixels of `image` within `tolerance` of the colour `hex`.
function countColour(image, hex, tolerance = 12) {
  const want = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  let n = 0;
  for (let y = 0; y < image.height; y++) {
    for (let x = 0; x < image.width; x++) {
      const p = pixelAt(image, x, y);
      if (want.every((c, i) => Math.abs(p[i] - c) <= tolerance)) n++;
    }
  }
  return n;
}

// The part of `frame` (recorded over `area`) lying in `rect`, as an image.
function crop(frame, area, rect) {
  const data = Buffer.alloc(rect.width * rect.height * 4);
  for (let y = 0; y < rect.height; y++) {
    const from = ((rect.y - area.y + y) * frame.width + (rect.x - area.x)) * 4;
    frame.data.copy(data, y * rect.width * 4, from, from + rect.width * 4);
  }
  return { width: rect.width, height: rect.height, data };
}

// The share of pixels two images of one size have alike (each channel within 2).
function sameShare(a, b) {
  let same = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    if (Math.abs(a.data[i] - b.data[i]) <= 2 && Math.abs(a.data[i + 1] - b.data[i + 1]) <= 2
      && Math.abs(a.data[i + 2] - b.data[i + 2]) <= 2) same++;
  }
  return same / (a.data.length / 4);
}

const inside = (r, x, y) => x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;

// The frames recorded on the first monitor from the press on "閉じる" until
// the interface settled. Away from the guide's place and the window's own,
// nothing changes. At the window's place each frame shows the desktop as
// before the press or the settled interface: never the guide moved there,
// nor the window empty or half drawn. Where no compositing manager runs, the
// X server shows the moved window before the page has painted at its new
// size, so there only the guide is ruled out.
function checkClosingFrames(frames, { mon, guide, main }) {
  assert.ok(frames.length >= 2, `${frames.length} frames recorded`);
  const first = frames[0], last = frames.at(-1);
  const desktop = crop(first, mon, main), shown = crop(last, mon, main);
  assert.ok(sameShare(shown, desktop) < 0.5, 'the last frame shows the window at its place');
  for (const [n, frame] of frames.entries()) {
    let moved = 0, where = null;
    for (let y = mon.y; y < mon.y + mon.height; y += 2) {
      for (let x = mon.x; x < mon.x + mon.width; x += 2) {
        if (inside(guide, x, y) || inside(main, x, y)) continue;
        const i = ((y - mon.y) * frame.width + (x - mon.x)) * 4;
        if ([0, 1, 2].some((c) => Math.abs(frame.data[i + c] - first.data[i + c]) > 2)) {
          moved++;
          where = where || `(${x}, ${y})`;
        }
      }
    }
    assert.equal(moved, 0, `frame ${n} of ${frames.length}: changed away from the guide and the window, first at ${where}`);
    const atMain = crop(frame, mon, main);
    const asDesktop = sameShare(atMain, desktop), asShown = sameShare(atMain, shown);
    if (composited) {
      assert.ok(asDesktop > 0.99 || asShown > 0.99,
        `frame ${n} of ${frames.length}: the window's place shows neither the desktop nor the interface `
        + `(${(asDesktop * 100).toFixed(1)}% and ${(asShown * 100).toFixed(1)}% alike)`);
    }
  }
}

test('the guide walked by the pointer: each step fits its window, the step-3 drawing paints, then the window goes back', async (t) => {
  // No panel settings known on this desktop: step 1 fails and the user goes on by hand.
  const app = await start({ XDG_CURRENT_DESKTOP: 'bv-unknown-desktop' });
  const before = await waitForWindow(app.pid, MAIN_TITLE);
  await acceptTerms(app, { keepGuide: true });
  await waitFor(async () => {
    const w = await mainWin(app);
    return w && w.x === 0 && w.y === 0;
  }, { timeout: 10000, what: 'the guide panel at the top-left' });
  await framesPainted(app);

  await t.test('step 1 with the failure message fits 520 x 620', async () => {
    await press(app, '.taskbar-guide-open-action .gate-primary');
    await waitFor(() => app.page('main', "return Boolean(document.querySelector('.taskbar-guide .gate-message'));"),
      { timeout: 5000, what: 'the guide message' });
    checkStep(await measureStep(app), { width: 520, height: 620, label: 'step 1' });
  });

  await t.test('step 2 fits 520 x 620, without the message of step 1', async () => {
    await press(app, '.taskbar-guide-actions > .gate-secondary');
    await waitFor(async () => (await step(app)) === '2 / 3', { timeout: 5000, what: 'step 2' });
    const m = await measureStep(app);
    checkStep(m, { width: 520, height: 620, label: 'step 2' });
    assert.equal(m.alerts, 0, 'no failure message on step 2');
  });

  await t.test('step 3 fits 520 x 720 and its drawing is painted: the switch row and its callout', async () => {
    await press(app, '.taskbar-guide-action-row .gate-primary');
    await waitFor(async () => (await step(app)) === '3 / 3', { timeout: 5000, what: 'step 3' });
    await waitFor(() => app.page('main', 'return innerHeight === 720;'), { timeout: 5000, what: 'the window at 520 x 720' });
    await framesPainted(app);
    const m = await measureStep(app);
    checkStep(m, { width: 520, height: 720, label: 'step 3' });
    assert.equal(m.alerts, 0, 'no failure message on step 3');

    const row = await box(app, '.taskbar-settings-preview-row--target');
    assert.ok(row.height >= 42, `the switch row ${row.height} px high`);
    // The row's own colours on the screen: its 2 px blue border and light blue ground.
    const rowShot = await grabScreen(await screenRect(app, row));
    const area = rowShot.width * rowShot.height;
    assert.ok(countColour(rowShot, '#2878d0', 24) >= (rowShot.width + rowShot.height) * 2 * row.scale,
      'the row\'s blue border is on the screen');
    assert.ok(countColour(rowShot, '#edf5ff', 6) >= area / 3, 'the row\'s light blue ground is on the screen');
    // The callout "このスイッチをオン" in its blue.
    const callout = await box(app, '.taskbar-settings-preview-callout');
    assert.ok(callout.height > 0 && callout.bottom <= (await box(app, '.taskbar-settings-preview')).bottom,
      'the callout inside the drawing');
    const calloutShot = await grabScreen(await screenRect(app, callout));
    assert.ok(countColour(calloutShot, '#1762ad', 40) >= 20 * row.scale, 'the callout\'s text is on the screen');
  });

  await t.test('closing goes straight back to the remembered place, showing on the way no guide and no empty window', async () => {
    await press(app, '.taskbar-guide-next-launch input[value="hide"]');
    await framesPainted(app);
    const guide = await mainWin(app);
    const mon = (await monitors())[0];
    const close = await screenRect(app, await box(app, '.taskbar-guide-action-row .gate-primary'));
    await mouseMove(close.x + close.width / 2, close.y + close.height / 2);
    await framesPainted(app);
    const desktop = await grabScreen(before);
    const recording = await recordScreen(mon);
    let frames;
    try {
      await clickAt(close.x + close.width / 2, close.y + close.height / 2);
      // The bound: the interface on the screen at the window's place.
      await waitFor(async () => await app.page('main', "return Boolean(document.querySelector('.bottom-nav'));")
        && sameShare(await grabScreen(before), desktop) < 0.5, { timeout: 5000, what: 'the main window on the screen' });
    } finally {
      frames = await recording.stop();
    }
    const back = await mainWin(app);
    assert.deepEqual([back.x, back.y, back.width, back.height], [before.x, before.y, before.width, before.height],
      'the window back at its remembered place and size');
    checkClosingFrames(frames, { mon, guide, main: before });
    // The pointer stayed where "閉じる" was: an entry shows hover only when
    // the pointer is on it in the window put back.
    const at = await pointer();
    const nav = await app.page('main', `return [...document.querySelectorAll('.nav-item')].map((e) => {
      const r = e.getBoundingClientRect();
      return { id: e.dataset.nav, hover: e.matches(':hover'), left: r.left, top: r.top, right: r.right, bottom: r.bottom,
        scale: devicePixelRatio };
    });`);
    const under = (e) => {
      const x = (at.x - back.x) / e.scale, y = (at.y - back.y) / e.scale;
      return x >= e.left && x < e.right && y >= e.top && y < e.bottom;
    };
    assert.deepEqual(nav.filter((e) => e.hover).map((e) => e.id), nav.filter(under).map((e) => e.id),
      `hover only under the pointer at ${at.x},${at.y} (window at ${back.x},${back.y})`);
  });
});

test('the settings tabs keep their size and place on both tabs', async () => {
  const app = await start();
  await acceptTerms(app);
  await waitForWindow(app.pid, MAIN_TITLE);
  await waitFor(async () => {
    if (await app.page('main', "return Boolean(document.querySelector('.settings-tabs'));")) return true;
    await press(app, '.nav-item[data-nav="settings"]');
    return false;
  }, { timeout: 20000, interval: 1000, what: 'the settings panel' });
  const measure = () => app.page('main', `
    const r = (e) => { const b = e.getBoundingClientRect(); return { left: b.left, top: b.top, width: b.width, height: b.height, bottom: b.bottom }; };
    return {
      heading: r(document.querySelector('.settings-panel h1')),
      tabs: [...document.querySelectorAll('.settings-tab')].map(r),
      buttons: [...document.querySelectorAll('.settings-pane button')].map(r),
    };`);
  const about = await measure();
  // A press may come while the idle fade lets presses through the frame;
  // pressing the tab again does no harm.
  await waitFor(async () => {
    if (await app.page('main', "return Boolean(document.querySelector('.settings-clear-option'));")) return true;
    await press(app, '.settings-tab:not(.is-active)');
    return false;
  }, { timeout: 20000, interval: 1000, what: 'the other settings' });
  const other = await measure();

  // A pill: 8 px padding above and below, a 1 px border, one line of .82rem text.
  const pill = 8 * 2 + 2 + 0.82 * 15 * 1.5;
  for (const [name, m] of [['about', about], ['other', other]]) {
    for (const tab of m.tabs) assert.ok(Math.abs(tab.height - pill) <= 1.5, `${name}: tab ${tab.height} px high, a pill of ${pill}`);
    // 14 px between the heading and the tabs: nothing stretches the panel's rows.
    assert.ok(Math.abs(m.tabs[0].top - m.heading.bottom - 14) <= 1, `${name}: ${m.tabs[0].top - m.heading.bottom} px under the heading`);
  }
  assert.deepEqual(other.tabs, about.tabs, 'the tabs stay where they were');
  // The about pane's two buttons: 12 px padding, a 1 px border, one line of text.
  const action = 12 * 2 + 2 + 15 * 1.5;
  const actions = about.buttons.slice(-2);
  for (const b of actions) assert.ok(Math.abs(b.height - action) <= 1.5, `action button ${b.height} px high, ${action} in the styles`);
  const clear = other.buttons.at(-1);
  assert.ok(Math.abs(clear.height - (8 * 2 + 2 + 0.85 * 15 * 1.5)) <= 1.5, `"すべて削除" ${clear.height} px high`);
  const r = await stays(() => measure().then((m) => m.tabs), { duration: 600, interval: 150 });
  assert.ok(r.stable, 'the tabs do not move');
});
