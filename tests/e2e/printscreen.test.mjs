// A desktop whose window manager binds Print itself (run on such a desktop by
// run.sh): the program keeps every other Print combination, says on stderr
// which one another program holds, and Ctrl+Print still starts a capture.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { acceptedProfile, launch, OVERLAY_TITLE } from './lib/program.mjs';
import { key, waitForWindow } from './lib/x11.mjs';
import { waitForTrayIcon } from './lib/tray.mjs';
import { waitFor, stays } from './lib/wait.mjs';
import { windowByTitle } from './lib/x11.mjs';

const cleanups = [];
after(async () => { for (const c of cleanups.reverse()) await c(); });

test('with Print bound by the window manager, Ctrl+Print captures', async (t) => {
  const profile = await acceptedProfile();
  cleanups.push(() => profile.cleanup());
  const app = launch(profile, ['--autostart']);
  cleanups.push(() => app.stop());
  await waitForTrayIcon(app.pid);

  await t.test('one stderr line names the combination held elsewhere', async () => {
    const lines = await waitFor(() => {
      const found = app.output().split('\n').filter((l) => l.startsWith('PrintScreen hook: '));
      return found.length ? found : null;
    }, { timeout: 5000, what: 'the PrintScreen hook line' });
    assert.deepEqual(lines, ['PrintScreen hook: Print held by another program']);
  });

  await t.test('Ctrl+Print shows the overlay; Escape ends it', async () => {
    // The hidden main page needs a moment after start to answer the key; a
    // press is made again only when the last one showed nothing in 5 s, so
    // that no late press starts a second capture after the Escape.
    const shown = async () => Boolean((await windowByTitle(app.pid, OVERLAY_TITLE))?.viewable);
    await waitFor(async () => {
      await key('ctrl+Print');
      return waitFor(shown, { timeout: 5000, what: 'the overlay' }).catch(() => false);
    }, { timeout: 30000, interval: 0, what: 'the overlay after Ctrl+Print' });
    assert.ok((await stays(shown, { duration: 1000 })).now, 'the overlay stays');
    await key('Escape');
    await waitForWindow(app.pid, OVERLAY_TITLE, { visible: false, timeout: 5000 });
  });
});
