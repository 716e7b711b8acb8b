// Updates: the offer 2 s after consent, and the install that replaces the
// program file (and its code signature) and restarts it with its arguments.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, copyFileSync, existsSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { MAIN_TITLE, pidAlive } from './lib/program.mjs';
import { searchWindows, windowByTitle } from './lib/x11.mjs';
import { waitFor, stays } from './lib/wait.mjs';
import {
  useUpdateServer, served, newProgram, dir, testProgram, marker, signature, manifest, startCopy, consentAndOffer, offerRelease, dialogShown, press,
  codeSigner,
} from './lib/update_fixture.mjs';

useUpdateServer();

test('an offered newer version shows the dialog 2 s after consent; キャンセル ends the offer for the run', async () => {
  const { app, consented } = await offerRelease();
  assert.equal(served.manifestRequests.length, 1);
  assert.ok(served.manifestRequests[0] - consented >= 2000, 'the check waits 2 s after consent');
  await app.use('main');
  const message = await app.session.find('.app-update-message');
  assert.equal(await app.session.text(message), '新しいバージョン 0.8.0 があります。今すぐ更新しますか？');
  // The open dialog holds the idle auto-hide.
  const held = await stays(async () => Boolean((await windowByTitle(app.pid, MAIN_TITLE))?.viewable),
    { duration: 7000, interval: 250 });
  assert.ok(held.first && held.stable, 'the main window stays while the dialog is open');
  await press(app, '.app-update-dialog .gate-secondary');
  const r = await stays(async () => ({ shown: await dialogShown(app), checks: served.manifestRequests.length }),
    { duration: 3000 });
  assert.deepEqual(r.first, { shown: false, checks: 1 });
  assert.ok(r.stable, 'no new offer and no new check in this run');
});

// Children of `pid` that ended and were never waited for.
function zombiesOf(pid) {
  const zombies = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const [state, parent] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(parent) === pid && state === 'Z') zombies.push(`${name} ${stat.slice(stat.indexOf('('), stat.lastIndexOf(')') + 1)}`);
    } catch { /* gone */ }
  }
  return zombies;
}

test('更新する downloads, verifies, replaces the program file and starts it with the old arguments', async () => {
  served.package = newProgram;
  served.manifest = manifest('0.8.0', await signature('release', { legacy: true }));
  const { app, exe } = await startCopy(['x', '--autostart']);
  await consentAndOffer(app);
  await press(app, '.app-update-dialog .gate-primary');
  await waitFor(() => existsSync(marker), { timeout: 30000, what: 'the new program started' });
  const told = readFileSync(marker, 'utf8').trim().split('\n');
  assert.deepEqual(told.filter((l) => l.startsWith('arg ')), ['arg --automation', 'arg x', 'arg --autostart']);
  assert.deepEqual(told.filter((l) => l.startsWith('fd ')), [], 'no descriptor of the old program reaches the new one');
  assert.deepEqual(readFileSync(exe), newProgram, 'the program file is the package');
  assert.equal(app.pid && pidAlive(app.pid), true, 'the same process runs the new program');
  assert.equal(readlinkSync(`/proc/${app.pid}/exe`), exe);
  // The old program's web process ended with it and was reaped.
  const z = await stays(() => zombiesOf(app.pid).join(', '), { duration: 3000, interval: 250 });
  assert.ok(z.first === '' && z.stable, `no zombie child of the restarted program: ${z.first}`);
  rmSync(marker, { force: true });
});

test('after an update with its code signature the settings show the same signature status as before', async () => {
  // The code-signing certificate is issued by the test's CA, trusted through OpenSSL's variable.
  const { sign: codeSign, trust } = await codeSigner();

  const exe = join(mkdtempSync(join(dir, 'app-')), 'brisvane-screenshot');
  copyFileSync(testProgram, exe);
  chmodSync(exe, 0o755);
  await codeSign(exe);
  // The new version: the same program with a byte more, and its own code signature.
  served.package = Buffer.concat([readFileSync(testProgram), Buffer.from('\n')]);
  const packageSig = await signature('release');
  await codeSign(join(dir, 'package'));
  served.codeSignature = readFileSync(join(dir, 'package.p7s'));
  served.manifest = manifest('0.8.0', packageSig, await signature('release', { file: join(dir, 'package.p7s') }));

  const status = async (app) => (await app.ipc('main', 'get_code_signature')).body;
  const { app } = await startCopy(['x'], { exe, env: trust });
  const before = await status(app);
  assert.equal(before.status, 'valid', JSON.stringify(before));
  await consentAndOffer(app);
  await press(app, '.app-update-dialog .gate-primary');
  // The new file at the old path, and this process running it.
  await waitFor(() => statSync(exe).size === served.package.length && statSync(`/proc/${app.pid}/exe`).ino === statSync(exe).ino, {
    timeout: 30000, what: 'the new program running',
  });
  assert.deepEqual(readFileSync(`${exe}.p7s`), served.codeSignature, 'the code signature came with the package');
  await app.stop();

  const again = await startCopy(['x'], { exe, env: trust });
  assert.deepEqual(await status(again.app), before);
  await again.app.stop();
  served.codeSignature = null;
});

// The children of `pid` named `comm`.
function childrenNamed(pid, comm) {
  const found = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === pid && stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')) === comm) found.push(Number(name));
    } catch { /* gone */ }
  }
  return found;
}

test('a certificate viewer open during the update is closed with the old program, reaped, and its file removed', async () => {
  const { sign, trust } = await codeSigner();
  const exe = join(mkdtempSync(join(dir, 'app-')), 'brisvane-screenshot');
  copyFileSync(testProgram, exe);
  chmodSync(exe, 0o755);
  await sign(exe);
  served.package = newProgram;
  served.manifest = manifest('0.8.0', await signature('release'));
  const { app } = await startCopy(['x'], { exe, env: trust });
  await consentAndOffer(app);
  // As the settings' publisher link asks for it; the call answers when the viewer closes.
  await app.page('main', "fetch('ipc://localhost/show_code_signature_certificate', { method: 'POST', body: '{}' }); return true;");
  await waitFor(async () => (await searchWindows({ name: 'Screenshot の署名証明書', onlyVisible: true })).length > 0, {
    timeout: 15000, what: 'the certificate viewer window',
  });
  const [viewer] = childrenNamed(app.pid, 'gcr-viewer');
  assert.ok(viewer, 'the viewer is a child of the program');
  const certificate = readFileSync(`/proc/${viewer}/cmdline`, 'utf8').split('\0')[1];
  assert.ok(existsSync(certificate), certificate);

  await press(app, '.app-update-dialog .gate-primary');
  await waitFor(() => existsSync(marker), { timeout: 30000, what: 'the new program started' });
  // A viewer still open is closed by its user, as one would.
  for (const pid of childrenNamed(app.pid, 'gcr-viewer')) process.kill(pid, 'SIGTERM');
  const z = await stays(() => zombiesOf(app.pid).join(', '), { duration: 3000, interval: 250 });
  assert.ok(z.first === '' && z.stable, `no zombie child of the restarted program: ${z.first}`);
  assert.deepEqual(childrenNamed(app.pid, 'gcr-viewer'), [], 'the viewer ended with the old program');
  assert.ok(!existsSync(certificate), 'the certificate file the viewer read is removed');
  rmSync(marker, { force: true });
  await app.stop();
});
