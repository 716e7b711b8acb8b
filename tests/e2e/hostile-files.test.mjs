// A shots folder holding what a careless or hostile hand can put there: a
// named pipe, a link to /dev/zero and a link to an image outside the folder,
// beside two real shots. The program starts, its consent screen answers, the
// gallery shows the real shots only, and the program's peak memory stays low.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, symlinkSync, utimesSync } from 'node:fs';
import { join } from 'node:path';
import { acceptTerms, launchDriven, makeProfile } from './lib/program.mjs';
import { writePng } from './lib/png.mjs';
import { waitFor } from './lib/wait.mjs';

const PEAK_LIMIT_KIB = 300 * 1024;

let profile;
let app;

// A small opaque image of one colour.
function flat(width, height, rgb) {
  const data = new Uint8Array(width * height * 4);
  for (let i = 0; i < width * height; i++) data.set([...rgb, 255], i * 4);
  return { width, height, data };
}

// Peak resident memory of the process, in KiB.
function peakKiB(pid) {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('VmHWM:'));
  return Number(line.match(/(\d+)/)[1]);
}

before(() => {
  profile = makeProfile();
  mkdirSync(profile.shotsDir, { recursive: true });
  writePng(join(profile.shotsDir, 'first.png'), flat(40, 30, [200, 40, 40]));
  writePng(join(profile.shotsDir, 'second.png'), flat(30, 40, [40, 200, 40]));
  // Oldest first: the cards' order is known.
  utimesSync(join(profile.shotsDir, 'first.png'), 1_700_000_000, 1_700_000_000);
  utimesSync(join(profile.shotsDir, 'second.png'), 1_700_000_100, 1_700_000_100);
  execFileSync('mkfifo', [join(profile.shotsDir, 'pipe.png')]);
  symlinkSync('/dev/zero', join(profile.shotsDir, 'zero.png'));
  const secret = join(profile.env.HOME, 'secret.png');
  writePng(secret, flat(50, 50, [10, 10, 220]));
  symlinkSync(secret, join(profile.shotsDir, 'secret.png'));
});

after(async () => {
  if (app) await app.stop();
  if (profile) profile.cleanup();
});

test('a pipe, a device link and an outward link in the shots folder', async (t) => {
  app = await launchDriven(profile, []);

  await t.test('the consent screen answers and the gallery lists the real shots only', async () => {
    await acceptTerms(app);
    const cards = () => app.page('main', `return [...document.querySelectorAll('.shot-card .shot-name')]
      .map((e) => e.textContent);`);
    await waitFor(async () => (await cards()).length > 0, { timeout: 15000, what: 'the gallery\'s cards' });
    assert.deepEqual(await cards(), ['first.png', 'second.png']);
    // The listing itself, as the page receives it: no record of the others.
    const listed = await app.ipc('main', 'list_shots');
    assert.equal(listed.status, 200, JSON.stringify(listed));
    assert.deepEqual(listed.body.map((e) => e.fileName), ['first.png', 'second.png']);
    assert.ok(listed.body.every((e) => e.dataUrl.startsWith('data:image/png;base64,')));
  });

  await t.test('the program stays small', () => {
    assert.ok(app.alive(), 'the program runs on');
    const peak = peakKiB(app.pid);
    assert.ok(peak < PEAK_LIMIT_KIB, `VmHWM ${peak} KiB stays under ${PEAK_LIMIT_KIB} KiB`);
  });
});
