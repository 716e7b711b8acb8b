// The update tests' loopback HTTPS server, with a CA and a minisign key pair
// made here, the "new version" they install and the steps they share.
import { before, after } from 'node:test';
import { createServer } from 'node:https';
import { chmodSync, copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { makeProfile, launchDriven, acceptTerms, buildDir } from './program.mjs';
import { run } from './x11.mjs';
import { waitForTrayIcon } from './tray.mjs';
import { waitFor } from './wait.mjs';
import { makeTestCa } from './test_ca.mjs';

export const dir = mkdtempSync(join(tmpdir(), 'bv-e2e-update-'));
export const testProgram = join(buildDir(), 'brisvane-screenshot-update-test');
export const marker = join(dir, 'restarted-with');
// The "new version": a program that answers the updater's start proof as
// the real one does (its nonce back, nothing else), and otherwise tells how
// it was started (its arguments, then the descriptors it was given beyond the
// standard three), then waits.
const probeSource = `#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "--update-proof") == 0) return printf("%s\\n", argv[2]) < 0;
  FILE* out = fopen("${marker}.tmp", "w");
  for (int i = 1; i < argc; ++i) fprintf(out, "arg %s\\n", argv[i]);
  DIR* fds = opendir("/proc/self/fd");
  struct dirent* e;
  while ((e = readdir(fds))) {
    int fd = atoi(e->d_name);
    if (e->d_name[0] == '.' || fd <= 2 || fd == dirfd(fds) || fd == fileno(out)) continue;
    char path[64], target[512] = "";
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    readlink(path, target, sizeof target - 1);
    fprintf(out, "fd %d %s\\n", fd, target);
  }
  fclose(out);
  rename("${marker}.tmp", "${marker}");
  sleep(300);
  return 0;
}
`;
export let newProgram;

let server, port, ca;
export const served = { manifest: null, package: null, codeSignature: null, drip: null, manifestRequests: [] };
const cleanups = [];

// Registers the server's start and end with the test file.
export function useUpdateServer() {
before(async () => {
  ca = await makeTestCa(dir, 'bv update test CA');
  const tls = await ca.issue('server', '127.0.0.1', ['subjectAltName=IP:127.0.0.1', 'basicConstraints=CA:FALSE']);
  for (const name of ['release', 'stranger']) {
    await run('minisign', ['-G', '-W', '-p', join(dir, `${name}.pub`), '-s', join(dir, `${name}.sec`)]);
  }
  writeFileSync(join(dir, 'probe.c'), probeSource);
  await run('cc', ['-O1', '-o', join(dir, 'probe'), join(dir, 'probe.c')]);
  newProgram = readFileSync(join(dir, 'probe'));

  server = createServer({ key: readFileSync(tls.key), cert: readFileSync(tls.cert) },
    (req, res) => {
      if (req.url === '/updates/screenshot/latest.json') {
        served.manifestRequests.push(Date.now());
        res.writeHead(200, { 'Content-Type': 'application/json' });
        if (served.drip === 'manifest') return drip(res, Buffer.from(JSON.stringify(served.manifest)));
        return res.end(JSON.stringify(served.manifest));
      }
      // An endpoint that never finishes its answer, for the one tried after it.
      if (req.url === '/slow/latest.json') {
        res.writeHead(200, { 'Content-Type': 'application/json' });
        return drip(res, Buffer.from(JSON.stringify(served.manifest)));
      }
      if (req.url === '/pkg') {
        res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
        if (served.drip === 'package') return drip(res, served.package);
        return res.end(served.package);
      }
      if (req.url === '/pkg.p7s' && served.codeSignature) {
        res.writeHead(200, { 'Content-Type': 'application/pkcs7-signature' });
        return res.end(served.codeSignature);
      }
      res.writeHead(404);
      res.end();
    });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  port = server.address().port;
});

// One byte a second: every read makes progress, none ends the answer.
function drip(res, body) {
  let at = 0;
  const timer = setInterval(() => {
    if (at >= body.length || res.destroyed) { clearInterval(timer); return res.end(); }
    res.write(body.subarray(at, at + 1));
    at += 1;
  }, 1000);
  res.on('close', () => clearInterval(timer));
}

after(async () => {
  for (const c of cleanups.reverse()) await c();
  server?.close();
  rmSync(dir, { recursive: true, force: true });
});
}

// The minisign signature of `file` (by default the served package, written
// out first), with the trusted comment that names the release.
export async function signature(key, { legacy = false, version = '0.8.0', file = null } = {}) {
  const message = file ?? join(dir, 'package');
  if (!file) writeFileSync(message, served.package);
  const out = `${message}.${key}.${legacy ? 'l' : 'p'}.minisig`;
  await run('minisign', ['-S', ...(legacy ? ['-l'] : []), '-s', join(dir, `${key}.sec`), '-m', message,
    '-x', out, '-t', `brisvane Screenshot ${version}`]);
  return Buffer.from(readFileSync(out)).toString('base64');
}

export function manifest(version, sig, codeSignature = null) {
  const platform = { url: `https://127.0.0.1:${port}/pkg`, signature: sig };
  if (codeSignature) platform.codeSignature = { url: `https://127.0.0.1:${port}/pkg.p7s`, signature: codeSignature };
  return {
    version,
    notes: 'fixes',
    pub_date: '2026-12-01T10:00:00Z',
    platforms: { 'linux-x86_64': platform },
  };
}

export const endpoint = (path = '/updates/screenshot/latest.json') => `https://127.0.0.1:${port}${path}`;

// A code signer issued by the test's CA: `sign(file)` writes <file>.p7s;
// `trust` makes OpenSSL trust the CA in a started program.
export async function codeSigner() {
  const signer = await ca.issue('signer', 'ORIVA KELMARO Test', ['extendedKeyUsage=codeSigning', 'keyUsage=digitalSignature']);
  return {
    sign: (file) => run('openssl', ['cms', '-sign', '-binary', '-in', file, '-signer', signer.cert, '-inkey', signer.key,
      '-certfile', ca.pem, '-outform', 'DER', '-out', `${file}.p7s`]),
    trust: { SSL_CERT_FILE: ca.pem },
  };
}

export const sha = (path) => createHash('sha256').update(readFileSync(path)).digest('hex');

// A copy of the test build in a folder of its own, started through the
// driver with the loopback endpoint, the test key and the test CA.
// `exe`: start that program file instead of a fresh copy; `env`: more variables.
export async function startCopy(args = ['x'], { exe = null, env = {} } = {}) {
  if (!exe) {
    exe = join(mkdtempSync(join(dir, 'app-')), 'brisvane-screenshot');
    copyFileSync(testProgram, exe);
    chmodSync(exe, 0o755);
  }
  const profile = makeProfile();
  cleanups.push(() => profile.cleanup());
  const app = await launchDriven(profile, args, {
    binary: exe,
    env: {
      BV_TEST_UPDATE_ENDPOINT: endpoint(),
      BV_TEST_UPDATE_PUBKEY_FILE: join(dir, 'release.pub'),
      BV_TEST_UPDATE_CA_FILE: join(dir, 'ca.pem'),
      ...env,
    },
  });
  cleanups.push(() => app.stop());
  await waitForTrayIcon(app.pid);
  return { app, exe, before: sha(exe) };
}

export async function dialogShown(app) {
  await app.use('main');
  return (await app.session.findAll('.app-update-dialog')).length > 0;
}

export async function consentAndOffer(app, { timeout = 20000 } = {}) {
  const consented = Date.now();
  served.manifestRequests = [];
  await acceptTerms(app);
  await waitFor(() => dialogShown(app), { timeout, what: 'the update dialog' });
  return consented;
}

// A copy started and offered version 0.8.0, signed with the release key,
// whose package is `pkg`; the consent's time with it.
export async function offerRelease(pkg = newProgram) {
  served.drip = null;
  served.package = pkg;
  served.manifest = manifest('0.8.0', await signature('release'));
  const started = await startCopy();
  const consented = await consentAndOffer(started.app);
  return { ...started, consented };
}

export async function press(app, selector) {
  await app.use('main');
  await app.session.click(await app.session.find(selector));
}

export async function settingsNote(app) {
  await app.use('main');
  const s = app.session;
  if ((await s.findAll('.settings-panel')).length === 0) await s.click(await s.find('.nav-item[data-nav="settings"]'));
  const notes = await s.findAll('.settings-note');
  return notes.length ? (await s.text(notes[0])).trim() : null;
}

// A 1 x 1 PNG: validly signed, but no program.
export const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

