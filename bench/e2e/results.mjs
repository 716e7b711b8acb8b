// The figures each pass records (one JSON line each in $BV_BENCH_RESULTS),
// printed side by side once every pass has run:
//   node results.mjs <file>
import { appendFileSync, readFileSync } from 'node:fs';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// `entry`: { screen, kind: 'print', rows } or { screen, kind: 'line', text }.
export function record(entry) {
  if (process.env.BV_BENCH_RESULTS) appendFileSync(process.env.BV_BENCH_RESULTS, `${JSON.stringify(entry)}\n`);
}

const cell = (v) => (v === null || v === undefined ? '-' : `${Math.round(v)} ms`);

// One row per program: { name, first: {dimmed, help}, later: [{dimmed, help}] }.
export function printTable(screen, rows) {
  const figures = (r) => {
    const later = (key) => {
      const seen = r.later.map((x) => x[key]).filter((v) => v !== null);
      return seen.length ? median(seen) : null;
    };
    return [cell(r.first?.dimmed), cell(later('dimmed')), cell(r.first?.help), cell(later('help'))];
  };
  const header = ['', 'first press', 'later, median', 'first press', 'later, median'];
  const body = rows.map((r) => [r.name, ...(r.first ? figures(r) : ['not measured', '', '', ''])]);
  const widths = header.map((h, i) => Math.max(h.length, ...body.map((b) => b[i].length)));
  const line = (cells) => cells.map((c, i) => (i === 0 ? c.padEnd(widths[i]) : c.padStart(widths[i]))).join('  ');
  const left = widths[0] + 2;
  const span = widths[1] + widths[2] + 2;
  console.log(`Print, ${screen}: from the press to what shows on screen`);
  console.log(`${' '.repeat(left)}${'dimmed frozen screen'.padStart(span)}  ${'help box'.padStart(widths[3] + widths[4] + 2)}`);
  console.log(line(header));
  for (const b of body) console.log(line(b));
  const counts = rows.filter((r) => r.later).map((r) => `${r.name.split(' ')[0]} ${r.later.length}`).join(', ');
  const starts = Math.max(...rows.map((r) => r.firsts?.length ?? 1));
  console.log(`  (first press: the median of ${starts} starts; later presses: ${counts}; a peer's first figure is its screen's first change from the desktop)`);
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const entries = readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
  const screens = [...new Set(entries.map((e) => e.screen))];
  console.log('== side by side');
  for (const screen of screens) {
    for (const e of entries.filter((x) => x.screen === screen && x.kind === 'print')) printTable(screen, e.rows);
    for (const e of entries.filter((x) => x.screen === screen && x.kind === 'line')) console.log(`  ${e.text}`);
  }
}
