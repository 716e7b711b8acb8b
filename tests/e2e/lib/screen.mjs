// Known content on screen: an image the size of the whole screen in which
// every pixel tells its own position (and a seed), shown by ImageMagick's
// `display` as an override-redirect backdrop at the origin, so no window
// manager frame shifts it. The same function tells what any saved pixel must
// be.
import { spawn } from 'node:child_process';
import { mkdtempSync, renameSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { writePng, readPng } from './png.mjs';
import { run, searchWindows, windowInfo } from './x11.mjs';
import { waitFor } from './wait.mjs';

// The colour of the pattern at (x, y): unique for every pixel of a screen up
// to 4096 x 4096, different for another seed.
export function patternPixel(x, y, seed = 0) {
  const r = (x & 255) ^ (seed * 37 & 255);
  const g = (y & 255) ^ (seed * 91 & 255);
  const b = ((((x >> 8) & 15) << 4) | ((y >> 8) & 15)) ^ (seed * 53 & 255);
  return [r, g, b, 255];
}

export function patternImage(width, height, seed = 0) {
  const data = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const [r, g, b] = patternPixel(x, y, seed);
      const i = (y * width + x) * 4;
      data[i] = r; data[i + 1] = g; data[i + 2] = b; data[i + 3] = 255;
    }
  }
  return { width, height, data };
}

// What a capture of `rect` (physical desktop pixels) must hold: the pattern
// where a monitor lies, fully transparent elsewhere.
export function expectedCapture(rect, monitors, seed = 0) {
  const { x: rx, y: ry, width, height } = rect;
  const data = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const px = rx + x, py = ry + y;
      const inside = monitors.some((m) => px >= m.x && px < m.x + m.width && py >= m.y && py < m.y + m.height);
      if (!inside) continue;
      const [r, g, b] = patternPixel(px, py, seed);
      const i = (y * width + x) * 4;
      data[i] = r; data[i + 1] = g; data[i + 2] = b; data[i + 3] = 255;
    }
  }
  return { width, height, data };
}

// Compares two images; a pixel whose alpha is 0 in both counts as equal
// whatever its colour. Answers {equal, differing, first} where first names
// the first differing pixel.
export function compareImages(actual, expected) {
  if (actual.width !== expected.width || actual.height !== expected.height) {
    return { equal: false, differing: -1, first: `size ${actual.width}x${actual.height}, expected ${expected.width}x${expected.height}` };
  }
  let differing = 0;
  let first = null;
  const a = actual.data, e = expected.data;
  for (let i = 0; i < a.length; i += 4) {
    if (a[i + 3] === 0 && e[i + 3] === 0) continue;
    if (a[i] !== e[i] || a[i + 1] !== e[i + 1] || a[i + 2] !== e[i + 2] || a[i + 3] !== e[i + 3]) {
      differing++;
      if (!first) {
        const p = i / 4;
        first = `(${p % actual.width}, ${Math.floor(p / actual.width)}): got ${[...a.subarray(i, i + 4)]}, expected ${[...e.subarray(i, i + 4)]}`;
      }
    }
  }
  return { equal: differing === 0, differing, first };
}

// Shows the pattern over the whole screen until `hide()`.
export async function showPattern(screen, seed = 0) {
  const dir = mkdtempSync(join(tmpdir(), 'bv-pattern-'));
  const file = join(dir, `pattern-${seed}.png`);
  writePng(file, patternImage(screen.width, screen.height, seed));
  const before = new Set(await searchWindows({ className: 'Display' }));
  const proc = spawn('display', ['-borderwidth', '0', '-title', 'bv-pattern',
    '-geometry', '+0+0', file], { stdio: 'ignore' });
  const stop = async () => {
    if (proc.exitCode === null && proc.signalCode === null) {
      const exited = new Promise((resolve) => proc.once('exit', resolve));
      proc.kill('SIGTERM');
      await exited;
    }
  };
  let win;
  try {
    // ImageMagick reads and maps a screen-sized image slowly on a busy machine.
    win = await waitFor(async () => {
      for (const id of await searchWindows({ className: 'Display', onlyVisible: true })) {
        if (before.has(id)) continue;
        const info = await windowInfo(id);
        if (info && info.viewable && info.width === screen.width && info.height === screen.height) return id;
      }
      return null;
    }, { timeout: 30000, what: 'the pattern on screen' });
    // The backdrop is drawn once it is mapped; wait until the screen shows it.
    await waitFor(async () => {
      const shot = await grabScreen({ x: 0, y: 0, width: 4, height: 4 });
      const [r, g, b] = patternPixel(3, 3, seed);
      const i = (3 * 4 + 3) * 4;
      return shot.data[i] === r && shot.data[i + 1] === g && shot.data[i + 2] === b;
    }, { timeout: 10000, what: 'the pattern drawn' });
  } catch (err) {
    // A viewer left running would keep the test file's process alive.
    await stop();
    rmSync(dir, { recursive: true, force: true });
    throw err;
  }
  let running = true;
  proc.once('exit', () => { running = false; });
  return {
    window: win,
    // The viewer quits on a key such as Escape: a key meant for another
    // window that reached it ends it.
    get running() { return running; },
    async hide() {
      await stop();
      // The X server has taken the backdrop off the screen.
      await waitFor(async () => !(await windowInfo(win))?.viewable, { timeout: 5000, what: 'the pattern gone' });
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// What the screen shows in `rect` now, read back with ImageMagick's `import`;
// with `window`, what that window holds in `rect` (its own pixels, as it drew
// them, whatever covers it).
export async function grabScreen(rect, window = 'root') {
  const dir = mkdtempSync(join(tmpdir(), 'bv-grab-'));
  try {
    const file = join(dir, 'grab.png');
    await run('import', ['-silent', '-window', String(window), '-crop',
      `${rect.width}x${rect.height}+${rect.x}+${rect.y}`, '+repage', `PNG32:${file}`]);
    return readPng(file);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// A window of the test's own filled with one colour ([r, g, b]), shown by
// ImageMagick's `display`, which reads its file again each second when it
// changed: `paint(colour)` repaints it within about a second. `rect` is its
// client area on the screen.
export async function showSolidWindow({ x, y, width, height }, colour) {
  const dir = mkdtempSync(join(tmpdir(), 'bv-solid-'));
  const file = join(dir, 'solid.png');
  const write = (c) => {
    const data = Buffer.alloc(width * height * 4);
    for (let i = 0; i < data.length; i += 4) data.set([...c, 255], i);
    // Renamed into place, so the viewer never reads half a file.
    writePng(`${file}.tmp.png`, { width, height, data });
    renameSync(`${file}.tmp.png`, file);
  };
  write(colour);
  const title = `bv-solid-${process.pid}-${Math.random().toString(36).slice(2)}`;
  const proc = spawn('display', ['-update', '1', '-borderwidth', '0', '-title', title, file], { stdio: 'ignore' });
  const stop = async () => {
    if (proc.exitCode === null && proc.signalCode === null) {
      const exited = new Promise((resolve) => proc.once('exit', resolve));
      proc.kill('SIGTERM');
      await exited;
    }
    rmSync(dir, { recursive: true, force: true });
  };
  try {
    const win = await waitFor(async () => (await searchWindows({ name: `^${title}$`, onlyVisible: true }))[0],
      { timeout: 30000, what: `the window ${title}` });
    await run('xdotool', ['windowmove', '--sync', String(win), String(x), String(y)]);
    const rect = await waitFor(async () => {
      const info = await windowInfo(win);
      return info && info.x === x && info.y === y ? { x, y, width: info.width, height: info.height } : null;
    }, { timeout: 10000, what: `the window ${title} at ${x},${y}` });
    return {
      window: win,
      rect,
      paint: write,
      hide: stop,
    };
  } catch (err) {
    await stop();
    throw err;
  }
}
