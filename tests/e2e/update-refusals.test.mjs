// Updates refused: the program file stays as it was and nothing is left beside it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { pidAlive } from './lib/program.mjs';
import { run } from './lib/x11.mjs';
import { waitFor } from './lib/wait.mjs';
import {
  useUpdateServer, served, newProgram, dir, marker, png, signature, manifest, startCopy, consentAndOffer, offerRelease, press, settingsNote, sha,
} from './lib/update_fixture.mjs';

useUpdateServer();

const failed = '更新のインストールに失敗しました';

// Each case: `key` and `signedAs` of the signature, `signed` the package it
// signs, `tamper` a byte changed in what is delivered, `changeTo` a new
// manifest version after the offer; the program file must stay as it was.
function refusals(title, cases) {
  test(title, async (t) => {
    for (const c of cases) {
      await t.test(c.name, async () => {
        served.package = c.signed ?? newProgram;
        const sig = await signature(c.key ?? 'release', { version: c.signedAs ?? '0.8.0' });
        served.manifest = manifest('0.8.0', sig);
        const { app, exe, before: original } = await startCopy();
        await consentAndOffer(app);
        if (c.tamper) served.package = Buffer.concat([newProgram.subarray(0, -1), Buffer.from([newProgram.at(-1) ^ 1])]);
        if (c.changeTo) served.manifest = manifest(c.changeTo, sig);
        await press(app, '.app-update-dialog .gate-primary');
        await waitFor(async () => (await settingsNote(app)) === c.note, { timeout: 20000, what: `the note "${c.note}"` });
        assert.equal(sha(exe), original, 'the program file is unchanged');
        assert.deepEqual(readdirSync(dirname(exe)), ['brisvane-screenshot'], 'nothing was written beside it');
        assert.ok(pidAlive(app.pid), 'the program runs on');
        assert.ok(!existsSync(marker));
        await app.stop();
      });
    }
  });
}

refusals('a package that fails its signature is refused', [
  { name: 'a tampered package', tamper: true, note: failed },
  { name: 'a signature of another key', key: 'stranger', note: failed },
]);

refusals('a validly signed package that is not the offered program is refused', [
  { name: 'an older build signed as 0.7.0 under a manifest of 0.8.0', signedAs: '0.7.0', note: failed },
  { name: 'a validly signed PNG', signed: png, note: failed },
]);

refusals('a manifest that changed after the offer is refused', [
  { name: 'another version', changeTo: '0.9.0', note: '更新情報が見つかりませんでした' },
]);


test('a package that installs but cannot start: the restart fails, and the program runs on and says so', async () => {
  // An executable of this machine whose loader does not exist: the exec fails.
  const unstartable = join(dir, 'unstartable');
  await run('cc', ['-O1', '-o', unstartable, join(dir, 'probe.c'), '-Wl,--dynamic-linker=/nonexistent/ld-linux.so']);
  const { app } = await offerRelease(readFileSync(unstartable));
  await press(app, '.app-update-dialog .gate-primary');
  await waitFor(async () => (await settingsNote(app)) === failed, { timeout: 20000, what: `the note "${failed}"` });
  assert.ok(pidAlive(app.pid), 'the program runs on');
  assert.ok(!existsSync(marker));
  // Its pages still answer: nothing of the program was ended for the restart.
  assert.equal((await app.ipc('main', 'shots_dir_path')).status, 200);
  await app.stop();
});
