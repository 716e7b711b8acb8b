// The processes of a program and what they hold and use, read from /proc.
import { readFileSync, readdirSync } from 'node:fs';

export const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;

// How long after its windows hid the program is at rest: WebKit drops a
// hidden view's last picture (the overlay's is a full screen of pixels, held
// in the program's own process) 10 s after it painted, and the program gives
// back what a capture took 3 s after it.
export const restAfterHide = 12000;

// `pid` and every process below it.
export function descendants(pid) {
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

// Mappings backed by no file (heap arenas, JavaScript heap, decoded images):
// what grows when a process keeps something per capture.
function anonymousMappings(pid) {
  let count = 0;
  for (const line of readFileSync(`/proc/${pid}/maps`, 'utf8').split('\n')) {
    const fields = line.trim().split(/\s+/);
    if (fields.length === 5 || (fields.length > 5 && fields[5].startsWith('['))) count++;
  }
  return count;
}

// Proportional and resident set size of each process below `pid`, its
// anonymous memory (KiB) and how many anonymous mappings hold it.
export function memoryTable(pid) {
  const rows = [];
  for (const p of descendants(pid)) {
    try {
      const status = readFileSync(`/proc/${p}/status`, 'utf8');
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8');
      rows.push({
        pid: p,
        name: (status.match(/Name:\s+(\S+)/) || [])[1],
        rss: Number((status.match(/VmRSS:\s+(\d+)/) || [0, 0])[1]),
        pss: Number((rollup.match(/Pss:\s+(\d+)/) || [0, 0])[1]),
        anon: Number((rollup.match(/Anonymous:\s+(\d+)/) || [0, 0])[1]),
        anonMaps: anonymousMappings(p),
      });
    } catch { /* gone */ }
  }
  return rows;
}

// A process's PSS (KiB) by what holds it: anonymous memory, the C heap,
// libraries, other files. A library's share depends on how many other
// processes map it, so PSS moves with whatever else runs on the machine.
export function pssByKind(pid) {
  const kinds = { anonymous: 0, heap: 0, libraries: 0, 'other files': 0 };
  let kind = 'anonymous';
  try {
    for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
      const mapping = line.match(/^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/);
      if (mapping) {
        const name = mapping[1];
        if (name === '' || (name.startsWith('[') && name !== '[heap]')) kind = 'anonymous';
        else if (name === '[heap]') kind = 'heap';
        else if (/\/lib[^/]*\.so/.test(name)) kind = 'libraries';
        else kind = 'other files';
        continue;
      }
      const pss = line.match(/^Pss:\s+(\d+)/);
      if (pss) kinds[kind] += Number(pss[1]);
    }
  } catch { /* gone */ }
  return Object.entries(kinds).map(([k, v]) => `${k} ${mib(v)}`).join(', ');
}

export function printMemory(title, columns) {
  console.log(`${title} (PSS / RSS per process)`);
  for (const { label, rows } of columns) {
    const total = rows.reduce((a, r) => ({ pss: a.pss + r.pss, rss: a.rss + r.rss }), { pss: 0, rss: 0 });
    const parts = rows.map((r) => `${r.name} ${mib(r.pss)} / ${mib(r.rss)}`).join(', ');
    console.log(`  ${label}: total ${mib(total.pss)} / ${mib(total.rss)}: ${parts}`);
  }
}

// A process's resident memory in System V shared memory segments (KiB):
// for the X server, the pictures clients share with it.
export function sharedSegmentsRss(pid) {
  let total = 0;
  let inSegment = false;
  try {
    for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
      const head = line.match(/^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/);
      if (head) inSegment = head[1].startsWith('/SYSV');
      else if (inSegment) total += Number((line.match(/^Rss:\s+(\d+)/) || [0, 0])[1]);
    }
  } catch { /* gone */ }
  return total;
}

export const pssOf = (rows) => rows.reduce((a, r) => a + r.pss, 0);

// Processor time of a process, in clock ticks; none once it is gone.
export function cpuTicks(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return Number(fields[11]) + Number(fields[12]);
  } catch { return null; }
}

export function processName(pid) {
  try { return readFileSync(`/proc/${pid}/comm`, 'utf8').trim(); } catch { return String(pid); }
}
