// The annotation editor on the real program with shots of 4K and 8K: they
// load through their local-file URLs, blur and save at full size.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { waitFor } from './lib/wait.mjs';
import {
  changedOutside, checkerImage, localVariance, mtimeOf, openEditorFromGallery, programWithShots,
} from './lib/editor.mjs';

// Every shot is in the folder before the gallery first lists it.
const shots = {
  'large-3840': checkerImage(3840, 2160, { block: 16 }),
  'large-7680': checkerImage(7680, 4320, { block: 16 }),
};

const program = programWithShots(shots);
const { editorGone, readShot } = program;

for (const [w, h] of [[3840, 2160], [7680, 4320]]) {
  test(`a ${w}x${h} shot loads, blurs and saves`, async () => {
    const name = `large-${w}.png`;
    const original = shots[`large-${w}`];
    const file = join(program.profile.shotsDir, name);
    const before = mtimeOf(file);
    const ed = await openEditorFromGallery(program.app, name, { timeout: 60000 });
    assert.deepEqual(ed.image.natural, [w, h]);
    await ed.tool('mosaic');
    await ed.drag([w * 0.25, h * 0.25], [w * 0.5, h * 0.5]);
    const [region] = await ed.shapes();
    const r = ['x', 'y', 'width', 'height'].map((k) => Number(region.attrs[k]));
    await ed.press('.editor-save');
    await waitFor(() => mtimeOf(file) !== before, { timeout: 120000, what: `${name} rewritten` });
    // After a save the editor closes once the gallery has taken the saved shot in.
    await editorGone(name, { timeout: 60000 });
    const saved = readShot(name);
    assert.deepEqual([saved.width, saved.height], [w, h]);
    const cx = Math.round(w * 0.375);
    const cy = Math.round(h * 0.375);
    assert.ok(localVariance(saved, cx, cy, 24) < localVariance(original, cx, cy, 24) / 20, 'blurred inside the region');
    assert.deepEqual(changedOutside(saved, original, [{ left: r[0] - 1, top: r[1] - 1, right: r[0] + r[2] + 1, bottom: r[1] + r[3] + 1 }]), []);
  });
}

