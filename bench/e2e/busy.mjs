// A busy desktop: blocks of noise over the whole screen, so that each shot is
// a few hundred kilobytes, as a screenshot of real windows is, and no probed
// pixel can pass for an overlay's colour by chance.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { spawn } from 'node:child_process';
import { run, searchWindows, windowInfo } from '../../tests/e2e/lib/x11.mjs';
import { waitFor } from '../../tests/e2e/lib/wait.mjs';

// Shows it; answers the function that takes it away.
export async function showBusyDesktop(screen) {
  const dir = mkdtempSync(join(tmpdir(), 'bv-busy-'));
  const file = join(dir, 'busy.png');
  await run('convert', ['-size', '240x135', 'xc:', '-seed', '7', '+noise', 'Random',
    '-scale', `${screen.width}x${screen.height}!`, `PNG24:${file}`]);
  const before = new Set(await searchWindows({ className: 'Display' }));
  const proc = spawn('display', ['-borderwidth', '0', '-geometry', '+0+0', file], { stdio: 'ignore' });
  await waitFor(async () => {
    for (const id of await searchWindows({ className: 'Display', onlyVisible: true }))
      if (!before.has(id) && (await windowInfo(id))?.viewable) return true;
    return false;
  }, { timeout: 15000, what: 'the busy desktop' });
  return () => { proc.kill('SIGTERM'); rmSync(dir, { recursive: true, force: true }); };
}
