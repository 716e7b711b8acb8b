// Updates refused: the program file stays as it was and nothing is left beside it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { pidAlive } from './lib/program.mjs';
import { run } from './lib/x11.mjs';
import { waitFor } from './lib/wait.mjs';
import {
  useUpdateServer, served, newProgram, dir, marker, png, signature, manifest, startCopy, consentAndOffer, press, settingsNote, sha,
} from './lib/update_fixture.mjs';

useUpdateServer();

const failed = '更新のインストールに失敗しました';

// Processes other than the program itself started from a file in `folder`
// (a staged package is run from there).
function startedFrom(folder, except) {
  const found = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name) || Number(name) === except) continue;
    try {
      const argv0 = readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0')[0];
      if (argv0.startsWith(`${folder}/`)) found.push(`${name} ${argv0}`);
    } catch { /* gone */ }
  }
  return found;
}

// Each case: `key` and `signedAs` of the signature, `signed` the package it
// signs (or a function that makes it), `tamper` a byte changed in what is
// delivered, `changeTo` a new manifest version after the offer; the program
// file must stay as it was, and nothing of the package runs on.
function refusals(title, cases) {
  test(title, async (t) => {
    for (const c of cases) {
      await t.test(c.name, async () => {
        served.package = (typeof c.signed === 'function' ? await c.signed() : c.signed) ?? newProgram;
        const sig = await signature(c.key ?? 'release', { version: c.signedAs ?? '0.8.0' });
        served.manifest = manifest('0.8.0', sig);
        const { app, exe, before: original } = await startCopy();
        await consentAndOffer(app);
        if (c.tamper) served.package = Buffer.concat([newProgram.subarray(0, -1), Buffer.from([newProgram.at(-1) ^ 1])]);
        if (c.changeTo) served.manifest = manifest(c.changeTo, sig);
        await press(app, '.app-update-dialog .gate-primary');
        await waitFor(async () => (await settingsNote(app)) === c.note, { timeout: 30000, what: `the note "${c.note}"` });
        assert.equal(sha(exe), original, 'the program file is unchanged');
        assert.deepEqual(readdirSync(dirname(exe)), ['brisvane-screenshot'], 'nothing was written beside it');
        assert.ok(pidAlive(app.pid), 'the program runs on');
        assert.ok(!existsSync(marker));
        assert.deepEqual(startedFrom(dirname(exe), app.pid), [], 'nothing of the package runs on');
        // Its pages still answer: nothing of the program was ended.
        assert.equal((await app.ipc('main', 'shots_dir_path')).status, 200);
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


// A program of this machine built from `source` with `flags`, as a package.
async function build(name, flags, source = join(dir, 'probe.c')) {
  const file = join(dir, name);
  await run('cc', ['-O1', '-o', file, source, ...flags]);
  return readFileSync(file);
}

refusals('a validly signed program that does not start where it is staged is refused before it replaces the program', [
  // An executable of this machine whose loader does not exist: its exec fails.
  { name: 'its interpreter is missing', note: failed,
    signed: () => build('no-interpreter', ['-Wl,--dynamic-linker=/nonexistent/ld-linux.so']) },
  // Its exec succeeds; the loader then fails to find a library.
  { name: 'a library it needs is missing', note: failed,
    signed: async () => {
      mkdirSync(join(dir, 'gone'), { recursive: true });
      writeFileSync(join(dir, 'gone', 'gone.c'), 'int bv_gone(void) { return 0; }\n');
      await run('cc', ['-shared', '-fPIC', '-o', join(dir, 'gone', 'libbvgone.so'), join(dir, 'gone', 'gone.c')]);
      writeFileSync(join(dir, 'needs-gone.c'), 'int bv_gone(void);\nint main(void) { return bv_gone(); }\n');
      return build('needs-gone', ['-Wl,--no-as-needed', `-L${join(dir, 'gone')}`, '-lbvgone'], join(dir, 'needs-gone.c'));
    } },
  // Starts, but knows nothing of the proof: it ends without answering.
  { name: 'it does not answer the start proof', note: failed,
    signed: async () => {
      writeFileSync(join(dir, 'silent.c'), 'int main(void) { return 0; }\n');
      return build('silent', [], join(dir, 'silent.c'));
    } },
  // Starts a child and never ends: both are ended at the proof's deadline.
  { name: 'it never ends', note: failed,
    signed: async () => {
      writeFileSync(join(dir, 'stuck.c'), '#include <unistd.h>\nint main(void) { fork(); for (;;) pause(); }\n');
      return build('stuck', [], join(dir, 'stuck.c'));
    } },
]);
