// An .lzh archive of files, each stored (-lh0-) under a level-0 header:
// header size and checksum, method, packed and original sizes, MS-DOS
// time and date, attribute, level, name, CRC-16 of the file; the archive
// ends with a zero byte. A level-0 header holds a name of 233 bytes at most.

import { crc16 } from './crc.js';
import { dosTime } from './zip_writer.js';

const u16 = v => [v & 0xff, (v >>> 8) & 0xff];
const u32 = v => [v & 0xff, (v >>> 8) & 0xff, (v >>> 16) & 0xff, (v >>> 24) & 0xff];

export const MaxLzhName = 233;

// [{ name, bytes }] → a Blob of the archive; throws on a name too long.
export function writeLzh(files, when = new Date()) {
  const { time, date } = dosTime(when);
  const parts = [];
  for (const { name, bytes } of files) {
    const path = new TextEncoder().encode(name);
    if (path.length > MaxLzhName) throw new Error(`${name}: a name too long for an LZH header`);
    const body = [...new TextEncoder().encode('-lh0-'), ...u32(bytes.length), ...u32(bytes.length),
      ...u16(time), ...u16(date), 0x20, 0, path.length, ...path, ...u16(crc16(bytes))];
    const sum = body.reduce((s, b) => (s + b) & 0xff, 0);
    parts.push(new Uint8Array([body.length, sum, ...body]), bytes);
  }
  parts.push(new Uint8Array([0]));
  return new Blob(parts, { type: 'application/x-lzh-compressed' });
}
