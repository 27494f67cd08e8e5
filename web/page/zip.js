// The files of a .zip archive, read from its central directory: stored and
// deflated entries (the browser's DecompressionStream inflates). Folders
// are left out; each file keeps its path inside the archive. The archive is
// read in slices, never whole, and what it unpacks to is bounded as the
// LZH reader bounds it: 16 MiB a file, 64 MiB all of its files.

const u16 = (b, at) => b[at] | (b[at + 1] << 8);
const u32 = (b, at) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;

export const MaxFileSize = 16 << 20;
export const MaxTotalSize = 64 << 20;

// A zip64 archive says so by this value in a 32-bit field, the real one
// being in records this reader does not read.
const Zip64 = 0xffffffff;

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
const zip64 = () => failure('a zip64 archive, which this page does not read', 'zip64');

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
  // A zip64 end record's locator stands just before the end record.
  if (end >= 20 && u32(tail, end - 20) === 0x07064b50) throw zip64();
  const count = u16(tail, end + 10);
  const directorySize = u32(tail, end + 12);
  const directoryStart = u32(tail, end + 16);
  if (directorySize === Zip64 || directoryStart === Zip64) throw zip64();
  const d = await bytesOf(blob, directoryStart, directoryStart + directorySize);

  // The directory first, whole: what cannot be read, or is too large, is
  // said before anything is inflated.
  const entries = [];
  let declared = 0;
  for (let i = 0, at = 0; i < count; ++i) {
    if (at + 46 > d.length || u32(d, at) !== 0x02014b50) throw failure('a damaged zip directory', 'zipDirectory');
    const flags = u16(d, at + 8);
    const method = u16(d, at + 10);
    const packed = u32(d, at + 20);
    const size = u32(d, at + 24);
    const nameLength = u16(d, at + 28);
    const skip = nameLength + u16(d, at + 30) + u16(d, at + 32);
    const local = u32(d, at + 42);
    const name = new TextDecoder().decode(d.subarray(at + 46, at + 46 + nameLength));
    at += 46 + skip;
    if (name.endsWith('/')) continue;
    if (packed === Zip64 || size === Zip64 || local === Zip64) throw zip64();
    if (flags & 1) throw failure(`${name}: encrypted, which this page cannot unpack`, 'zipEncrypted', name);
    if (method !== 0 && method !== 8) {
      throw failure(`${name}: packed by method ${method}, which this page cannot unpack`, 'zipMethod', name, method);
    }
    if (size > MaxFileSize) throw tooLarge(name);
    declared += size;
    entries.push({ name, method, packed, size, local });
  }
  if (declared > MaxTotalSize) throw tooLargeAll();

  // Then each file, bounded by what is left of the archive's share too: a
  // size in the directory may be false.
  const files = [];
  let left = MaxTotalSize;
  for (const { name, method, packed, size, local } of entries) {
    const header = await bytesOf(blob, local, local + 30);
    if (header.length < 30 || u32(header, 0) !== 0x04034b50) throw failure(`${name}: a damaged entry`, 'zipEntry', name);
    const start = local + 30 + u16(header, 26) + u16(header, 28);
    if (start + packed > blob.size) throw failure(`${name}: the archive ends early`, 'zipEnds', name);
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
    if (bytes === null || bytes.length > limit) throw limit < MaxFileSize ? tooLargeAll() : tooLarge(name);
    if (bytes.length !== size) throw failure(`${name}: unpacks to ${bytes.length} bytes, not ${size}`, 'zipSize', name, bytes.length, size);
    left -= bytes.length;
    files.push({ name, bytes });
  }
  return files;
}
