// The files of a .zip archive, zip64 too, read from its central directory:
// stored and deflated entries (the browser's DecompressionStream inflates).
// Folders are left out; each file keeps its path inside the archive. The
// archive is read in slices, never whole, and what it unpacks to is bounded
// as the LZH reader bounds it: 16 MiB a file, 64 MiB all of its files, 4096
// files. Entries whose data overlap are refused, so that each byte of the
// archive is unpacked once at most.

const u16 = (b, at) => b[at] | (b[at + 1] << 8);
const u32 = (b, at) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;
// Exact below 2^53, far past any size or offset a Blob can have.
const u64 = (b, at) => u32(b, at) + u32(b, at + 4) * 2 ** 32;

export const MaxFileSize = 16 << 20;
export const MaxTotalSize = 64 << 20;
// Four times the cels a doll's configuration holds.
export const MaxFiles = 4096;

// A zip64 archive puts this in a 32-bit field whose value is too large for
// it, the value itself in a record of its own: for the end record in the
// zip64 end record (found through its locator, just before the end record),
// for an entry's sizes and offset in its extra field of ID 1.
const Zip64 = 0xffffffff;

// The values of `fields` (size, packed size, local header's offset), those
// holding Zip64 read in that order from the zip64 extra field; null where
// the field lacks one.
function zip64Values(extra, fields) {
  for (let at = 0; at + 4 <= extra.length; at += 4 + u16(extra, at + 2)) {
    if (u16(extra, at) !== 1) continue;
    const end = Math.min(extra.length, at + 4 + u16(extra, at + 2));
    let next = at + 4;
    const values = fields.map(v => {
      if (v !== Zip64) return v;
      next += 8;
      return next <= end ? u64(extra, next - 8) : null;
    });
    return values.includes(null) ? null : values;
  }
  return null;
}

const bytesOf = async (blob, from, to) => new Uint8Array(await blob.slice(from, to).arrayBuffer());

// The inflated bytes, or null as soon as they pass `limit`; the stream is
// then cancelled, so that no more is inflated or held.
async function inflate(packed, limit) {
  const reader = packed.stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  const chunks = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    length += value.length;
    if (length > limit) {
      await reader.cancel().catch(() => {});
      return null;
    }
    chunks.push(value);
  }
  const out = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}

// An Error that says, in English, what is wrong with the archive, and as
// `fault` and `details` which fault it is and of which entry, for the page's words.
const failure = (message, fault, ...details) => Object.assign(new Error(message), { fault, details });
const tooLarge = name => failure(`${name}: too large to unpack (over 16 MiB)`, 'zipTooLarge', name);
const tooLargeAll = () => failure('its files are too large to unpack together (over 64 MiB)', 'zipTooLargeAll');
const damagedDirectory = () => failure('a damaged zip directory', 'zipDirectory');
const tooMany = () => failure(`more than the ${MaxFiles} files a doll holds`, 'zipTooMany', MaxFiles);
const overlapping = name => failure(`${name}: its data overlaps another entry's`, 'zipOverlap', name);

// → [{ name, bytes }]; throws such an Error.
export async function readZip(blob) {
  // The end of central directory record: its signature within the last
  // 22 + 65535 bytes (a comment may follow it).
  const tailStart = Math.max(0, blob.size - 22 - 65535);
  const tail = await bytesOf(blob, tailStart, blob.size);
  let end = -1;
  for (let at = tail.length - 22; at >= 0; --at) {
    if (u32(tail, at) === 0x06054b50) {
      end = at;
      break;
    }
  }
  if (end < 0) throw failure('not a zip archive', 'notZip');
  let count = u16(tail, end + 10);
  let directorySize = u32(tail, end + 12);
  let directoryStart = u32(tail, end + 16);
  if (end >= 20 && u32(tail, end - 20) === 0x07064b50) {
    const at = u64(tail, end - 20 + 8);
    const record = await bytesOf(blob, at, at + 56);
    if (record.length < 56 || u32(record, 0) !== 0x06064b50) throw damagedDirectory();
    count = u64(record, 32);
    directorySize = u64(record, 40);
    directoryStart = u64(record, 48);
  }
  const d = await bytesOf(blob, directoryStart, directoryStart + directorySize);

  // The directory first, whole: what cannot be read, or is too large, is
  // said before anything is inflated.
  const entries = [];
  let declared = 0;
  for (let i = 0, at = 0; i < count; ++i) {
    if (at + 46 > d.length || u32(d, at) !== 0x02014b50) throw damagedDirectory();
    const flags = u16(d, at + 8);
    const method = u16(d, at + 10);
    const nameLength = u16(d, at + 28);
    const extraLength = u16(d, at + 30);
    const name = new TextDecoder().decode(d.subarray(at + 46, at + 46 + nameLength));
    const extra = d.subarray(at + 46 + nameLength, at + 46 + nameLength + extraLength);
    const fields = [u32(d, at + 24), u32(d, at + 20), u32(d, at + 42)];
    const [size, packed, local] = zip64Values(extra, fields) ?? fields;
    at += 46 + nameLength + extraLength + u16(d, at + 32);
    if (name.endsWith('/')) continue;
    if (size === Zip64 || packed === Zip64 || local === Zip64) throw damagedDirectory();
    if (flags & 1) throw failure(`${name}: encrypted, which this page cannot unpack`, 'zipEncrypted', name);
    if (method !== 0 && method !== 8) {
      throw failure(`${name}: packed by method ${method}, which this page cannot unpack`, 'zipMethod', name, method);
    }
    if (size > MaxFileSize) throw tooLarge(name);
    if (entries.length === MaxFiles) throw tooMany();
    declared += size;
    entries.push({ name, method, packed, size, local });
  }
  if (declared > MaxTotalSize) throw tooLargeAll();
  // Each entry's local header (30 bytes at least) and data end before the
  // next entry's begins.
  const byPlace = [...entries].sort((a, b) => a.local - b.local);
  for (let i = 1; i < byPlace.length; ++i) {
    const before = byPlace[i - 1];
    if (byPlace[i].local < before.local + 30 + before.packed) throw overlapping(byPlace[i].name);
    before.until = byPlace[i].local;
  }

  // Then each file, bounded by what is left of the archive's share too: a
  // size in the directory may be false.
  const files = [];
  let left = MaxTotalSize;
  for (const { name, method, packed, size, local, until = Infinity } of entries) {
    const header = await bytesOf(blob, local, local + 30);
    if (header.length < 30 || u32(header, 0) !== 0x04034b50) throw failure(`${name}: a damaged entry`, 'zipEntry', name);
    const start = local + 30 + u16(header, 26) + u16(header, 28);
    if (start + packed > blob.size) throw failure(`${name}: the archive ends early`, 'zipEnds', name);
    if (start + packed > until) throw overlapping(name);
    const data = blob.slice(start, start + packed);
    const limit = Math.min(MaxFileSize, left);
    let bytes = null;
    if (method === 0) {
      if (packed <= limit) bytes = await bytesOf(data, 0, packed);
    } else {
      try {
        bytes = await inflate(data, limit);
      } catch {
        throw failure(`${name}: its packed data is damaged`, 'zipData', name);
      }
    }
    if (bytes === null) throw limit < MaxFileSize ? tooLargeAll() : tooLarge(name);
    if (bytes.length !== size) throw failure(`${name}: unpacks to ${bytes.length} bytes, not ${size}`, 'zipSize', name, bytes.length, size);
    left -= bytes.length;
    files.push({ name, bytes });
  }
  return files;
}
