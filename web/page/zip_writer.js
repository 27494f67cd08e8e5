// A .zip archive of files: each deflated (the browser's CompressionStream)
// or stored where deflating does not make it smaller, with the CRC-32 and
// sizes in its local header, no data descriptor, and no folders. Names are
// UTF-8, flagged so where they are not ASCII.

import { crc32 } from './crc.js';

const u16 = v => [v & 0xff, (v >>> 8) & 0xff];
const u32 = v => [v & 0xff, (v >>> 8) & 0xff, (v >>> 16) & 0xff, (v >>> 24) & 0xff];

// Made on Unix (an unpacker keeps the names' case, as it would lower an
// MS-DOS archive's capitals), a plain file readable by all.
const MadeBy = (3 << 8) | 20;
const FileMode = (0o100644 << 16) >>> 0;

async function deflated(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The MS-DOS time and date of `when` (local time, two-second steps, 1980 on).
export function dosTime(when) {
  const year = Math.max(1980, when.getFullYear());
  return {
    time: (when.getHours() << 11) | (when.getMinutes() << 5) | (when.getSeconds() >> 1),
    date: ((year - 1980) << 9) | ((when.getMonth() + 1) << 5) | when.getDate(),
  };
}

// [{ name, bytes }] → a Blob of the archive. Sizes stay below 4 GiB (the
// page holds 64 MiB of a doll at most), so no zip64 record is needed.
export async function writeZip(files, when = new Date()) {
  const { time, date } = dosTime(when);
  const parts = [];
  const central = [];
  let offset = 0;
  for (const { name, bytes } of files) {
    const path = new TextEncoder().encode(name);
    const packed = await deflated(bytes);
    const deflate = packed.length < bytes.length;
    const data = deflate ? packed : bytes;
    const flags = /^[\x20-\x7e]*$/.test(name) ? 0 : 0x800;
    const common = [...u16(20), ...u16(flags), ...u16(deflate ? 8 : 0), ...u16(time), ...u16(date),
      ...u32(crc32(bytes)), ...u32(data.length), ...u32(bytes.length), ...u16(path.length), ...u16(0)];
    const local = new Uint8Array([...u32(0x04034b50), ...common]);
    parts.push(local, path, data);
    central.push(new Uint8Array([...u32(0x02014b50), ...u16(MadeBy), ...common, ...u16(0), ...u16(0), ...u16(0),
      ...u32(FileMode), ...u32(offset)]), path);
    offset += local.length + path.length + data.length;
  }
  const size = central.reduce((n, p) => n + p.length, 0);
  const end = new Uint8Array([...u32(0x06054b50), ...u16(0), ...u16(0), ...u16(files.length), ...u16(files.length),
    ...u32(size), ...u32(offset), ...u16(0)]);
  return new Blob([...parts, ...central, end], { type: 'application/zip' });
}
