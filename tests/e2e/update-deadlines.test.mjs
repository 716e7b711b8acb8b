// Updates that do not end by themselves: a server that drips, an endpoint
// that never finishes before one that answers, a quit during the download.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { dirname } from 'node:path';
import { MAIN_TITLE, pidAlive } from './lib/program.mjs';
import { windowByTitle } from './lib/x11.mjs';
import { waitForTrayIcon } from './lib/tray.mjs';
import { openTrayMenu, pickMenuItem } from './lib/menu.mjs';
import { waitFor } from './lib/wait.mjs';
import {
  useUpdateServer, served, offerRelease, press, settingsNote, sha, endpoint, manifest, signature, newProgram, startCopy,
  consentAndOffer,
} from './lib/update_fixture.mjs';

useUpdateServer();

test('a manifest dripping 1 byte/s ends in the failure text within its deadline, and the window hides again', async () => {
  const { app, exe, before: original } = await offerRelease();
  served.drip = 'manifest';
  try {
    // The note shows on the settings' about tab: open it before the install starts.
    await press(app, '.app-update-dialog .gate-primary');
    const started = Date.now();
    await waitFor(async () => (await settingsNote(app)) === '更新のインストールに失敗しました', {
      timeout: 40000, interval: 500, what: 'the failure note',
    });
    const took = Date.now() - started;
    assert.ok(took < 30000, `the check ended after ${took} ms, within its 20 s deadline`);
    // The hold is over: after the user's next click, a pause hides the window again.
    await press(app, '.settings-note');
    await waitFor(async () => !(await windowByTitle(app.pid, MAIN_TITLE))?.viewable, {
      timeout: 15000, what: 'the main window hidden by the idle hide',
    });
    assert.equal(sha(exe), original, 'the program file is unchanged');
    assert.ok(pidAlive(app.pid), 'the program runs on');
  } finally {
    served.drip = null;
  }
  await app.stop();
});

test('an endpoint that runs out of its time leaves the next endpoint its own', async () => {
  served.drip = null;
  served.package = newProgram;
  served.manifest = manifest('0.8.0', await signature('release'));
  const { app, exe, before: original } = await startCopy(['x'], {
    env: { BV_TEST_UPDATE_ENDPOINT: `${endpoint('/slow/latest.json')} ${endpoint()}` },
  });
  // The first endpoint's 20 s pass before the second is asked.
  await consentAndOffer(app, { timeout: 40000 });
  assert.equal(served.manifestRequests.length, 1, 'the second endpoint answered the offer');
  assert.equal(sha(exe), original);
  await app.stop();
});

test('quitting during a download ends it and leaves nothing beside the program', async () => {
  const { app, exe, before: original } = await offerRelease();
  served.drip = 'package';
  try {
    await press(app, '.app-update-dialog .gate-primary');
    await waitFor(() => readdirSync(dirname(exe)).some((n) => n.startsWith('.brisvane-screenshot.update-')), {
      timeout: 15000, what: 'the download under way beside the program',
    });
    const menu = await openTrayMenu(app.pid, await waitForTrayIcon(app.pid));
    await pickMenuItem(menu, 1, 2);
    await waitFor(() => !pidAlive(app.pid), { timeout: 10000, what: 'the program to quit' });
  } finally {
    served.drip = null;
  }
  assert.deepEqual(readdirSync(dirname(exe)), ['brisvane-screenshot'], 'no temporary file left');
  assert.equal(sha(exe), original);
  await app.stop();
});

