// Figures of the real program on the current virtual desktop; nothing is
// asserted. Usage (inside bench/e2e/run.sh): node bench.mjs start|capture
import { statSync, readFileSync, readdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { makeProfile, launch, launchDriven, acceptTerms, pidAlive, OVERLAY_TITLE } from '../../tests/e2e/lib/program.mjs';
import { trayIconsOf, waitForTrayIcon } from '../../tests/e2e/lib/tray.mjs';
import { openTrayMenu, pickMenuItem } from '../../tests/e2e/lib/menu.mjs';
import { key, run, screenSize, monitors, windowByTitle, activeWindow, tryRun } from '../../tests/e2e/lib/x11.mjs';
import { showPattern } from '../../tests/e2e/lib/screen.mjs';
import { waitFor, sleep } from '../../tests/e2e/lib/wait.mjs';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (v) => `${v.toFixed(1)} ms`;
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;
function report(name, values, unit = ms) {
  console.log(`${name}: median ${unit(median(values))} (runs: ${values.map((v) => unit(v)).join(', ')})`);
}

function descendants(pid) {
  const byParent = new Map();
  for (const e of readdirSync('/proc')) {
    if (!/^\d+$/.test(e)) continue;
    try {
      const stat = readFileSync(`/proc/${e}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!byParent.has(ppid)) byParent.set(ppid, []);
      byParent.get(ppid).push(Number(e));
    } catch { /* gone */ }
  }
  const out = [pid];
  for (let i = 0; i < out.length; i++) out.push(...(byParent.get(out[i]) || []));
  return out;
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

// A profile whose terms are accepted and whose first-run guide is done, so
// that Print starts a capture.
async function acceptedProfile() {
  const profile = makeProfile();
  const app = await launchDriven(profile, []);
  await waitForTrayIcon(app.pid);
  await acceptTerms(app);
  await app.page('main', "localStorage.setItem('brisvane-screenshot-taskbar-guide-v11-done', '1'); return true;");
  await sleep(1500);
  const menu = await openTrayMenu(app.pid, await waitForTrayIcon(app.pid));
  await pickMenuItem(menu, 1, 2);
  await waitFor(() => !pidAlive(app.pid), { timeout: 10000, what: 'quit' }).catch(() => {});
  await app.stop();
  return profile;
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

async function benchCapture() {
  const screen = await screenSize();
  const mons = await monitors();
  const profile = await acceptedProfile();
  const pattern = await showPattern(screen, 0);
  const app = launch(profile, ['--autostart']);
  await waitForTrayIcon(app.pid);
  await sleep(1500);
  const toMapped = [];
  const toFocused = [];
  for (let i = 0; i < 5; i++) {
    const t0 = performance.now();
    await key('Print');
    const ov = await waitFor(async () => {
      const w = await windowByTitle(app.pid, OVERLAY_TITLE);
      return w && w.viewable ? w : null;
    }, { timeout: 15000, interval: 5, what: 'the overlay mapped' });
    toMapped.push(performance.now() - t0);
    // GTK gives the input focus to a child of the overlay; the window manager
    // names the overlay active.
    const focused = await waitFor(async () => (await activeWindow()) === ov.id, {
      timeout: 3000, interval: 5, what: 'the overlay focused',
    }).catch(() => false);
    if (focused) toFocused.push(performance.now() - t0);
    // Escape reaches the page only once it is ready for it; press again
    // until the overlay goes.
    let hidden = false;
    for (let tries = 0; tries < 8 && !hidden; tries++) {
      await sleep(300);
      await key('Escape');
      hidden = await waitFor(async () => !(await windowByTitle(app.pid, OVERLAY_TITLE))?.viewable,
        { timeout: 2000, what: 'overlay hidden' }).catch(() => false);
    }
    if (!hidden) throw new Error('the overlay did not go on Escape');
    await sleep(300);
  }
  report(`Print key to overlay mapped, ${screen.width}x${screen.height}`, toMapped);
  if (toFocused.length) report(`Print key to overlay mapped and focused, ${screen.width}x${screen.height}`, toFocused);
  else console.log('Print key to overlay focused: the overlay never became the active window');
  await app.stop();

  const big = mons[0];
  const driven = await launchDriven(profile, ['--autostart']);
  await waitForTrayIcon(driven.pid);
  const cut = [];
  let shotSize = 0;
  for (let i = 0; i < 3; i++) {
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
      return { ms: performance.now() - t0, path: entry.path };`, [big]);
    cut.push(r.ms);
    shotSize = statSync(r.path).size;
  }
  report(`capture_selection of a whole ${big.width}x${big.height} monitor to ShotEntry answered`, cut);
  console.log(`  its PNG: ${shotSize} bytes`);
  await driven.stop();

  const dir = mkdtempSync(join(tmpdir(), 'bv-bench-'));
  for (const tool of ['scrot', 'maim']) {
    if ((await tryRun('sh', ['-c', `command -v ${tool}`])).code !== 0) {
      console.log(`${tool}: not installed`);
      continue;
    }
    const times = [];
    let size = 0;
    for (let i = 0; i < 3; i++) {
      const file = join(dir, `${tool}-${i}.png`);
      const t0 = performance.now();
      if (tool === 'scrot') await run('scrot', ['-o', file]);
      else await run('maim', [file]);
      times.push(performance.now() - t0);
      size = statSync(file).size;
    }
    report(`${tool} writing a PNG of the ${screen.width}x${screen.height} screen`, times);
    console.log(`  its PNG: ${size} bytes`);
  }
  rmSync(dir, { recursive: true, force: true });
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
  // Twenty distinct desktop-like images under fifty names each.
  const sources = [];
  for (let i = 0; i < 20; i++) {
    const file = join(seed, `s${i}.png`);
    await run('convert', ['-size', '1920x1080', `gradient:#${(0x203040 + i * 0x0a0a0a).toString(16)}-#e0d0c0`,
      '-fill', '#ffffff', '-draw', `rectangle ${100 + i * 30},${120 + i * 10} ${900 + i * 20},${700 + i * 5}`, `PNG24:${file}`]);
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
      const ready = shown.length > 0 && shown.every((c) => { const i = c.querySelector('img'); return i.complete && i.naturalWidth > 0; });
      return ready ? Date.now() : 0;`), { timeout: 60000, interval: 10, what: 'the first cards painted' });
    toCards.push(painted - t0);
    const answer = await app.page('main', `
      const t = performance.now();
      const res = await fetch('ipc://localhost/list_shots', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' });
      const text = await res.text();
      return { ms: performance.now() - t, bytes: text.length };`);
    listing.push(answer.ms);
    if (round === 0) console.log(`list_shots answer: ${(answer.bytes / 1e6).toFixed(2)} MB of JSON`);
    // Through every row from the top, each view's images decoded before the next.
    await app.page('main', `
      const main = document.querySelector('.app-main');
      main.scrollTop = 0;
      for (;;) {
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        const view = main.getBoundingClientRect();
        const shown = [...document.querySelectorAll('.shot-card img')].filter((i) => {
          const r = i.getBoundingClientRect(); return r.bottom > view.top && r.top < view.bottom; });
        await Promise.all(shown.map((i) => i.decode().catch(() => {})));
        if (main.scrollTop + main.clientHeight >= main.scrollHeight - 1) break;
        main.scrollTop += main.clientHeight;
      }
      return true;`);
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
