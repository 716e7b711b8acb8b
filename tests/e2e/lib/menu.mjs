// The tray icon's menu: a right click opens it as a popup window of the
// program; its items are picked by their position, top to bottom.
import { programWindows, clickAt, key } from './x11.mjs';
import { clickTrayIcon } from './tray.mjs';
import { waitFor } from './wait.mjs';

export async function openTrayMenu(pid, icon) {
  const before = new Set((await programWindows(pid, { onlyVisible: true })).map((w) => w.id));
  await clickTrayIcon(icon, 3);
  return waitFor(async () => {
    const shown = (await programWindows(pid, { onlyVisible: true }))
      .filter((w) => !before.has(w.id) && w.viewable && w.width > 20 && w.height > 20 && w.width < 800);
    return shown[0] || null;
  }, { timeout: 10000, what: 'the tray menu' });
}

// Clicks item `index` of `count` equally high items of an open menu.
export async function pickMenuItem(menu, index, count) {
  const y = menu.y + Math.floor((menu.height * (2 * index + 1)) / (2 * count));
  await clickAt(menu.x + Math.floor(menu.width / 2), y);
}

export async function closeMenu() {
  await key('Escape');
}
