// The gallery on a desktop that reaches its Pictures folder through a link:
// the listing names each shot through the link, while a save and a rename
// answer with the file's own path. Each file keeps one card, and its badge
// and selection stay on it across the next listing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, renameSync, symlinkSync } from 'node:fs';
import { join } from 'node:path';
import { run, clickAt, key, typeText } from './lib/x11.mjs';
import { waitFor } from './lib/wait.mjs';
import {
  cardSelector, checkerImage, galleryState, mainPoint, mainWindowBack, openEditorFromGallery, programWithShots, wake,
  writeShot,
} from './lib/editor.mjs';

const shots = { first: checkerImage(600, 400), second: checkerImage(400, 300) };

// The Pictures folder named in user-dirs.dirs becomes a link to a folder elsewhere.
const program = programWithShots(shots, async (profile) => {
  const real = join(profile.root, 'pictures-elsewhere');
  renameSync(profile.pictures, real);
  symlinkSync(real, profile.pictures);
  profile.realShotsDir = join(real, 'brisvane Screenshot');
});

const page = (body, args) => program.app.page('main', body, args);

// From now on, the most cards any one file had at once, by the card's name.
const watchCards = () => page(`
  const most = window.__bvMostCards = {};
  const count = () => {
    const seen = {};
    for (const c of document.querySelectorAll('.shot-card')) {
      const name = c.querySelector('.shot-name')?.textContent;
      seen[name] = (seen[name] || 0) + 1;
    }
    for (const [name, n] of Object.entries(seen)) most[name] = Math.max(most[name] || 0, n);
  };
  window.__bvCardWatch?.disconnect();
  window.__bvCardWatch = new MutationObserver(count);
  window.__bvCardWatch.observe(document.body, { childList: true, subtree: true, characterData: true });
  count();
  return true;`);
const mostCards = () => page('return window.__bvMostCards;');

const cardNames = () => page("return [...document.querySelectorAll('.shot-card .shot-name')].map((e) => e.textContent).sort();");
const filesOnDisk = () => readdirSync(program.profile.realShotsDir).sort();
const cardShown = (id) => page('return Boolean(document.querySelector(arguments[0]));', [cardSelector(id)]);

// Each file in the folder has one card, and none has had two meanwhile.
async function oneCardPerFile() {
  assert.deepEqual(await cardNames(), filesOnDisk());
  for (const [name, n] of Object.entries(await mostCards())) assert.equal(n, 1, `${name} had ${n} cards at once`);
}

// The whole screen, kept for a look when BV_E2E_KEEP names a folder.
async function keepScreen(what) {
  if (process.env.BV_E2E_KEEP) await run('import', ['-silent', '-window', 'root', join(process.env.BV_E2E_KEEP, `${what}.png`)]);
}

async function renameFromMenu(id, stem) {
  await waitFor(async () => {
    const card = await mainPoint(program.app, cardSelector(id));
    await wake(program.app, card);
    await clickAt(card.x, card.y, 3);
    return waitFor(() => page("return Boolean(document.querySelector('.shot-context-menu'));"), { timeout: 2000, what: 'the menu' })
      .catch(() => false);
  }, { timeout: 30000, what: `the context menu of ${id}` });
  const item = await mainPoint(program.app, '.shot-context-menu [data-action="rename"]');
  await clickAt(item.x, item.y);
  await waitFor(() => page("return document.activeElement?.id === 'shot-rename-input';"), { timeout: 5000, what: 'the rename input focused' });
  await key('ctrl+a');
  await key('BackSpace');
  await typeText(stem);
  await waitFor(async () => (await page("return document.getElementById('shot-rename-input')?.value;")) === stem, {
    timeout: 5000, what: `the input reading ${stem}`,
  });
  await key('Return');
  await waitFor(async () => !(await page("return Boolean(document.querySelector('.shot-rename-overlay'));")), {
    timeout: 5000, what: 'the rename dialog closed',
  });
}

test('with Pictures a link: a save and a rename keep one card per file, with its badge and selection', async (t) => {
  const { app } = program;
  await waitFor(async () => (await cardNames()).length === 2, { timeout: 15000, what: 'both cards' });
  // The listing names the shots through the link.
  const listed = (await app.ipc('main', 'list_shots')).body.map((s) => s.path).sort();
  assert.deepEqual(listed, ['first.png', 'second.png'].map((name) => join(program.profile.shotsDir, name)));

  await t.test('an edited save: one card, selected with its edited badge, before and after the listing', async () => {
    await watchCards();
    const ed = await openEditorFromGallery(app, 'first.png');
    await ed.tool('fill');
    await ed.drag([100, 100], [200, 200]);
    // It shows only once the gallery lists the folder again.
    writeShot(program.profile, 'arrived.png', checkerImage(100, 100));
    await ed.press('.editor-save');
    await program.editorGone('first.png');
    await waitFor(() => cardShown('arrived'), { timeout: 10000, what: 'the gallery listed again after the save' });
    await mainWindowBack(app);
    await keepScreen('after-save');
    await oneCardPerFile();
    const g = await galleryState(app);
    assert.equal(g.selected, 'first', 'the saved shot stays selected after the listing');
    assert.match(g.badge ?? '', /shot-badge--edited/, 'the saved shot keeps its edited badge after the listing');
  });

  await t.test('a rename: one card, the badge and the selection move with it and stay after the listing', async () => {
    await watchCards();
    await renameFromMenu('first', 'renamed');
    assert.deepEqual(filesOnDisk(), ['arrived.png', 'renamed.png', 'second.png']);
    await oneCardPerFile();
    let g = await galleryState(app);
    assert.equal(g.selected, 'renamed');
    assert.match(g.badge ?? '', /shot-badge--edited/, 'the badge moves with the rename');

    // A listing: the editor opened on the renamed shot and closed without a save.
    writeShot(program.profile, 'later.png', checkerImage(100, 100));
    const ed = await openEditorFromGallery(app, 'renamed.png');
    await ed.press('.editor-cancel');
    await program.editorGone('renamed.png');
    await waitFor(() => cardShown('later'), { timeout: 10000, what: 'the gallery listed again after the close' });
    await mainWindowBack(app);
    await keepScreen('after-rename');
    await oneCardPerFile();
    g = await galleryState(app);
    assert.equal(g.selected, 'renamed', 'the renamed shot stays selected after the listing');
    assert.match(g.badge ?? '', /shot-badge--edited/, 'the renamed shot keeps its badge after the listing');
  });
});
