// Files that claim huge images, copied to the clipboard through the real
// program: each copy fails with the program's message (or succeeds), the
// program stays up, and its peak memory never reaches the decoder cap (one
// RGBA image of 2^28 pixels). The bombs are the committed fuzzing corpus.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { makeProfile, launchDriven } from './lib/program.mjs';
import { waitForTrayIcon } from './lib/tray.mjs';

const BOMBS = join(dirname(fileURLToPath(import.meta.url)), '..', 'fuzz', 'bombs');
const CAP_KIB = (2 ** 28 * 4) / 1024;

let profile;
let app;

// Peak resident memory of the program since the last reset, in KiB.
function peakKiB(pid) {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('VmHWM:'));
  return Number(line.match(/(\d+)/)[1]);
}

// Starts a fresh peak (Linux: writing 5 to clear_refs resets VmHWM).
function resetPeak(pid) {
  writeFileSync(`/proc/${pid}/clear_refs`, '5');
}

before(async () => {
  profile = makeProfile();
  app = await launchDriven(profile, ['--autostart']);
  await waitForTrayIcon(app.pid);
  await app.recordEvents('main');
});

after(async () => {
  if (app) await app.stop();
  if (profile) profile.cleanup();
});

test('every bomb copied to the clipboard fails cleanly, peak memory under the cap', async (t) => {
  const bombs = readdirSync(BOMBS).filter((f) => /\.(png|jpe?g|webp|gif|bmp)$/.test(f)).sort();
  assert.ok(bombs.length >= 8, `bombs found: ${bombs}`);
  mkdirSync(profile.shotsDir, { recursive: true });
  const figures = [];
  for (const name of bombs) {
    await t.test(name, async () => {
      const path = join(profile.shotsDir, name);
      copyFileSync(join(BOMBS, name), path);
      resetPeak(app.pid);
      const before = peakKiB(app.pid);
      const r = await app.ipc('main', 'copy_shot_to_clipboard', { path });
      const peak = peakKiB(app.pid);
      figures.push(`${name}: VmHWM ${before} -> ${peak} KiB`);
      assert.ok(app.alive(), 'the program runs on');
      assert.notEqual(r.status, 200, `a bomb is not copied: ${JSON.stringify(r)}`);
      assert.match(String(r.body), /^画像を読み込めませんでした: /, JSON.stringify(r));
      assert.ok(peak < CAP_KIB, `peak ${peak} KiB stays under the cap of ${CAP_KIB} KiB`);
    });
  }
  console.log(`# bomb peaks (program ${app.pid}):\n# ${figures.join('\n# ')}`);
});
