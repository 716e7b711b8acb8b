// Every distinct frame the screen shows in a rectangle while something
// happens, read by a small X client built here with the system's compiler
// (XGetImage in a loop; the X11 headers come with the build's packages), so
// that a frame shown for a moment is not missed between two slow reads.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { run } from './x11.mjs';

const source = join(dirname(fileURLToPath(import.meta.url)), 'record_screen.c');
let built = null;
async function recorderProgram() {
  if (!built) {
    // Under the run's own folder, which the run removes at its end.
    const dir = mkdtempSync(join(process.env.BV_E2E_TMP || tmpdir(), 'bv-recorder-'));
    built = join(dir, 'record_screen');
    await run('cc', ['-O2', '-o', built, source, '-lXext', '-lX11']);
  }
  return built;
}

// Starts recording `rect` and answers once the recorder holds its first
// frame, so that whatever the caller does next is recorded after the screen
// as it was. `stop()` answers the frames in order, each {width, height, data}
// in RGBA like grabScreen's. `stopKept()` leaves them on disk instead (a long
// recording of a large rectangle does not fit in memory at once) and answers
// {count, frame(n), discard()}. Both refuse a recording without a frame.
export async function recordScreen(rect, { timeout = 10000 } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'bv-record-'));
  const proc = spawn(await recorderProgram(), [rect.x, rect.y, rect.width, rect.height, dir].map(String),
    { stdio: ['pipe', 'pipe', 'inherit'] });
  const ended = new Promise((resolve) => proc.once('exit', resolve));
  let out = '';
  const first = new Promise((resolve, reject) => {
    proc.stdout.on('data', (chunk) => {
      out += chunk;
      if (/^first$/m.test(out)) resolve();
    });
    ended.then((code) => reject(new Error(`the screen recorder ended with ${code} before its first frame`)));
  });
  let timer;
  try {
    await Promise.race([first, new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`the screen recorder caught no frame within ${timeout} ms`)), timeout);
    })]);
  } catch (err) {
    proc.stdin.end();
    await ended;
    rmSync(dir, { recursive: true, force: true });
    throw err;
  } finally {
    clearTimeout(timer);
  }

  const discard = () => rmSync(dir, { recursive: true, force: true });
  async function stopKept() {
    proc.stdin.end('stop\n');
    const code = await ended;
    const files = readdirSync(dir).filter((f) => f.endsWith('.raw')).sort();
    if (code !== 0 || files.length === 0) {
      discard();
      throw new Error(code !== 0 ? `the screen recorder ended with ${code}` : 'the screen recorder caught no frame');
    }
    return {
      count: files.length,
      frame(n) {
        const data = readFileSync(join(dir, files[n]));
        // BGRX to RGBA.
        for (let i = 0; i < data.length; i += 4) {
          const b = data[i];
          data[i] = data[i + 2];
          data[i + 2] = b;
          data[i + 3] = 255;
        }
        return { width: rect.width, height: rect.height, data };
      },
      discard,
    };
  }
  return {
    stopKept,
    async stop() {
      const kept = await stopKept();
      try {
        return Array.from({ length: kept.count }, (_, n) => kept.frame(n));
      } finally {
        kept.discard();
      }
    },
  };
}
