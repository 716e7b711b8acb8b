// Print to what the user sees, read from the root by paint_probe: where it
// looks, what it prints, and the overlays of the peers measured the same way
// as ours (Print bound in openbox to the peer's capture command, its tray
// daemon running as ours runs in the tray, the busy desktop below).
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, openSync, closeSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { run, tryRun } from '../../tests/e2e/lib/x11.mjs';
import { waitFor, sleep } from '../../tests/e2e/lib/wait.mjs';
import { trayIconsOf } from '../../tests/e2e/lib/tray.mjs';
import { descendants } from './procs.mjs';

const probe = () => join(process.env.BV_BENCH_TOOLS, 'paint_probe');

// Where the overlay's first figure is read: clear of every help box, label and magnifier.
export const screenPixel = (screen) => [Math.floor(screen.width / 2), Math.floor(screen.height * 3 / 4)];
// Where the pointer stays: the overlay's help box comes on the monitor under it.
export const pointerPlace = (screen) => [Math.floor(screen.width / 2), Math.floor(screen.height / 2)];

// Our help box: centred on the monitor under the pointer, 18 CSS pixels below
// its top; read 6 pixels further down, in its top padding.
export const ourHelpPixel = (screen, scale) => [Math.floor(screen.width / 2), (18 + 6) * scale];

// One press: { before, changed, dimmed, help } in ms from the press (null
// where it never showed); `help` is "ours" or a peer's "R,G,B,tolerance".
export async function probePrint(screen, helpAt, help) {
  const [x, y] = screenPixel(screen);
  const result = await tryRun(probe(), ['measure', String(x), String(y), String(helpAt[0]), String(helpAt[1]), help, '15000']);
  const fields = Object.fromEntries(result.stdout.trim().split(/\s+/).map((f) => f.split('=')));
  if (!fields.before) throw new Error(`paint_probe: ${result.stderr.trim() || result.stdout.trim()}`);
  const time = (v) => (v === undefined || v === '-' ? null : Number(v));
  return { before: fields.before, changed: time(fields.changed), dimmed: time(fields.dimmed), help: time(fields.help) };
}

// Escape, then wait until the desktop is back at the probed pixel.
async function escapeToDesktop(screen, before) {
  const [x, y] = screenPixel(screen);
  for (let tries = 0; tries < 5; tries++) {
    if ((await tryRun(probe(), ['escape', String(x), String(y), before, '3000'])).code === 0) return;
  }
  throw new Error('the overlay did not go on Escape');
}

// The programs compared with ours. `help` is the colour of each one's help
// box and where a pixel of it lies at the scale given (their boxes are
// semi-transparent: the colour is checked loosely).
export const PEERS = [
  {
    name: 'ksnip',
    deb: 'ksnip',
    daemon: ['ksnip'],
    print: 'ksnip -r',
    // Its hint at the top left of the screen.
    helpAt: (screen, scale) => [25 * scale, 24 * scale],
    helpColour: '178,180,184,30',
    // In the tray, hidden until asked, as ours is.
    config: ['.config/ksnip/ksnip.conf',
      '[Application]\nUseTrayIcon=true\nStartMinimizedToTray=true\nMinimizeToTray=true\nCloseToTray=true\n'],
  },
  {
    name: 'Flameshot',
    deb: 'flameshot',
    daemon: ['flameshot'],
    print: 'flameshot gui',
    // Its key list in the middle of the screen, read inside its top left corner.
    helpAt: (screen, scale) => [Math.floor(screen.width / 2) - 140 * scale, Math.floor(screen.height / 2) - 64 * scale],
    helpColour: '85,14,110,24',
    config: ['.config/flameshot/flameshot.ini',
      '[General]\ncheckForUpdates=false\nshowStartupLaunchMessage=false\nshowDesktopNotification=false\n'],
  },
];

export function peerVersion(peer) {
  try {
    return execFileSync('dpkg-query', ['-W', '-f=${Version}', peer.deb], { encoding: 'utf8' }).replace(/-[^-]*$/, '');
  } catch { return null; }
}

const PRINT_BINDING = /<keybind key="Print"><action name="Execute"><command>[^<]*<\/command><\/action><\/keybind>/g;

// Binds Print in openbox to `command`, or to nothing.
async function bindPrint(command) {
  const file = join(process.env.BV_DESKTOP_DIR, 'openbox.xml');
  let xml = readFileSync(file, 'utf8').replace(PRINT_BINDING, '');
  if (command) {
    xml = xml.replace('<keyboard>',
      `<keyboard><keybind key="Print"><action name="Execute"><command>${command}</command></action></keybind>`);
  }
  writeFileSync(file, xml);
  await run('openbox', ['--reconfigure']);
  // Openbox reads its configuration again in its own time: nothing to wait on.
  await sleep(1000);
}

// `presses` Print presses at the peer after its start: the same figures as
// ours, { first, later: [...] }, or null when the peer is not installed.
export async function measurePeer(peer, screen, scale, presses) {
  if (!peerVersion(peer)) return null;
  const home = process.env.HOME;
  const [file, text] = peer.config;
  mkdirSync(join(home, file, '..'), { recursive: true });
  writeFileSync(join(home, file), text);
  // Qt scales by its own variable where GTK takes GDK_SCALE.
  const env = { ...process.env, XDG_SESSION_TYPE: 'x11' };
  delete env.GDK_SCALE;
  if (scale > 1) env.QT_SCALE_FACTOR = String(scale);
  const envPrefix = `env XDG_SESSION_TYPE=x11${scale > 1 ? ` QT_SCALE_FACTOR=${scale}` : ''}`;
  await bindPrint(`${envPrefix} ${peer.print}`);
  const log = openSync(join(home, `${peer.deb}.log`), 'a');
  const daemon = spawn(peer.daemon[0], peer.daemon.slice(1), { stdio: ['ignore', log, log], env });
  closeSync(log);
  try {
    await waitFor(async () => (await trayIconsOf(daemon.pid)).length > 0, { timeout: 30000, what: `${peer.name}'s tray icon` })
      .catch(() => { /* some trays show no icon of their own: the wait below still holds */ });
    await sleep(3000);
    const [px, py] = pointerPlace(screen);
    await run('xdotool', ['mousemove', String(px), String(py)]);
    const helpAt = peer.helpAt(screen, scale);
    const runs = [];
    for (let i = 0; i < presses; i++) {
      if (i > 0) await sleep(500);
      const r = await probePrint(screen, helpAt, peer.helpColour);
      runs.push(r);
      await escapeToDesktop(screen, r.before);
    }
    const shown = (r) => ({ ...r, dimmed: r.changed });
    return { first: shown(runs[0]), later: runs.slice(1).map(shown) };
  } finally {
    for (const p of descendants(daemon.pid).reverse()) { try { process.kill(p, 'SIGTERM'); } catch { /* gone */ } }
    await bindPrint(null);
  }
}
