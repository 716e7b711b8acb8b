// Updates against a loopback HTTPS server started here, with a CA and a
// minisign key pair made here: the offer 2 s after consent, the install that
// replaces the program file and restarts it with its arguments, and the
// refusals that leave the program file as it was.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:https';
import { chmodSync, copyFileSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { makeProfile, launchDriven, acceptTerms, buildDir, pidAlive, MAIN_TITLE } from './lib/program.mjs';
import { run, windowByTitle } from './lib/x11.mjs';
import { waitForTrayIcon } from './lib/tray.mjs';
import { waitFor, stays } from './lib/wait.mjs';

const dir = mkdtempSync(join(tmpdir(), 'bv-e2e-update-'));
const testProgram = join(buildDir(), 'brisvane-screenshot-update-test');
const marker = join(dir, 'restarted-with');
// The "new version": a program that tells how it was started, then waits.
const newProgram = `#!/bin/sh\nprintf '%s\\n' "$@" > '${marker}'\nexec sleep 300\n`;

let server, port;
const served = { manifest: null, package: Buffer.from(newProgram), manifestRequests: [] };
const cleanups = [];

before(async () => {
  const openssl = (...args) => run('openssl', args, { cwd: dir });
  await openssl('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'ca.key', '-out', 'ca.pem', '-days', '2',
    '-subj', '/CN=bv update test CA');
  await openssl('req', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'server.key', '-out', 'server.csr',
    '-subj', '/CN=127.0.0.1');
  writeFileSync(join(dir, 'server.ext'), 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n');
  await openssl('x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial',
    '-out', 'server.pem', '-days', '2', '-extfile', 'server.ext');
  for (const name of ['release', 'stranger']) {
    await run('minisign', ['-G', '-W', '-p', join(dir, `${name}.pub`), '-s', join(dir, `${name}.sec`)]);
  }
  writeFileSync(join(dir, 'package'), served.package);

  server = createServer({ key: readFileSync(join(dir, 'server.key')), cert: readFileSync(join(dir, 'server.pem')) },
    (req, res) => {
      if (req.url === '/updates/screenshot/latest.json') {
        served.manifestRequests.push(Date.now());
        res.writeHead(200, { 'Content-Type': 'application/json' });
        return res.end(JSON.stringify(served.manifest));
      }
      if (req.url === '/pkg') {
        res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
        return res.end(served.package);
      }
      res.writeHead(404);
      res.end();
    });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  port = server.address().port;
});

after(async () => {
  for (const c of cleanups.reverse()) await c();
  server?.close();
  rmSync(dir, { recursive: true, force: true });
});

async function signature(key, { legacy = false } = {}) {
  const out = join(dir, `package.${key}.${legacy ? 'l' : 'p'}.minisig`);
  await run('minisign', ['-S', ...(legacy ? ['-l'] : []), '-s', join(dir, `${key}.sec`), '-m', join(dir, 'package'),
    '-x', out, '-t', 'brisvane Screenshot 0.8.0']);
  return Buffer.from(readFileSync(out)).toString('base64');
}

function manifest(version, sig) {
  return {
    version,
    notes: 'fixes',
    pub_date: '2026-12-01T10:00:00Z',
    platforms: { 'linux-x86_64': { url: `https://127.0.0.1:${port}/pkg`, signature: sig } },
  };
}

const sha = (path) => createHash('sha256').update(readFileSync(path)).digest('hex');

// A copy of the test build in a folder of its own, started through the
// driver with the loopback endpoint, the test key and the test CA.
async function startCopy(args = ['x']) {
  const appDir = mkdtempSync(join(dir, 'app-'));
  const exe = join(appDir, 'brisvane-screenshot');
  copyFileSync(testProgram, exe);
  chmodSync(exe, 0o755);
  const profile = makeProfile();
  cleanups.push(() => profile.cleanup());
  const app = await launchDriven(profile, args, {
    binary: exe,
    env: {
      BV_TEST_UPDATE_ENDPOINT: `https://127.0.0.1:${port}/updates/screenshot/latest.json`,
      BV_TEST_UPDATE_PUBKEY_FILE: join(dir, 'release.pub'),
      BV_TEST_UPDATE_CA_FILE: join(dir, 'ca.pem'),
    },
  });
  cleanups.push(() => app.stop());
  await waitForTrayIcon(app.pid);
  return { app, exe, before: sha(exe) };
}

async function dialogShown(app) {
  await app.use('main');
  return (await app.session.findAll('.app-update-dialog')).length > 0;
}

async function consentAndOffer(app) {
  const consented = Date.now();
  served.manifestRequests = [];
  await acceptTerms(app);
  await waitFor(() => dialogShown(app), { timeout: 20000, what: 'the update dialog' });
  return consented;
}

async function press(app, selector) {
  await app.use('main');
  await app.session.click(await app.session.find(selector));
}

async function settingsNote(app) {
  await app.use('main');
  const s = app.session;
  if ((await s.findAll('.settings-panel')).length === 0) await s.click(await s.find('.nav-item[data-nav="settings"]'));
  const notes = await s.findAll('.settings-note');
  return notes.length ? (await s.text(notes[0])).trim() : null;
}

test('an offered newer version shows the dialog 2 s after consent; キャンセル ends the offer for the run', async () => {
  served.manifest = manifest('0.8.0', await signature('release'));
  const { app } = await startCopy();
  const consented = await consentAndOffer(app);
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

test('refusals leave the program file as it was', async (t) => {
  const good = await signature('release');
  const cases = [
    { name: 'a tampered package', sig: good, package: Buffer.from(newProgram.replace('sleep 300', 'sleep 301')),
      note: '更新のインストールに失敗しました' },
    { name: 'a signature of another key', sig: await signature('stranger'), note: '更新のインストールに失敗しました' },
    { name: 'a manifest that changed to another version', sig: good, changeTo: '0.9.0', note: '更新情報が見つかりませんでした' },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      served.manifest = manifest('0.8.0', c.sig);
      served.package = Buffer.from(newProgram);
      const { app, exe, before: original } = await startCopy();
      await consentAndOffer(app);
      if (c.package) served.package = c.package;
      if (c.changeTo) served.manifest = manifest(c.changeTo, c.sig);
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

test('更新する downloads, verifies, replaces the program file and starts it with the old arguments', async () => {
  served.package = Buffer.from(newProgram);
  served.manifest = manifest('0.8.0', await signature('release', { legacy: true }));
  const { app, exe } = await startCopy(['x', '--autostart']);
  await consentAndOffer(app);
  await press(app, '.app-update-dialog .gate-primary');
  await waitFor(() => existsSync(marker), { timeout: 30000, what: 'the new program started' });
  assert.deepEqual(readFileSync(marker, 'utf8').trim().split('\n'), ['--automation', 'x', '--autostart']);
  assert.equal(readFileSync(exe, 'utf8'), newProgram, 'the program file is the package');
  assert.equal(app.pid && pidAlive(app.pid), true, 'the same process runs the new program');
  const cmdline = readFileSync(`/proc/${app.pid}/cmdline`, 'utf8').split('\0').filter(Boolean);
  assert.ok(cmdline.includes('sleep'), `the restarted program runs: ${cmdline.join(' ')}`);
  rmSync(marker, { force: true });
});
