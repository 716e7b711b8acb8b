// The X desktop as the user meets it: keys and pointer through xdotool,
// windows through xwininfo, xprop and wmctrl, monitors through xrandr.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { waitFor } from './wait.mjs';

const execFileP = promisify(execFile);

// Runs a program and answers its standard output; throws on a non-zero exit.
export async function run(cmd, args = [], opts = {}) {
  try {
    const { stdout } = await execFileP(cmd, args, { maxBuffer: 64 << 20, ...opts });
    return stdout;
  } catch (err) {
    const detail = (err.stderr || '').toString().trim();
    throw new Error(`${cmd} ${args.join(' ')} failed (${err.code})${detail ? `: ${detail}` : ''}`);
  }
}

// Runs a program and answers {code, stdout, stderr} whatever its exit.
export async function tryRun(cmd, args = [], opts = {}) {
  try {
    const { stdout, stderr } = await execFileP(cmd, args, { maxBuffer: 64 << 20, ...opts });
    return { code: 0, stdout, stderr };
  } catch (err) {
    return { code: typeof err.code === 'number' ? err.code : -1, stdout: err.stdout || '', stderr: err.stderr || '' };
  }
}

const xdotool = (...args) => run('xdotool', args.map(String));

// Keys by their X names ("Print", "alt+Print", "Escape"). Each is a press and
// a release, in order.
export async function key(...names) {
  await xdotool('key', '--delay', '40', ...names);
}
export const keyDown = (name) => xdotool('keydown', name);
export const keyUp = (name) => xdotool('keyup', name);
export const typeText = (text) => xdotool('type', '--delay', '30', text);

// xdotool's own --sync can wait for seconds when a window maps under the
// pointer; poll the pointer instead.
export async function mouseMove(x, y) {
  const want = { x: Math.round(x), y: Math.round(y) };
  await xdotool('mousemove', want.x, want.y);
  await waitFor(async () => {
    const p = await pointer();
    return p.x === want.x && p.y === want.y;
  }, { timeout: 3000, interval: 10, what: `the pointer at ${want.x},${want.y}` });
}
export const mouseDown = (button = 1) => xdotool('mousedown', button);
export const mouseUp = (button = 1) => xdotool('mouseup', button);
export async function clickAt(x, y, button = 1) {
  await mouseMove(x, y);
  await xdotool('click', button);
}

// A drag by the pointer through a few intermediate points, so that the page
// sees moves between press and release.
export async function drag(from, to, { steps = 6 } = {}) {
  await mouseMove(from.x, from.y);
  await mouseDown(1);
  for (let i = 1; i <= steps; i++) {
    await mouseMove(from.x + ((to.x - from.x) * i) / steps, from.y + ((to.y - from.y) * i) / steps);
  }
  await mouseUp(1);
}

export async function pointer() {
  const out = await xdotool('getmouselocation', '--shell');
  const v = Object.fromEntries(out.trim().split('\n').map((l) => l.split('=')));
  return { x: Number(v.X), y: Number(v.Y) };
}

// Window ids (decimal numbers) matching every given criterion.
export async function searchWindows({ pid, name, className, onlyVisible = false } = {}) {
  // --all: every criterion must hold (xdotool's default is any of them).
  const args = ['search', '--all'];
  if (onlyVisible) args.push('--onlyvisible');
  if (pid !== undefined) args.push('--pid', String(pid));
  if (name !== undefined) args.push('--name', name);
  else if (className !== undefined) args.push('--class', className);
  else args.push('--name', '.*');
  const res = await tryRun('xdotool', args);
  return res.stdout.split('\n').filter(Boolean).map(Number);
}

// Geometry and state of a window by xwininfo: absolute client rectangle,
// map state and whether it shows (mapped, and not shaped to nothing).
export async function windowInfo(id) {
  const res = await tryRun('xwininfo', ['-id', String(id), '-shape']);
  if (res.code !== 0) return null;
  const num = (label) => Number((res.stdout.match(new RegExp(`${label}:\\s+(-?\\d+)`)) || [])[1]);
  const mapState = (res.stdout.match(/Map State:\s+(\w+)/) || [])[1];
  // A window mapped with an empty shape (the overlay painting unseen at
  // start) shows nothing: it counts as not viewable, as the user sees it.
  const noShape = /Window shape extents:\s+0x0\b/.test(res.stdout);
  return {
    x: num('Absolute upper-left X'),
    y: num('Absolute upper-left Y'),
    width: num('Width'),
    height: num('Height'),
    mapState,
    viewable: mapState === 'IsViewable' && !noShape,
  };
}

// One property of a window (or the root) as xprop prints its value.
export async function prop(id, name) {
  const args = id === 'root' ? ['-root', name] : ['-id', String(id), name];
  const res = await tryRun('xprop', args);
  if (res.code !== 0) return null;
  const m = res.stdout.match(/^[^=:]+(?:\([^)]*\))?\s*(?:=|:)\s*(.*)$/s);
  if (!m || /not found|no such atom/.test(res.stdout)) return null;
  return m[1].trim();
}

export async function numbersProp(id, name) {
  const v = await prop(id, name);
  if (v === null) return null;
  return v.split(',').map((s) => Number(s.trim().replace(/^window id # /, '')));
}

export async function windowPid(id) {
  const v = await numbersProp(id, '_NET_WM_PID');
  return v ? v[0] : null;
}

export async function netWmState(id) {
  const v = await prop(id, '_NET_WM_STATE');
  return v ? v.split(',').map((s) => s.trim()).filter(Boolean) : [];
}

// The outer rectangle of a window: its client rectangle grown by the frame
// extents that the window manager draws around it (none for frameless ones).
export async function outerRect(id) {
  const info = await windowInfo(id);
  if (!info) return null;
  const ext = (await numbersProp(id, '_NET_FRAME_EXTENTS')) || [0, 0, 0, 0];
  const [left, right, top, bottom] = ext;
  return {
    x: info.x - left,
    y: info.y - top,
    width: info.width + left + right,
    height: info.height + top + bottom,
    frame: { left, right, top, bottom },
  };
}

// The first desktop's work area of the root: {x, y, width, height}.
export async function workArea() {
  const v = await numbersProp('root', '_NET_WORKAREA');
  if (!v || v.length < 4) return null;
  return { x: v[0], y: v[1], width: v[2], height: v[3] };
}

// XRandR monitors, in the server's order.
export async function monitors() {
  const out = await run('xrandr', ['--listmonitors']);
  const list = [];
  for (const line of out.split('\n')) {
    const m = line.match(/^\s*\d+:\s+\S+\s+(\d+)\/\d+x(\d+)\/\d+\+(-?\d+)\+(-?\d+)/);
    if (m) list.push({ width: +m[1], height: +m[2], x: +m[3], y: +m[4] });
  }
  return list;
}

export async function screenSize() {
  const out = await run('xdpyinfo');
  const m = out.match(/dimensions:\s+(\d+)x(\d+) pixels/);
  return { width: +m[1], height: +m[2] };
}

export async function activeWindow() {
  const res = await tryRun('xdotool', ['getactivewindow']);
  return res.code === 0 ? Number(res.stdout.trim()) : null;
}

// The window that holds the keyboard focus (xdotool getwindowfocus answers
// the focused window itself, also when no manager marks it active).
export async function focusedWindow() {
  const res = await tryRun('xdotool', ['getwindowfocus', '-f']);
  return res.code === 0 ? Number(res.stdout.trim()) : null;
}

// A close request as a window manager's close button makes it:
// _NET_CLOSE_WINDOW, which openbox turns into WM_DELETE_WINDOW.
export const requestClose = (id) => run('wmctrl', ['-i', '-c', `0x${id.toString(16)}`]);
export const activateWindow = (id) => xdotool('windowactivate', '--sync', id);

// The program's windows with its _NET_WM_PID, but for the tray icon.
export async function programWindows(pid, { onlyVisible = false } = {}) {
  const ids = await searchWindows({ pid, onlyVisible });
  const list = [];
  for (const id of ids) {
    const name = await prop(id, '_NET_WM_NAME');
    if ((await prop(id, '_XEMBED_INFO')) !== null) continue; // the tray icon's plug
    const info = await windowInfo(id);
    if (!info) continue;
    list.push({ id, name: name ? JSON.parse(name) : null, ...info });
  }
  return list;
}

const regexQuote = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// The program's top-level window with the given title (the viewable one
// first when there are several).
export async function windowByTitle(pid, title) {
  const ids = await searchWindows({ pid, name: `^${regexQuote(title)}$` });
  let found = null;
  for (const id of ids) {
    const name = await prop(id, '_NET_WM_NAME');
    if (!name || JSON.parse(name) !== title) continue;
    // The tray icon's plug carries the same title; it is no top-level window.
    if ((await prop(id, '_XEMBED_INFO')) !== null) continue;
    const info = await windowInfo(id);
    if (!info) continue;
    const w = { id, name: title, ...info };
    if (w.viewable) return w;
    found = found || w;
  }
  return found;
}

export async function waitForWindow(pid, title, { visible = true, timeout = 15000 } = {}) {
  return waitFor(async () => {
    const w = await windowByTitle(pid, title);
    if (!w) return visible ? null : { id: null, viewable: false };
    return w.viewable === visible ? w : null;
  }, { timeout, what: `window "${title}" of ${pid} ${visible ? 'shown' : 'hidden'}` });
}
