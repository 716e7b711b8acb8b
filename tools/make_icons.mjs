#!/usr/bin/env node
// Draws the application icon (a blue tile with white capture-frame corners
// and a lens) and writes icons/32x32.png, 128x128.png, 128x128@2x.png and
// icons/32x32.rgba (the raw default window icon). Run by hand when the
// design changes; the outputs are committed.
import { deflateSync } from "node:zlib";
import { writeFileSync } from "node:fs";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";

const icons = join(dirname(fileURLToPath(import.meta.url)), "..", "icons");

// Colour of one point in unit coordinates (0..1), or null when outside.
function shade(x, y) {
  const r = 0.2;  // corner radius of the tile
  const cx = Math.min(Math.max(x, r), 1 - r), cy = Math.min(Math.max(y, r), 1 - r);
  if (Math.hypot(x - cx, y - cy) > r) return null;
  const t = (x + y) / 2;
  let c = [30 + t * 29, 58 + t * 72, 138 + t * 108];  // deep to light blue
  const dx = x - 0.5, dy = y - 0.5, d = Math.hypot(dx, dy);
  if (d < 0.2 && d > 0.13) c = [255, 255, 255];
  if (d <= 0.07) c = [255, 255, 255];
  // Capture-frame corners.
  const e = 0.16, l = 0.2, w = 0.075;
  const near = (v, a) => v >= a && v <= a + w;
  for (const [ax, sx] of [[e, 1], [1 - e - w, -1]]) {
    for (const [ay, sy] of [[e, 1], [1 - e - w, -1]]) {
      const inX = sx > 0 ? x >= ax && x <= ax + l : x <= ax + w && x >= ax + w - l;
      const inY = sy > 0 ? y >= ay && y <= ay + l : y <= ay + w && y >= ay + w - l;
      if ((near(x, ax) && inY) || (near(y, ay) && inX)) c = [255, 255, 255];
    }
  }
  return c;
}

function render(size) {
  const rgba = Buffer.alloc(size * size * 4);
  const ss = 4;
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      let sum = [0, 0, 0], hits = 0;
      for (let sy = 0; sy < ss; sy++) {
        for (let sx = 0; sx < ss; sx++) {
          const c = shade((px + (sx + 0.5) / ss) / size, (py + (sy + 0.5) / ss) / size);
          if (!c) continue;
          hits++;
          sum = sum.map((v, i) => v + c[i]);
        }
      }
      const o = (py * size + px) * 4;
      if (hits) for (let i = 0; i < 3; i++) rgba[o + i] = Math.round(sum[i] / hits);
      rgba[o + 3] = Math.round((255 * hits) / (ss * ss));
    }
  }
  return rgba;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
function png(size, rgba) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; ihdr[9] = 6;  // 8-bit RGBA
  const rows = [];
  for (let y = 0; y < size; y++) rows.push(Buffer.from([0]), rgba.subarray(y * size * 4, (y + 1) * size * 4));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr), chunk("IDAT", deflateSync(Buffer.concat(rows), { level: 9 })), chunk("IEND", Buffer.alloc(0)),
  ]);
}

for (const [name, size] of [["32x32.png", 32], ["128x128.png", 128], ["128x128@2x.png", 256]]) {
  const rgba = render(size);
  writeFileSync(join(icons, name), png(size, rgba));
  if (size === 32) writeFileSync(join(icons, "32x32.rgba"), rgba);
}
