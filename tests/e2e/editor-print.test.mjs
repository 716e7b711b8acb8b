// Printing from the annotation editor through the GTK print dialog.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, renameSync } from 'node:fs';
import { join } from 'node:path';
import { launch } from './lib/program.mjs';
import { openTrayMenu, pickMenuItem } from './lib/menu.mjs';
import { waitForTrayIcon } from './lib/tray.mjs';
import { decodePng } from './lib/png.mjs';
import { waitFor, sleep } from './lib/wait.mjs';
import {
  activateWindow, activeWindow, key, clickAt, mouseMove, run, searchWindows, windowByTitle, windowInfo,
} from './lib/x11.mjs';
import { grabScreen } from './lib/screen.mjs';
import {
  solidImage, mainPoint, EditorView, editorTitle, hexRgb, near, openEditor, mainWindowBack, rgbAt, programWithShots,
} from './lib/editor.mjs';

const PRINT_COLOUR = [20, 160, 200];
// Started plainly by the test; stopped before the profile it runs on goes.
let plain;
after(async () => {
  if (plain) await plain.stop();
});

// Every shot is in the folder before the gallery first lists it.
const shots = {
  'print-me': solidImage(640, 480, PRINT_COLOUR),
};

const program = programWithShots(shots);
const { editorGone } = program;

// Printing needs the real dialog, which a page driven by WebDriver does not
// get: the layout is read under automation, then the program starts plainly
// and the user's pointer does the rest.
test('print from the editor: each print, also after a cancelled one and two in a row, is one page whose one image is the shot with its marks as they are', async () => {
  // Where "画像を編集" lies in the main window, for the start without automation.
  const navAt = await waitFor(async () => {
    const main = await mainWindowBack(program.app);
    const nav = await mainPoint(program.app, '.nav-item[data-nav="edit"]');
    return { x: nav.x - main.x, y: nav.y - main.y };
  }, { timeout: 30000, what: 'the main window\'s edit button' });
  const ed = await openEditor(program.app, 'print-me.png');
  const fillAt = await ed.elementCentre('[data-action="tool-fill"]');
  const printAt = await ed.elementCentre('.editor-print');
  const blueAt = await ed.elementCentre('.editor-swatch[aria-label="#3498db"]');
  const layout = { win: ed.win, image: ed.image };
  await ed.press('.editor-cancel');
  await editorGone('print-me.png');
  await sleep(1500); // web storage reaches the disk before the quit
  const menu = await openTrayMenu(program.app.pid, await waitForTrayIcon(program.app.pid));
  await pickMenuItem(menu, 1, 2);
  await waitFor(() => !program.app.alive(), { timeout: 10000, what: 'the program to quit' });
  await program.app.stop();
  program.app = null;

  const out = join(program.profile.root, 'print-out');
  mkdirSync(out);
  plain = launch(program.profile, [], { cwd: out });
  const w = await waitFor(async () => {
    const m = await windowByTitle(plain.pid, 'brisvane Screenshot');
    return m && m.viewable ? m : null;
  }, { timeout: 15000, what: 'the main window' });
  // The pointer moving over the window keeps it from its idle fade, which
  // would blend the card's colour.
  let nudge = 0;
  const card = await waitFor(async () => {
    await mouseMove(w.x + 8 + (nudge++ % 2), w.y + 8);
    const img = await grabScreen({ x: w.x, y: w.y, width: w.width, height: w.height });
    let sx = 0, sy = 0, n = 0;
    for (let y = 0; y < img.height; y += 3) {
      for (let x = 0; x < img.width; x += 3) {
        if (near(rgbAt(img, x, y), PRINT_COLOUR, 3)) { sx += x; sy += y; n++; }
      }
    }
    return n > 100 ? { x: w.x + Math.round(sx / n), y: w.y + Math.round(sy / n) } : null;
  }, { timeout: 15000, what: 'the card on screen' });
  // A busy page may miss the presses; they are made again.
  const edWin = await waitFor(async () => {
    await clickAt(card.x, card.y);
    await sleep(300);
    await clickAt(w.x + navAt.x, w.y + navAt.y);
    return waitFor(async () => {
      const e = await windowByTitle(plain.pid, editorTitle('print-me.png'));
      return e && e.viewable ? e : null;
    }, { timeout: 5000, what: 'the editor window' }).catch(() => null);
  }, { timeout: 30000, what: 'the editor opened' });
  assert.deepEqual([edWin.x, edWin.y, edWin.width, edWin.height], [layout.win.x, layout.win.y, layout.win.width, layout.win.height]);
  const view = new EditorView(null, edWin, layout.image);
  const centre = view.screen(320, 240);
  await waitFor(async () => near(rgbAt(await grabScreen({ x: Math.round(centre.x), y: Math.round(centre.y), width: 1, height: 1 }), 0, 0), PRINT_COLOUR, 3),
    { timeout: 15000, what: 'the shot shown in the editor' });
  await sleep(500); // the save and print buttons come with the image's load
  await clickAt(fillAt.x, fillAt.y);
  await view.drag([100, 100], [300, 250]);
  const dialogShown = async () => {
    for (const id of await searchWindows({ name: '^Print$', onlyVisible: true })) {
      const info = await windowInfo(id);
      if (info?.viewable) return { id, ...info };
    }
    return null;
  };
  // The dialog takes keys once it has the focus; `keys` answer it.
  const answerDialog = async (keys) => {
    await clickAt(printAt.x, printAt.y);
    const dialog = await waitFor(dialogShown, { timeout: 15000, what: 'the print dialog' });
    await waitFor(async () => {
      await activateWindow(dialog.id).catch(() => {});
      if ((await activeWindow()) !== dialog.id) return false;
      for (const k of keys) {
        await sleep(300);
        await key(k);
      }
      return waitFor(async () => !(await dialogShown()), { timeout: 3000, what: 'the dialog closed' }).catch(() => false);
    }, { timeout: 15000, what: 'the dialog answered' });
  };
  const pdf = join(out, 'output.pdf');
  let printed = 0;
  // "Print to File" is the first printer. Each PDF is moved aside once
  // written, so that the next print writes a new one.
  const printOnce = async () => {
    await answerDialog(['Down', 'Return']);
    await waitFor(() => existsSync(pdf) && readFileSync(pdf).includes('%%EOF'), { timeout: 15000, what: 'the PDF written' });
    const kept = join(out, `print-${++printed}.pdf`);
    renameSync(pdf, kept);
    return kept;
  };
  // One page holding one image of the shot's size; answers that image.
  const onePageOneImage = async (file) => {
    const pages = (await run('pdfinfo', [file])).match(/^Pages:\s+(\d+)/m)?.[1];
    assert.equal(pages, '1', `${file}: pages`);
    const list = (await run('pdfimages', ['-list', file])).trim().split('\n').slice(2);
    assert.equal(list.length, 1, list.join('\n'));
    const [, , , width, height] = list[0].trim().split(/\s+/);
    assert.deepEqual([Number(width), Number(height)], [640, 480]);
    const prefix = join(out, `img-${printed}`);
    await run('pdfimages', ['-png', file, prefix]);
    return decodePng(readFileSync(`${prefix}-000.png`));
  };
  const red = hexRgb('#e74c3c');
  const blue = hexRgb('#3498db');

  let image = await onePageOneImage(await printOnce());
  assert.ok(near(rgbAt(image, 200, 175), red, 8), `the box in the printed image: ${rgbAt(image, 200, 175)}`);
  assert.ok(near(rgbAt(image, 500, 400), PRINT_COLOUR, 8), `the shot around it: ${rgbAt(image, 500, 400)}`);

  // Cancelled: no after-print event comes, and the next print is of the image as it is then.
  await answerDialog(['Escape']);
  await clickAt(fillAt.x, fillAt.y);
  await view.drag([400, 300], [600, 450]);
  await clickAt(blueAt.x, blueAt.y); // recolours the new box, selected once drawn
  image = await onePageOneImage(await printOnce());
  assert.ok(near(rgbAt(image, 500, 400), blue, 8), `the box drawn after the cancel: ${rgbAt(image, 500, 400)}`);
  assert.ok(near(rgbAt(image, 200, 175), red, 8), `the first box: ${rgbAt(image, 200, 175)}`);

  // Two prints in a row, the second at once after the first.
  const first = await printOnce();
  const second = await printOnce();
  for (const file of [first, second]) {
    image = await onePageOneImage(file);
    assert.ok(near(rgbAt(image, 500, 400), blue, 8), `${file}: ${rgbAt(image, 500, 400)}`);
  }
  assert.ok(existsSync(join(program.profile.shotsDir, 'print-me.png')));
  assert.deepEqual(decodePng(readFileSync(join(program.profile.shotsDir, 'print-me.png'))).data, shots['print-me'].data, 'printing writes nothing');
});
