// What a chosen file plainly is, when its first bytes say it is no palette:
// a picture, an archive, a KiSS cel, or a file without a palette header far
// larger than an old headerless palette. zova reads every one of them as it
// would any other file; the page only says so beforehand.

// Larger than this, a file without a header is plainly something else than
// an old headerless palette, which is 320 bytes (10 groups of 16 two-byte
// colours).
export const FarLarger = 1024;

const starts = (bytes, ...signature) => signature.every((b, i) => bytes[i] === b);
const ascii = text => [...text].map(c => c.charCodeAt(0));

// The kind of file `head` (at least its first 8 bytes) of `size` bytes is,
// where it is plainly not a palette: 'png', 'gif', 'jpeg', 'bmp', 'zip',
// 'lzh', 'cel' or 'large'; null otherwise.
export function notAPalette(head, size) {
  if (starts(head, 0x89, ...ascii('PNG\r\n\x1a\n'))) return 'png';
  if (starts(head, ...ascii('GIF87a')) || starts(head, ...ascii('GIF89a'))) return 'gif';
  if (starts(head, 0xff, 0xd8, 0xff)) return 'jpeg';
  // A BMP's header holds the file's size.
  if (starts(head, ...ascii('BM')) && (head[2] | (head[3] << 8) | (head[4] << 16)) + head[5] * 2 ** 24 === size) return 'bmp';
  if (starts(head, ...ascii('PK\x03\x04')) || starts(head, ...ascii('PK\x05\x06'))) return 'zip';
  // An LZH header: its size and checksum, then the method "-lh5-", "-lz4-"...
  if (head[2] === 0x2d && head[3] === 0x6c && (head[4] === 0x68 || head[4] === 0x7a) && head[6] === 0x2d) return 'lzh';
  if (starts(head, ...ascii('KiSS'))) return celMark(head) ? 'cel' : null;
  return size > FarLarger ? 'large' : null;
}

// A cel's mark and depth: 0x20 at 4 or 8 bits a pixel, 0x21 at 32. A
// palette's header has 12 or 24 there, so a palette whose mark alone is
// damaged is no cel.
const celMark = head => (head[4] === 0x20 && (head[5] === 4 || head[5] === 8)) || (head[4] === 0x21 && head[5] === 32);

// The KiSS palette header's mark, and the size of the old headerless file.
const PaletteMark = 0x10;
const HeaderBytes = 32;
const HeaderlessBytes = 320;

// Where the file `head` (at least its first 12 bytes) of `size` bytes falls
// short of a palette, as far as its first bytes tell: { kind: 'empty' },
// { kind: 'ends', size, expected } for a file cut short, { kind: 'mark',
// mark } for a palette header of another mark; null when they tell nothing.
export function shortfall(head, size) {
  if (size === 0) return { kind: 'empty' };
  if (!starts(head, ...ascii('KiSS'))) return size < HeaderlessBytes ? { kind: 'ends', size, expected: HeaderlessBytes } : null;
  if (size < HeaderBytes) return { kind: 'ends', size, expected: HeaderBytes };
  const bits = head[5];
  const colors = head[8] | (head[9] << 8);
  const groups = head[10] | (head[11] << 8);
  const expected = HeaderBytes + groups * colors * (bits === 12 ? 2 : 3);
  if ((bits === 12 || bits === 24) && head[4] !== PaletteMark && !celMark(head)) return { kind: 'mark', mark: head[4] };
  return (bits === 12 || bits === 24) && size < expected ? { kind: 'ends', size, expected } : null;
}
