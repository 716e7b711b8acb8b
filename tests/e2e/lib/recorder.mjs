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
    const dir = mkdtempSync(join(tmpdir(), 'bv-recorder-'));
    built = join(dir, 'record_screen');
    await run('cc', ['-O2', '-o', built, source, '-lX11']);
  }
  return built;
}

// Starts recording `rect`; `stop()` answers the frames in order, each
// {width, height, data} in RGBA like grabScreen's.
export async function recordScreen(rect) {
  const dir = mkdtempSync(join(tmpdir(), 'bv-record-'));
  const proc = spawn(await recorderProgram(), [rect.x, rect.y, rect.width, rect.height, dir].map(String),
    { stdio: ['pipe', 'pipe', 'inherit'] });
  const ended = new Promise((resolve) => proc.once('exit', resolve));
  return {
    async stop() {
      proc.stdin.end('stop\n');
      const code = await ended;
      try {
        if (code !== 0) throw new Error(`the screen recorder ended with ${code}`);
        return readdirSync(dir).filter((f) => f.endsWith('.raw')).sort().map((f) => {
          const data = readFileSync(join(dir, f));
          // BGRX to RGBA.
          for (let i = 0; i < data.length; i += 4) {
            const b = data[i];
            data[i] = data[i + 2];
            data[i + 2] = b;
            data[i + 3] = 255;
          }
          return { width: rect.width, height: rect.height, data };
        });
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
    },
  };
}
