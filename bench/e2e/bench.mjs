// Figures of the real program on the current virtual desktop; nothing is
// asserted. Usage (inside bench/e2e/run.sh): node bench.mjs start|capture|gallery
import { statSync, readFileSync, readdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { spawn } from 'node:child_process';
import { makeProfile, launch, launchDriven, acceptedProfile, MAIN_TITLE, OVERLAY_TITLE } from '../../tests/e2e/lib/program.mjs';
import { trayIconsOf, waitForTrayIcon } from '../../tests/e2e/lib/tray.mjs';
import { key, run, screenSize, monitors, windowByTitle, tryRun } from '../../tests/e2e/lib/x11.mjs';
import { showPattern } from '../../tests/e2e/lib/screen.mjs';
import { waitFor, sleep } from '../../tests/e2e/lib/wait.mjs';
import { cpuTicks, descendants, memoryTable, mib, printMemory, pssOf, restAfterHide, sharedSegmentsRss } from './procs.mjs';
import { showBusyDesktop } from './busy.mjs';
import { PEERS, measurePeer, peerVersion, probePrint, ourHelpPixel, pointerPlace } from './print_probe.mjs';
import { record, printTable } from './results.mjs';

// The test profile drops GDK_SCALE unless BV_E2E_SCALE names it: the HiDPI
// pass must run the program at the scale it names.
if (process.env.GDK_SCALE && !process.env.BV_E2E_SCALE) process.env.BV_E2E_SCALE = process.env.GDK_SCALE;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (v) => `${v.toFixed(1)} ms`;
function report(name, values, unit = ms) {
  console.log(`${name}: median ${unit(median(values))} (runs: ${values.map((v) => unit(v)).join(', ')})`);
}

function memoryOf(pid) {
  let rss = 0, pss = 0;
  const names = [];
  for (const p of descendants(pid)) {
    try {
      const status = readFileSync(`/proc/${p}/status`, 'utf8');
      rss += Number((status.match(/VmRSS:\s+(\d+)/) || [0, 0])[1]);
      names.push((status.match(/Name:\s+(\S+)/) || [])[1]);
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8');
      pss += Number((rollup.match(/Pss:\s+(\d+)/) || [0, 0])[1]);
    } catch { /* gone */ }
  }
  return { rss, pss, names };
}

// The desktop's X server, when the bench started it.
function xServerMemory() {
  const pid = Number(process.env.BV_BENCH_XSERVER_PID || 0);
  const row = pid ? memoryTable(pid).find((r) => r.pid === pid) : null;
  return row ? { ...row, shared: sharedSegmentsRss(pid) } : null;
}

async function escapeOverlay(app) {
  // Escape reaches the page only once it is ready for it; press again
  // until the overlay goes.
  for (let tries = 0; tries < 8; tries++) {
    await key('Escape');
    const hidden = await waitFor(async () => !(await windowByTitle(app.pid, OVERLAY_TITLE))?.viewable,
      { timeout: 2000, what: 'overlay hidden' }).catch(() => false);
    if (hidden) return;
    await sleep(300);
  }
  throw new Error('the overlay did not go on Escape');
}

// The load an open overlay puts on the machine while the user only looks:
// its page animates the help box, and each frame goes through the program,
// its web process and the X server.
async function overlayIdleLoad(app, screen) {
  await key('Print');
  await waitFor(async () => (await windowByTitle(app.pid, OVERLAY_TITLE))?.viewable, { timeout: 5000, what: 'overlay' });
  await sleep(1000);
  const nameOf = (pid) => {
    try { return readFileSync(`/proc/${pid}/comm`, 'utf8').trim(); } catch { return String(pid); }
  };
  const watched = descendants(app.pid).map((pid) => ({ pid, name: nameOf(pid) }));
  if (process.env.BV_BENCH_XSERVER_PID) watched.push({ pid: Number(process.env.BV_BENCH_XSERVER_PID), name: 'X server' });
  const before = watched.map((w) => cpuTicks(w.pid));
  const seconds = 5;
  await sleep(seconds * 1000);
  const parts = watched.map((w, i) => {
    const after = cpuTicks(w.pid);
    return after === null || before[i] === null ? null : `${w.name} ${((after - before[i]) / seconds).toFixed(0)}%`;
  }).filter(Boolean);
  const total = watched.reduce((sum, w, i) => {
    const after = cpuTicks(w.pid);
    return after === null || before[i] === null ? sum : sum + (after - before[i]) / seconds;
  }, 0);
  console.log(`processor use while the overlay stands open ${seconds} s, ${sizeName(screen)} (one core = 100%): `
    + `total ${total.toFixed(0)}%: ${parts.join(', ')}`);
  record({ screen: sizeName(screen), kind: 'line', text: `processor while the overlay stands open: ${total.toFixed(0)}% of a core` });
  await escapeOverlay(app);
}

const sizeName = (screen) => `${screen.width}x${screen.height}${process.env.GDK_SCALE ? ` at GDK_SCALE=${process.env.GDK_SCALE}` : ''}`;

// How far the drag frame trails XTest pointer motion, read from the screen:
// 20 moves of 24 pixels, each waited for before the next.
async function dragLag(app, screen) {
  await key('Print');
  await waitFor(async () => (await windowByTitle(app.pid, OVERLAY_TITLE))?.viewable, { timeout: 5000, what: 'overlay' });
  await sleep(1000);
  const probe = join(process.env.BV_BENCH_TOOLS, 'drag_probe');
  const out = await run(probe, [String(Math.floor(screen.width / 8)), String(Math.floor(screen.height / 8)), '20', '24'])
    .catch((error) => `failed: ${error.message}`);
  if (out.startsWith('failed')) {
    console.log(`drag frame behind the pointer, ${sizeName(screen)}: not measured (${out})`);
    await key('Escape');
    await run('xdotool', ['mouseup', '1']);
    return escapeOverlay(app);
  }
  const lags = out.trim().split('\n').filter((l) => l !== 'timeout').map(Number);
  const missed = out.trim().split('\n').length - lags.length;
  const mean = lags.reduce((a, v) => a + v, 0) / Math.max(1, lags.length);
  console.log(`drag frame behind the pointer, ${sizeName(screen)}: mean ${ms(mean)}, max ${ms(Math.max(...lags))}`
    + `${missed ? `, ${missed} moves not shown within 2 s` : ''}`);
  record({ screen: sizeName(screen), kind: 'line', text: `drag frame behind the pointer: mean ${ms(mean)}, max ${ms(Math.max(...lags))}` });
  await key('Escape');   // abandons the drag; the release is no click then
  await run('xdotool', ['mouseup', '1']);
  await escapeOverlay(app);
}

// What the user waits and what the program holds: Print to the dimmed
// frozen screen and Print to the help box on screen (the first press after
// start, then the median of later ones), and memory beside WebKit's own
// floor, 3 s after start, 1 s after ten captures and at rest after them.
// Answers the Print figures.
const laterPresses = 7;
const shown = (v) => (v === null || v === undefined || v === Infinity ? 'not seen' : ms(v));

// A first press is one figure a start: a single one moves by a third from
// run to run, so each program is started this many times and the median
// of its first presses is its figure.
const firstPressStarts = 3;

// Each figure of `runs` (one press each), the median of those seen.
function medianPress(runs) {
  const out = {};
  for (const key of new Set(runs.flatMap((r) => Object.keys(r)))) {
    const seen = runs.map((r) => r[key]).filter((v) => typeof v === 'number' && Number.isFinite(v));
    out[key] = seen.length ? median(seen) : null;
  }
  return out;
}

// The first press of a fresh start of ours, and nothing else.
async function ourFirstPress(screen, profile) {
  const app = launch(profile, ['--autostart']);
  try {
    await waitForTrayIcon(app.pid);
    await sleep(3000);
    const [px, py] = pointerPlace(screen);
    await run('xdotool', ['mousemove', String(px), String(py)]);
    const r = await probePrint(screen, ourHelpPixel(screen, Number(process.env.GDK_SCALE || 1)), 'ours');
    await escapeOverlay(app);
    return r;
  } finally {
    await app.stop();
  }
}

// The first press of every start, and the median of them as the figure.
function withFirstPresses(measured, extraFirsts) {
  const firsts = [measured.first, ...extraFirsts];
  return { ...measured, first: medianPress(firsts), firsts };
}

const firstsText = (firsts, key) => firsts.map((r) => shown(r[key])).join(', ');

// Ours beside the peers, Print for Print, on the busy desktop.
async function benchPrints(screen, profile) {
  const hideDesktop = await showBusyDesktop(screen);
  try {
    const measuredOurs = await benchPaintAndMemory(screen, profile);
    const extra = [];
    for (let i = 1; i < firstPressStarts; i++) extra.push(await ourFirstPress(screen, profile));
    const ours = withFirstPresses(measuredOurs, extra);
    for (const key of ['dimmed', 'help']) {
      console.log(`Print to the ${key === 'dimmed' ? 'dimmed frozen screen' : 'help box'}, first press of `
        + `${firstPressStarts} starts: median ${shown(ours.first[key])} (runs: ${firstsText(ours.firsts, key)}); `
        + `later presses median ${shown(medianPress(ours.later)[key])}`);
    }
    const rows = [{ name: 'ours', ...ours }];
    const scale = Number(process.env.GDK_SCALE || 1);
    for (const peer of PEERS) {
      const version = peerVersion(peer);
      const name = `${peer.name}${version ? ` ${version}` : ''}`;
      const fail = (error) => { console.log(`${peer.name}: not measured (${error.message})`); return null; };
      let measured = await measurePeer(peer, screen, scale, 1 + peerLaterPresses).catch(fail);
      if (measured) {
        const extra = [];
        for (let i = 1; i < firstPressStarts; i++) {
          const again = await measurePeer(peer, screen, scale, 1).catch(fail);
          if (again) extra.push(again.first);
        }
        measured = withFirstPresses(measured, extra);
        console.log(`${name}, first press of ${measured.firsts.length} starts: ${firstsText(measured.firsts, 'changed')}`);
      }
      rows.push({ name, ...(measured ?? {}) });
    }
    printTable(sizeName(screen), rows);
    record({ screen: sizeName(screen), kind: 'print', rows });
  } finally {
    hideDesktop();
  }
}

const peerLaterPresses = 5;

async function benchPaintAndMemory(screen, profile) {
  const app = launch(profile, ['--autostart']);
  await waitForTrayIcon(app.pid);
  await sleep(3000);
  const atStart = memoryTable(app.pid);
  const xAtStart = xServerMemory();
  const [px, py] = pointerPlace(screen);
  await run('xdotool', ['mousemove', String(px), String(py)]);
  const helpAt = ourHelpPixel(screen, Number(process.env.GDK_SCALE || 1));
  const runs = [];
  for (let i = 0; i < 1 + laterPresses; i++) {
    if (i > 0) await sleep(500);
    runs.push(await probePrint(screen, helpAt, 'ours'));
    await escapeOverlay(app);
  }
  const prints = { first: runs[0], later: runs.slice(1) };
  const figure = (key) => `first press after this start ${shown(prints.first[key])}; later presses median `
    + `${shown(median(prints.later.map((r) => r[key] ?? Infinity)))} (runs: ${prints.later.map((r) => shown(r[key])).join(', ')})`;
  console.log(`Print to the dimmed frozen screen on screen, ${sizeName(screen)}: ${figure('dimmed')}`);
  console.log(`Print to the help box on screen, ${sizeName(screen)}: ${figure('help')}`);
  console.log(`Print to the screen's first change from the desktop, ${sizeName(screen)}: ${figure('changed')}`);
  await overlayIdleLoad(app, screen);
  await dragLag(app, screen);
  const before = profile.shots().length;
  for (let i = 0; i < 10; i++) {
    // Print right after the main window came back may find its page busy:
    // press again until the overlay is up.
    await waitFor(async () => {
      if (!(await windowByTitle(app.pid, OVERLAY_TITLE))?.viewable) await key('Print');
      return waitFor(async () => (await windowByTitle(app.pid, OVERLAY_TITLE))?.viewable,
        { timeout: 1500, what: 'overlay' }).catch(() => false);
    }, { timeout: 20000, what: `the overlay for capture ${i + 1}` });
    await sleep(400);
    await run('xdotool', ['mousemove', String(Math.floor(screen.width / 2)), String(Math.floor(screen.height / 2)), 'click', '1']);
    await waitFor(() => profile.shots().length > before + i, { timeout: 10000, what: `capture ${i + 1}` });
    await sleep(300);
  }
  await sleep(1000);
  const soonAfter = memoryTable(app.pid);
  // At rest: the main window gone by its idle hide, and what WebKit keeps
  // of the hidden windows dropped.
  await waitFor(async () => !(await windowByTitle(app.pid, MAIN_TITLE))?.viewable,
    { timeout: 30000, what: 'the idle hide' }).catch(() => {});
  await sleep(restAfterHide);
  const afterCaptures = memoryTable(app.pid);
  const xAfterCaptures = xServerMemory();
  await app.stop();

  const bare = spawn(join(process.env.BV_BENCH_TOOLS, 'bare_webkit'), [], { stdio: 'ignore', env: profile.env });
  await sleep(3000);
  const floor = memoryTable(bare.pid);
  bare.kill('SIGTERM');
  for (const p of descendants(bare.pid)) { try { process.kill(p, 'SIGTERM'); } catch { /* gone */ } }
  printMemory(`memory at ${screen.width}x${screen.height}`, [
    { label: 'program 3 s after start', rows: atStart },
    { label: 'program 1 s after ten captures', rows: soonAfter },
    { label: 'program after ten captures, at rest', rows: afterCaptures },
    { label: 'bare WebKitGTK program (floor)', rows: floor },
  ]);
  console.log(`  program / floor (PSS): ${(pssOf(atStart) / pssOf(floor)).toFixed(2)} at start, `
    + `${(pssOf(soonAfter) / pssOf(floor)).toFixed(2)} 1 s after ten captures, `
    + `${(pssOf(afterCaptures) / pssOf(floor)).toFixed(2)} after ten captures at rest`);
  record({ screen: sizeName(screen), kind: 'line', text: `memory (PSS): program ${mib(pssOf(atStart))} at start, `
    + `${mib(pssOf(soonAfter))} 1 s after ten captures, ${mib(pssOf(afterCaptures))} at rest after them; `
    + `bare WebKitGTK program ${mib(pssOf(floor))}` });
  // Shared pages are split with every process that maps them, other programs'
  // WebKit processes included, so PSS moves with what else runs; RSS does not.
  const rssOf = (rows) => rows.reduce((a, r) => a + r.rss, 0);
  if (xAtStart && xAfterCaptures) {
    // Shared segments are what clients hand the server; the rest is its own
    // heap, which keeps the room a freed screen-sized pixmap took.
    console.log(`  the X server (RSS): ${mib(xAtStart.rss)} with the program started, ${mib(xAfterCaptures.rss)} at rest `
      + `after ten captures; of it in shared memory segments: ${mib(xAtStart.shared)}, then ${mib(xAfterCaptures.shared)}`);
  }
  console.log(`  program / floor (RSS): ${(rssOf(atStart) / rssOf(floor)).toFixed(2)} at start, `
    + `${(rssOf(afterCaptures) / rssOf(floor)).toFixed(2)} after ten captures at rest`);
  return prints;
}

async function benchStart() {
  const toTray = [], toPage = [], rss = [], pss = [];
  let names = [];
  for (let i = 0; i < 3; i++) {
    const profile = makeProfile();
    const t0 = performance.now();
    const app = launch(profile, ['--autostart']);
    await waitFor(async () => (await trayIconsOf(app.pid)).length > 0, { timeout: 30000, interval: 5, what: 'tray icon' });
    toTray.push(performance.now() - t0);
    await sleep(3000);
    const m = memoryOf(app.pid);
    rss.push(m.rss); pss.push(m.pss); names = m.names;
    await app.stop();
    profile.cleanup();
  }
  report('cold start to tray icon (--autostart)', toTray);
  for (let i = 0; i < 3; i++) {
    const profile = makeProfile();
    const t0 = Date.now();
    const app = await launchDriven(profile, ['--autostart']);
    await app.use('main');
    const loaded = await waitFor(() => app.session.exec(`
      const n = performance.getEntriesByType('navigation')[0];
      return n && n.loadEventEnd > 0 ? performance.timeOrigin + n.loadEventEnd : 0;`), { timeout: 30000, what: 'main page load' });
    toPage.push(loaded - t0);
    await app.stop();
    profile.cleanup();
  }
  report('cold start to hidden main page loaded (via WebKitWebDriver)', toPage);
  report(`resident memory 3 s after start, RSS summed over ${names.join(' + ')}`, rss, mib);
  report('the same, proportional set size (shared pages split)', pss, mib);
}

// Each side of the cut's comparison: scrot's time alone moves by half from
// run to run, so three medians could not tell a ratio of 6 from one of 8.
const cutRuns = 7;

async function benchCapture() {
  const screen = await screenSize();
  const mons = await monitors();
  const profile = await acceptedProfile();
  await benchPrints(screen, profile);
  const pattern = await showPattern(screen, 0);

  const big = mons[0];
  const driven = await launchDriven(profile, ['--autostart']);
  await waitForTrayIcon(driven.pid);
  const cut = [];
  const written = [];
  let shotSize = 0;
  for (let i = 0; i < cutRuns; i++) {
    const r = await driven.page('main', `
      const call = async (name, args) => {
        const res = await fetch('ipc://localhost/' + encodeURIComponent(name), {
          method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(args) });
        const body = await res.json();
        if (res.status !== 200) throw new Error(name + ': ' + JSON.stringify(body));
        return body;
      };
      await call('begin_capture', { includeGallery: false });
      // A user clicks once the overlay is up: let its page settle first, so
      // the figure is the cut and not the overlay's start-up queued before it.
      await new Promise((resolve) => setTimeout(resolve, 800));
      const t0 = performance.now();
      const entry = await call('capture_selection', { rect: arguments[0] });
      return { ms: performance.now() - t0, path: entry.path, at: performance.timeOrigin + t0 };`, [big]);
    cut.push(r.ms);
    const file = statSync(r.path);
    shotSize = file.size;
    // The file's time is the kernel's coarse clock (a few ms): what the cut
    // itself took, apart from the answer's way back to the page.
    written.push(Math.max(0, file.mtimeMs - r.at));
  }
  report(`capture_selection of a whole ${big.width}x${big.height} monitor to ShotEntry answered`, cut);
  report('  of which to its file written (file time, to a few ms)', written);
  console.log(`  its PNG: ${shotSize} bytes`);
  await driven.stop();

  const others = {};
  const dir = mkdtempSync(join(tmpdir(), 'bv-bench-'));
  for (const tool of ['scrot', 'maim']) {
    if ((await tryRun('sh', ['-c', `command -v ${tool}`])).code !== 0) {
      console.log(`${tool}: not installed`);
      continue;
    }
    const times = [];
    let size = 0;
    for (let i = 0; i < cutRuns; i++) {
      const file = join(dir, `${tool}-${i}.png`);
      const t0 = performance.now();
      if (tool === 'scrot') await run('scrot', ['-o', file]);
      else await run('maim', [file]);
      times.push(performance.now() - t0);
      size = statSync(file).size;
    }
    report(`${tool} writing a PNG of the ${screen.width}x${screen.height} screen`, times);
    console.log(`  its PNG: ${size} bytes`);
    others[tool] = { time: median(times), size };
  }
  rmSync(dir, { recursive: true, force: true });
  for (const [tool, o] of Object.entries(others)) {
    console.log(`side by side with ${tool}: the cut is ${(o.time / median(cut)).toFixed(1)} times faster; `
      + `its PNG is ${(shotSize / o.size).toFixed(2)} times the size of ${tool}'s`);
  }
  record({ screen: sizeName(screen), kind: 'line', text: `the cut of the whole monitor: ${ms(median(cut))} (file written after ${ms(median(written))}); `
    + Object.entries(others).map(([tool, o]) => `${tool} ${ms(o.time)} (${(o.time / median(cut)).toFixed(1)} times the cut)`).join(', ') });
  await pattern.hide();
  profile.cleanup();
}

// The web process of the program's page, by its name among the program's helpers.
function webProcessMemory(pid) {
  let pss = 0;
  for (const p of descendants(pid)) {
    try {
      const name = (readFileSync(`/proc/${p}/status`, 'utf8').match(/Name:\s+(\S+)/) || [])[1] || '';
      if (!name.startsWith('WebKitWebProces')) continue;
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8');
      pss += Number((rollup.match(/Pss:\s+(\d+)/) || [0, 0])[1]);
    } catch { /* gone */ }
  }
  return pss;
}

// A gallery of 1,000 full-HD shots: the listing as the page calls it, the
// time from start to the first cards painted, and the web process's memory
// once every card has been scrolled through.
async function benchGallery() {
  const count = 1000;
  const profile = await acceptedProfile();
  const seed = mkdtempSync(join(tmpdir(), 'bv-bench-seed-'));
  // Twenty distinct images under fifty names each; blocks of noise make
  // files of a screenshot's size (a few hundred kilobytes), not of a gradient's.
  const sources = [];
  for (let i = 0; i < 20; i++) {
    const file = join(seed, `s${i}.png`);
    await run('convert', ['-size', '240x135', 'xc:', '-seed', String(i + 1), '+noise', 'Random',
      '-scale', '1920x1080', `PNG24:${file}`]);
    sources.push(file);
  }
  const { mkdirSync, copyFileSync, utimesSync } = await import('node:fs');
  mkdirSync(profile.shotsDir, { recursive: true });
  const base = Date.parse('2026-01-01T00:00:00Z') / 1000;
  for (let i = 0; i < count; i++) {
    const file = join(profile.shotsDir, `shot-${1000 + i}.png`);
    copyFileSync(sources[i % sources.length], file);
    utimesSync(file, base + i, base + i);
  }
  const megabytes = readdirSync(profile.shotsDir).reduce((n, f) => n + statSync(join(profile.shotsDir, f)).size, 0) / 1e6;
  console.log(`gallery: ${count} shots of 1920x1080, ${megabytes.toFixed(0)} MB`);

  const toCards = [], listing = [], pss = [];
  for (let round = 0; round < 3; round++) {
    const t0 = Date.now();
    const app = await launchDriven(profile, []);
    await app.use('main');
    const painted = await waitFor(() => app.session.exec(`
      const main = document.querySelector('.app-main');
      const cards = [...document.querySelectorAll('.shot-card')];
      if (!main || cards.length === 0) return 0;
      const view = main.getBoundingClientRect();
      const shown = cards.filter((c) => { const r = c.getBoundingClientRect(); return r.bottom > view.top && r.top < view.bottom; });
      const ready = shown.length > 0 && shown.every((c) => { const i = c.querySelector('img'); return i && i.complete && i.naturalWidth > 0; });
      return ready ? Date.now() : 0;`), { timeout: 60000, interval: 10, what: 'the first cards painted' });
    toCards.push(painted - t0);
    const answer = await app.page('main', `
      const t = performance.now();
      const res = await fetch('ipc://localhost/list_shots', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' });
      const text = await res.text();
      return { ms: performance.now() - t, bytes: text.length };`);
    listing.push(answer.ms);
    if (round === 0) console.log(`list_shots answer: ${(answer.bytes / 1e6).toFixed(2)} MB of JSON`);
    // Through every row from the top, each view's images decoded before the
    // next; a press on the window's margin at each step keeps the idle
    // auto-hide from hiding it, as a user's hand would.
    const win = await windowByTitle(app.pid, 'brisvane Screenshot');
    await app.page('main', "document.querySelector('.app-main').scrollTop = 0; return true;");
    for (let atBottom = false; !atBottom;) {
      await run('xdotool', ['mousemove', String(win.x + 6), String(win.y + 300), 'click', '1']);
      atBottom = await app.page('main', `
        const main = document.querySelector('.app-main');
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        const view = main.getBoundingClientRect();
        const shown = [...document.querySelectorAll('.shot-card img')].filter((i) => {
          const r = i.getBoundingClientRect(); return r.bottom > view.top && r.top < view.bottom; });
        await Promise.all(shown.map((i) => i.decode().catch(() => {})));
        if (main.scrollTop + main.clientHeight >= main.scrollHeight - 1) return true;
        main.scrollTop += main.clientHeight;
        return false;`);
    }
    await sleep(2000);
    pss.push(webProcessMemory(app.pid));
    await app.stop();
  }
  report('start to the first cards painted (1,000 shots, via WebKitWebDriver)', toCards);
  report('list_shots from the page (1,000 shots)', listing);
  report('web process PSS after scrolling through every card', pss, mib);
  rmSync(seed, { recursive: true, force: true });
  profile.cleanup();
}

const what = process.argv[2];
if (what === 'start') await benchStart();
else if (what === 'capture') await benchCapture();
else if (what === 'gallery') await benchGallery();
else {
  console.error('usage: node bench.mjs start|capture|gallery');
  process.exit(2);
}
