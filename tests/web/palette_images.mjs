// Palette images and swatch exchange files as palette sites give them, made
// by the tests: PNG chunks with their CRCs, an RGB strip, .ase blocks.

import zlib from 'node:zlib';

const text = (s) => [...Buffer.from(s, 'latin1')];
const be16 = (n) => [n >> 8, n & 255];
const be32 = (n) => [n >>> 24, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

export function pngChunk(type, data) {
  const body = [...text(type), ...data];
  let c = 0xffffffff;
  for (const b of body) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
  return [...be32(data.length), ...body, ...be32((c ^ 0xffffffff) >>> 0)];
}

// A PNG of these chunks after IHDR, and `raw` (filtered rows) compressed
// into an IDAT when given.
export function png(width, height, depth, type, chunks, raw) {
  return new Uint8Array([0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10,
    ...pngChunk('IHDR', [...be32(width), ...be32(height), depth, type, 0, 0, 0]), ...chunks.flat(),
    ...(raw ? pngChunk('IDAT', [...zlib.deflateSync(Buffer.from(raw), { level: 9 })]) : []),
    ...pngChunk('IEND', [])]);
}

// [r, g, b] colours in one row, each `side` pixels a side, as RGB.
export function pngStrip(colors, side) {
  const rows = [];
  for (let y = 0; y < side; ++y) rows.push(0, ...colors.flatMap((c) => Array(side).fill(c).flat()));
  return png(colors.length * side, side, 8, 2, [], rows);
}

const float = (v) => { const b = Buffer.alloc(4); b.writeFloatBE(v); return [...b]; };
export const aseName = (n) => [...be16(n.length + 1), ...[...n].flatMap((c) => be16(c.charCodeAt(0))), 0, 0];
export const aseBlock = (type, body) => [...be16(type), ...be32(body.length), ...body];
export const aseColor = (n, model, values) =>
  aseBlock(1, [...aseName(n), ...text(model), ...values.flatMap(float), 0, 2]);
export const ase = (blocks, ...body) => new Uint8Array([...text('ASEF'), 0, 1, 0, 0, ...be32(blocks), ...body.flat()]);
