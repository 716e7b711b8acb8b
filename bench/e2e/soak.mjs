// A long session on the current virtual desktop: memory of every process at
// start and after 10, 20 and 100 captures (BV_SOAK_CAPTURES) beside WebKit's
// floor, the web process's every 10 captures, whether its PSS and its
// anonymous memory after 100 captures stay within 10% of after 20, and the
// processor every process uses while the main window fades. Memory is read
// twice after a capture: 1 s after it, while the page still works on the new
// shot and garbage may wait for the collector, and at rest, once the idle
// hide has taken the main window away as it does while the user works on,
// and WebKit has dropped the hidden overlay's picture.
// The web process's memory saws up and down by 20 MiB or more as its
// collector and allocator give back, so besides the 20 -> 100 comparison the
// trend over every reading at rest from the 20th is printed. With
// BV_SOAK_PREMADE=n the gallery holds n shots from the start: what the
// gallery holds against what each capture leaves.
// Nothing is asserted. Usage (inside bench/e2e/run.sh): node soak.mjs
import { copyFileSync, mkdirSync, readFileSync, readdirSync, utimesSync } from 'node:fs';
import { join } from 'node:path';
import { spawn } from 'node:child_process';
import { acceptedProfile, launch, MAIN_TITLE, OVERLAY_TITLE } from '../../tests/e2e/lib/program.mjs';
import { waitForTrayIcon } from '../../tests/e2e/lib/tray.mjs';
import { key, prop, run, screenSize, windowByTitle } from '../../tests/e2e/lib/x11.mjs';
import { waitFor, sleep } from '../../tests/e2e/lib/wait.mjs';
import { showBusyDesktop } from './busy.mjs';
import { record } from './results.mjs';
import { cpuTicks, descendants, memoryTable, mib, printMemory, processName, pssByKind, pssOf, restAfterHide } from './procs.mjs';

const scale = Number(process.env.GDK_SCALE || 1);
// The test profile drops the caller's GDK_SCALE and takes this one, for the
// program and the floor alike.
if (scale > 1) process.env.BV_E2E_SCALE = String(scale);
// Fewer for a quick look; the figures compare the last count with 20.
const captures = Math.max(30, Number(process.env.BV_SOAK_CAPTURES || 100));
const premade = Number(process.env.BV_SOAK_PREMADE || 0);

// `count` busy pictures in the shots folder, older than any capture.
async function premadeShots(profile, screen, count) {
  mkdirSync(profile.shotsDir, { recursive: true });
  const first = join(profile.shotsDir, 'premade-000.png');
  await run('convert', ['-size', '240x135', 'xc:', '-seed', '9', '+noise', 'Random',
    '-scale', `${screen.width}x${screen.height}!`, `PNG24:${first}`]);
  const dayAgo = Date.now() / 1000 - 86400;
  for (let i = 0; i < count; i++) {
    const file = join(profile.shotsDir, `premade-${String(i).padStart(3, '0')}.png`);
    if (i > 0) copyFileSync(first, file);
    utimesSync(file, dayAgo + i, dayAgo + i);
  }
}

const mean = (v) => v.reduce((a, x) => a + x, 0) / v.length;

// Least-squares slope of `ys` over `xs`.
function slope(xs, ys) {
  const mx = mean(xs);
  const my = mean(ys);
  return xs.reduce((a, x, i) => a + (x - mx) * (ys[i] - my), 0) / xs.reduce((a, x) => a + (x - mx) ** 2, 0);
}

const anonOf = (rows) => rows.reduce((a, r) => a + r.anon, 0);
const webProcess = (rows) => rows.filter((r) => (r.name || '').startsWith('WebKitWebProces'));

// One capture as the user makes it: Print, then a click that takes the monitor.
async function capture(app, profile, screen, n) {
  const before = profile.shots().length;
  await waitFor(async () => {
    if (!(await windowByTitle(app.pid, OVERLAY_TITLE))?.viewable) await key('Print');
    return waitFor(async () => (await windowByTitle(app.pid, OVERLAY_TITLE))?.viewable,
      { timeout: 1500, what: 'overlay' }).catch(() => false);
  }, { timeout: 30000, what: `the overlay for capture ${n}` });
  // A click the page was not ready for is made again while the overlay stands.
  await waitFor(async () => {
    await sleep(300);
    if ((await windowByTitle(app.pid, OVERLAY_TITLE))?.viewable)
      await run('xdotool', ['mousemove', String(Math.floor(screen.width / 2)), String(Math.floor(screen.height / 2)), 'click', '1']);
    return waitFor(() => profile.shots().length > before, { timeout: 4000, what: `capture ${n}` }).catch(() => false);
  }, { timeout: 30000, what: `capture ${n}` });
}

// The window manager's frame carries the client's opacity; either has it while the window fades.
async function fading(app) {
  const win = await windowByTitle(app.pid, MAIN_TITLE);
  if (!win?.viewable) return false;
  const value = await prop(win.id, '_NET_WM_WINDOW_OPACITY').catch(() => null);
  return Boolean(value);
}

// Processor use of the program's processes, the X server and the
// compositing manager, from the fade's start for the 3 s it lasts.
async function fadeLoad(app) {
  if (!(await waitFor(() => fading(app), { timeout: 10000, interval: 100, what: 'the fade' }).catch(() => false)))
    return 'no fade seen';
  const watched = descendants(app.pid).map((pid) => ({ pid, name: processName(pid) }));
  if (process.env.BV_BENCH_XSERVER_PID) watched.push({ pid: Number(process.env.BV_BENCH_XSERVER_PID), name: 'X server' });
  for (const e of readdirSync('/proc')) {
    if (/^\d+$/.test(e) && processName(Number(e)) === 'xcompmgr') {
      const env = (() => { try { return readFileSync(`/proc/${e}/environ`, 'utf8'); } catch { return ''; } })();
      if (env.split('\0').includes(`DISPLAY=${process.env.DISPLAY}`)) watched.push({ pid: Number(e), name: 'xcompmgr' });
    }
  }
  const before = watched.map((w) => cpuTicks(w.pid));
  const seconds = 2.8;
  await sleep(seconds * 1000);
  let total = 0;
  const parts = watched.map((w, i) => {
    const after = cpuTicks(w.pid);
    if (after === null || before[i] === null) return null;
    const percent = (after - before[i]) / seconds;
    total += percent;
    return `${w.name} ${percent.toFixed(0)}%`;
  }).filter(Boolean);
  return `total ${total.toFixed(0)}%: ${parts.join(', ')}`;
}

async function floorMemory(profile) {
  const bare = spawn(join(process.env.BV_BENCH_TOOLS, 'bare_webkit'), [], { stdio: 'ignore', env: profile.env });
  // Its page painted by its own web process, however slow a loaded machine starts it.
  await waitFor(() => descendants(bare.pid).some((p) => processName(p).startsWith('WebKitWebProces')),
    { timeout: 30000, what: 'the bare program\'s web process' });
  await sleep(3000);
  const floor = memoryTable(bare.pid);
  for (const p of descendants(bare.pid).reverse()) { try { process.kill(p, 'SIGTERM'); } catch { /* gone */ } }
  return floor;
}

const screen = await screenSize();
const where = `${screen.width}x${screen.height}${scale > 1 ? ` at GDK_SCALE=${scale}` : ''}`;
const profile = await acceptedProfile();
const hideDesktop = await showBusyDesktop(screen);
if (premade > 0) await premadeShots(profile, screen, premade);
const floor = await floorMemory(profile);
const app = launch(profile, ['--autostart']);
try {
  await waitForTrayIcon(app.pid);
  await sleep(3000);
  const columns = [{ label: 'program 3 s after start', rows: memoryTable(app.pid) }];
  const trend = [];
  let soonAfter20 = [];
  let soonAfterLast = [];
  let fade = '';
  const atRest = [];
  const kinds = [];
  for (let n = 1; n <= captures; n++) {
    await capture(app, profile, screen, n);
    if (n === 1) fade = await fadeLoad(app);
    if (n % 10 === 0) {
      await sleep(1000);
      const soon = memoryTable(app.pid);
      await waitFor(async () => !(await windowByTitle(app.pid, MAIN_TITLE))?.viewable,
        { timeout: 30000, what: 'the idle hide' }).catch(() => {});
      await sleep(restAfterHide);
      const rows = memoryTable(app.pid);
      const figures = (r) => {
        const web = webProcess(r);
        return `${mib(pssOf(web))} / ${mib(anonOf(web))} in ${web.reduce((a, x) => a + x.anonMaps, 0)}`;
      };
      trend.push(`${n}: ${figures(soon)}, at rest ${figures(rows)}`);
      if (n >= 20) atRest.push({ n, rows: webProcess(rows) });
      if (n === 20 || n === captures) {
        kinds.push(`after ${n}: ${pssByKind(webProcess(rows)[0]?.pid)}`);
      }
      if (n === 20) soonAfter20 = soon;
      if (n === captures) soonAfterLast = soon;
      if (n === 10 || n === 20 || n === captures) columns.push({ label: `program after ${n} captures, at rest`, rows });
    }
  }
  columns.push({ label: 'bare WebKitGTK program (floor)', rows: floor });
  console.log(`processor use while the main window fades, ${where} (one core = 100%): ${fade}`);
  printMemory(`soak memory at ${where}`, columns);
  const ratio = (rows) => (pssOf(rows) / pssOf(floor)).toFixed(2);
  console.log(`  program / floor (PSS): ${columns.slice(0, -1).map((c) => `${ratio(c.rows)} ${c.label.replace('program ', '')}`).join(', ')}`);
  const perProcess = (rows) => rows.map((r) => `${r.name} ${mib(r.pss)}`).join(' + ');
  for (const c of columns) record({ screen: where, kind: 'line', text: `soak memory (PSS), ${c.label}: ${mib(pssOf(c.rows))} (${perProcess(c.rows)})` });
  console.log(`  web process PSS / anonymous memory in so many mappings, every 10 captures, 1 s after the capture and at rest: ${trend.join('; ')}`);
  console.log(`  web process PSS by kind, at rest: ${kinds.join('; ')}`);
  record({ screen: where, kind: 'line', text: `soak: web process PSS at rest, every 10 captures from the 20th: `
    + atRest.map((r) => `${r.n}: ${(pssOf(r.rows) / 1024).toFixed(0)}`).join(', ') + ' MiB' });
  const third = Math.max(1, Math.floor(atRest.length / 3));
  for (const [what, measure] of [['PSS', pssOf], ['anonymous memory', anonOf]]) {
    const values = atRest.map((r) => measure(r.rows));
    const early = mean(values.slice(0, third));
    const late = mean(values.slice(-third));
    console.log(`  web process ${what} at rest from 20 to ${captures} captures${premade ? ` (${premade} shots held from the start)` : ''}: `
      + `${mib(slope(atRest.map((r) => r.n), values))} a capture; mean of the first ${third} readings ${mib(early)}, `
      + `of the last ${third} ${mib(late)}: ${(((late - early) / early) * 100).toFixed(1)}%`);
  }
  // PSS shares libraries with whatever else runs; anonymous memory is the process's own.
  for (const [when, at20, atLast] of [['at rest', columns[2].rows, columns[3].rows], ['1 s after the capture', soonAfter20, soonAfterLast]]) {
    for (const [what, measure] of [['PSS', pssOf], ['anonymous memory', anonOf]]) {
      const web20 = measure(webProcess(at20));
      const webLast = measure(webProcess(atLast));
      const growth = (webLast - web20) / web20;
      console.log(`  web process ${what} ${when}, after ${captures} captures ${mib(webLast)}, after 20 ${mib(web20)}: `
        + `${(growth * 100).toFixed(1)}% (${Math.abs(growth) <= 0.1 ? 'within' : 'NOT within'} 10%)`);
      if (when === 'at rest' && what === 'PSS') {
        record({ screen: where, kind: 'line', text: `soak: web process PSS at rest after ${captures} captures ${mib(webLast)}, `
          + `after 20 ${mib(web20)}: ${(growth * 100).toFixed(1)}%` });
      }
    }
  }
} finally {
  await app.stop().catch((err) => console.log(`soak: ${err.message}`));
  hideDesktop();
  profile.cleanup();
}
