// The files of a .zip archive, read from its central directory: stored and
// deflated entries (the browser's DecompressionStream inflates). Folders
// are left out; each file keeps its path inside the archive.

const u16 = (b, at) => b[at] | (b[at + 1] << 8);
const u32 = (b, at) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;

async function inflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// An Error that says, in English, what is wrong with the archive, and as
// `fault` and `details` which fault it is and of which entry, for the page's words.
const failure = (message, fault, ...details) => Object.assign(new Error(message), { fault, details });

// → [{ name, bytes }]; throws such an Error.
export async function readZip(blob) {
  const b = new Uint8Array(await blob.arrayBuffer());
  // The end of central directory record: its signature within the last
  // 22 + 65535 bytes (a comment may follow it).
  let end = -1;
  for (let at = b.length - 22; at >= 0 && at >= b.length - 22 - 65535; --at) {
    if (u32(b, at) === 0x06054b50) {
      end = at;
      break;
    }
  }
  if (end < 0) throw failure('not a zip archive', 'notZip');
  const count = u16(b, end + 10);
  let at = u32(b, end + 16);
  const files = [];
  for (let i = 0; i < count; ++i) {
    if (at + 46 > b.length || u32(b, at) !== 0x02014b50) throw failure('a damaged zip directory', 'zipDirectory');
    const method = u16(b, at + 10);
    const packed = u32(b, at + 20);
    const size = u32(b, at + 24);
    const nameLength = u16(b, at + 28);
    const skip = nameLength + u16(b, at + 30) + u16(b, at + 32);
    const local = u32(b, at + 42);
    const name = new TextDecoder().decode(b.subarray(at + 46, at + 46 + nameLength));
    at += 46 + skip;
    if (name.endsWith('/')) continue;
    if (local + 30 > b.length || u32(b, local) !== 0x04034b50) throw failure(`${name}: a damaged entry`, 'zipEntry', name);
    const start = local + 30 + u16(b, local + 26) + u16(b, local + 28);
    const data = b.subarray(start, start + packed);
    if (data.length !== packed) throw failure(`${name}: the archive ends early`, 'zipEnds', name);
    let bytes;
    if (method === 0) bytes = data.slice();
    else if (method === 8) {
      try {
        bytes = await inflate(data);
      } catch {
        throw failure(`${name}: its packed data is damaged`, 'zipData', name);
      }
    } else throw failure(`${name}: packed by method ${method}, which this page cannot unpack`, 'zipMethod', name, method);
    if (bytes.length !== size) throw failure(`${name}: unpacks to ${bytes.length} bytes, not ${size}`, 'zipSize', name, bytes.length, size);
    files.push({ name, bytes });
  }
  return files;
}
