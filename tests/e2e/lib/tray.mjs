// The tray as trayer shows it: trayer embeds each icon's window (an XEmbed
// plug) into a socket inside its "panel" window. An icon is found by walking
// that subtree; it belongs to the process named by the plug's _NET_WM_PID.
import { run, windowPid, clickAt, windowInfo } from './x11.mjs';
import { waitFor } from './wait.mjs';

function parseTree(text) {
  const nodes = [];
  const stack = [];
  for (const line of text.split('\n')) {
    const m = line.match(/^(\s*)(0x[0-9a-f]+) (.*?)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)\s*$/);
    if (!m) continue;
    const depth = m[1].length;
    const node = {
      id: parseInt(m[2], 16),
      label: m[3],
      width: +m[4], height: +m[5],
      x: +m[8], y: +m[9],
      depth,
      children: [],
    };
    while (stack.length && stack[stack.length - 1].depth >= depth) stack.pop();
    if (stack.length) stack[stack.length - 1].children.push(node);
    else nodes.push(node);
    stack.push(node);
  }
  return nodes;
}

function* walk(nodes) {
  for (const n of nodes) {
    yield n;
    yield* walk(n.children);
  }
}

// Every icon in the tray: {id, pid, x, y, width, height} (absolute), in
// trayer's order.
export async function trayIcons() {
  const tree = parseTree(await run('xwininfo', ['-root', '-tree']));
  const icons = [];
  for (const node of walk(tree)) {
    if (!/^"panel": \("panel" "trayer"\)/.test(node.label)) continue;
    // panel > socket > plug
    for (const socket of node.children) {
      for (const plug of socket.children) {
        if (plug.width < 4 || plug.height < 4) continue;
        icons.push({ id: plug.id, pid: await windowPid(plug.id), x: plug.x, y: plug.y, width: plug.width, height: plug.height });
      }
    }
  }
  return icons;
}

export async function trayIconsOf(pid) {
  return (await trayIcons()).filter((i) => i.pid === pid);
}

export async function waitForTrayIcon(pid, { timeout = 20000 } = {}) {
  return waitFor(async () => {
    const icons = await trayIconsOf(pid);
    if (!icons.length) return null;
    const info = await windowInfo(icons[0].id);
    return info && info.viewable ? icons[0] : null;
  }, { timeout, what: `tray icon of process ${pid}` });
}

export async function clickTrayIcon(icon, button = 1) {
  await clickAt(icon.x + Math.floor(icon.width / 2), icon.y + Math.floor(icon.height / 2), button);
}
