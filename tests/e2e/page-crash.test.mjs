// The pages' web process ended from outside, again and again: each time the
// pages come back; past three ends a minute they come back once the minute
// has passed, and a notice says so meanwhile. Afterwards Print and a click
// still save a shot, and the main window shows its page. WebKitWebDriver
// ends its session when a page crashes, so the program runs without it and
// what it shows is read from the screen.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { acceptedProfile, launch, descendantsOf, pidAlive, MAIN_TITLE, OVERLAY_TITLE } from './lib/program.mjs';
import { key, clickAt, mouseMove, monitors, requestClose, windowByTitle, waitForWindow } from './lib/x11.mjs';
import { waitForTrayIcon, clickTrayIcon } from './lib/tray.mjs';
import { openTrayMenu, pickMenuItem } from './lib/menu.mjs';
import { grabScreen } from './lib/screen.mjs';
import { decodePng } from './lib/png.mjs';
import { waitFor, sleep } from './lib/wait.mjs';

// The title of the program's own message dialogs: its product name.
const NOTICE_TITLE = 'brisvane ScreenShot';
const KILLS = 5;
const KILL_SPACING_MS = 5000;
// The fourth end within a minute: its pages come back once the minute of
// the first has passed.
const HELD_BACK = 4;
const HELD_BACK_MS = 60000;

const cleanups = [];
after(async () => { for (const c of cleanups.reverse()) await c(); });

// The program's web processes: one for all its windows at start, one per
// window once they have been reloaded.
function webProcesses(pid) {
  return descendantsOf(pid).filter((p) => {
    try { return readFileSync(`/proc/${p}/cmdline`, 'utf8').split('\0')[0].endsWith('/WebKitWebProcess'); } catch { return false; }
  });
}

function colourCount(image) {
  const colours = new Set();
  for (let i = 0; i < image.data.length; i += 4) colours.add(image.data.readUInt32BE(i));
  return colours.size;
}

test('the pages come back after their web process ends five times; Print still captures', async (t) => {
  const profile = await acceptedProfile();
  cleanups.push(() => profile.cleanup());
  const app = launch(profile, []);
  cleanups.push(() => app.stop());
  await waitForTrayIcon(app.pid);
  const mons = await monitors();

  const overlayShown = async () => Boolean((await windowByTitle(app.pid, OVERLAY_TITLE))?.viewable);
  const noticeShown = async () => Boolean((await windowByTitle(app.pid, NOTICE_TITLE))?.viewable);
  // How many colours the main window's own pixels hold: a page many, an
  // empty view one. A main window the page hid after its idle time is
  // brought back from the tray first (null meanwhile).
  const mainColours = async () => {
    const main = await windowByTitle(app.pid, MAIN_TITLE);
    if (!main?.viewable) {
      await clickTrayIcon(await waitForTrayIcon(app.pid));
      return null;
    }
    const image = await grabScreen({ x: 0, y: 0, width: main.width, height: main.height }, main.id).catch(() => null);
    return image ? colourCount(image) : null;
  };
  const showsPage = (colours) => colours !== null && colours > 16;
  // Print until the overlay shows: the main page, loaded anew, needs a
  // moment to answer the key. A press is made again only when the last one
  // showed nothing in 8 s, longer than the 5 s the program waits for the
  // overlay's page, which may still be loading, before it shows the overlay.
  const printUntilOverlay = () => waitFor(async () => {
    await key('Print');
    return waitFor(overlayShown, { timeout: 8000, what: 'the overlay' }).catch(() => false);
  }, { timeout: 30000, interval: 0, what: 'the overlay after Print' });

  await t.test('before any end, Print shows the overlay and Escape ends it', async () => {
    await waitFor(async () => showsPage(await mainColours()), { timeout: 20000, interval: 500, what: 'the main page' });
    await printUntilOverlay();
    await key('Escape');
    await waitForWindow(app.pid, OVERLAY_TITLE, { visible: false, timeout: 5000 });
  });

  await t.test('each end is followed by the pages; the fourth within a minute waits for the minute, with a notice', async () => {
    let lastKill = 0;
    for (let kill = 1; kill <= KILLS; kill++) {
      const victims = webProcesses(app.pid);
      assert.ok(victims.length > 0, `a web process to end (${kill})`);
      // The ends come five seconds apart: a pace of input, not a wait for a result.
      const wait = lastKill + KILL_SPACING_MS - Date.now();
      if (wait > 0) await sleep(wait);
      lastKill = Date.now();
      for (const p of victims) process.kill(p, 'SIGKILL');
      await waitFor(() => victims.every((p) => !pidAlive(p)), { timeout: 5000, what: `web processes ${victims} gone` });
      if (kill === HELD_BACK) {
        await waitFor(noticeShown, { timeout: 10000, what: `the notice that the pages come back later (end ${kill})` });
        // Empty, not the dead page's last picture: the window may show that
        // until the program has heard of the end.
        let colours = null;
        await waitFor(async () => {
          colours = await mainColours();
          return colours !== null && colours <= 2;
        }, { timeout: 10000, interval: 500, what: 'the main window while its page is held back' }).catch(() => {});
        assert.ok(colours !== null && colours <= 2, `the main window is empty while held back (${colours} colours)`);
        // Closed as a user closes it; the pages come back either way.
        await requestClose((await windowByTitle(app.pid, NOTICE_TITLE)).id);
        await waitFor(async () => !(await noticeShown()), { timeout: 5000, what: 'the notice closed' });
      } else {
        assert.equal(await noticeShown(), false, `no notice after end ${kill}`);
      }
      // Back: a new web process, and the main window shows the page again.
      await waitFor(async () => webProcesses(app.pid).some((p) => !victims.includes(p)) && showsPage(await mainColours()), {
        timeout: kill === HELD_BACK ? HELD_BACK_MS + 15000 : 20000, interval: 500, what: `the main page back after end ${kill}`,
      });
    }
  });

  await t.test('Print and a click on a monitor save that monitor; the main window shows its page', async () => {
    const before = profile.shots();
    const second = mons[1];
    await mouseMove(second.x + 200, second.y + 200);
    await printUntilOverlay();
    // The overlay's page, loaded anew, takes the click once it frames the
    // monitor under the pointer; a click it was not ready for is made again.
    const newShot = () => profile.shots().find((f) => !before.includes(f));
    const name = await waitFor(async () => {
      if (newShot()) return newShot();
      if (await overlayShown()) await clickAt(second.x + 200, second.y + 200);
      return waitFor(newShot, { timeout: 3000, what: 'a new shot' }).catch(() => null);
    }, { timeout: 20000, interval: 0, what: 'a new file in the shots folder' });
    const image = await waitFor(() => {
      try { return decodePng(readFileSync(join(profile.shotsDir, name))); } catch { return null; }
    }, { timeout: 5000, what: `${name} complete` });
    assert.deepEqual({ width: image.width, height: image.height }, { width: second.width, height: second.height });
    assert.equal(profile.shots().length, before.length + 1, 'one shot');
    await waitForWindow(app.pid, OVERLAY_TITLE, { visible: false, timeout: 5000 });
    await waitFor(async () => showsPage(await mainColours()), { timeout: 10000, interval: 500, what: 'the main page after the shot' });
  });

  await t.test("the tray's quit ends the program", async () => {
    const menu = await openTrayMenu(app.pid, await waitForTrayIcon(app.pid));
    await pickMenuItem(menu, 1, 2);
    await waitFor(() => !app.alive(), { timeout: 10000, what: 'the program to quit' });
  });
});
