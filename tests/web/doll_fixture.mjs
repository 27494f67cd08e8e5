// Handmade dolls for the web build's tests and benchmark: their files by
// name, as bytes.

const le16 = (v) => [v & 0xff, (v >> 8) & 0xff];
const text = (s) => new TextEncoder().encode(s);

// A cel with a "KiSS" header: 4 or 8 bits a pixel, `pixels` row by row.
export function cel(bits, width, height, x, y, pixels) {
  const rows = [];
  for (let r = 0; r < height; ++r) {
    const row = pixels.slice(r * width, (r + 1) * width);
    if (bits === 8) rows.push(...row);
    else for (let i = 0; i < width; i += 2) rows.push((row[i] << 4) | (row[i + 1] ?? 0));
  }
  return new Uint8Array([0x4b, 0x69, 0x53, 0x53, 0x20, bits, 0, 0, ...le16(width), ...le16(height),
    ...le16(x), ...le16(y), ...new Array(16).fill(0), ...rows]);
}

// A 32-bit cel of [b, g, r, a] pixels.
export function cel32(width, height, x, y, pixels) {
  return new Uint8Array([0x4b, 0x69, 0x53, 0x53, 0x21, 32, 0, 0, ...le16(width), ...le16(height),
    ...le16(x), ...le16(y), ...new Array(16).fill(0), ...pixels.flat()]);
}

// A 12-bit palette file of groups of 0xRGB colours.
export function kcf12(groups) {
  const colors = groups[0].length;
  const records = groups.flat().flatMap((c) => [((c >> 8) << 4) | (c & 15), (c >> 4) & 15]);
  return new Uint8Array([0x4b, 0x69, 0x53, 0x53, 0x10, 12, 0, 0, ...le16(colors),
    ...le16(groups.length), ...new Array(20).fill(0), ...records]);
}

// Two sets of a 4 x 2 playfield; names in other case than the configuration's.
export function smallDoll() {
  return new Map([
    ['DOLL.CNF', text('(4,2)\r\n%body.kcf\r\n#0 A.CEL :0 1\r\n#1 b.cel :1\r\n#2 c.cel :0 1\r\n' +
      '$0 0,0 2,0 3,1\r\n$1 1,1 2,0 3,1\r\n')],
    ['BODY.KCF', kcf12([[0x111, 0xf00, 0x0f0], [0x222, 0x0ff, 0xff0]])],
    ['a.cel', cel(4, 1, 1, 0, 0, [1])],
    ['B.Cel', cel(8, 2, 1, 0, 0, [2, 2])],
    ['c.cel', cel32(1, 1, 0, 0, [[255, 255, 255, 128]])],
    ['merged.kcf', kcf12([[0x00f, 0x123, 0x456]])],
    ['bad.cnf', text('(2,1)\n%body.kcf\n%gone.kcf\n#0 a.cel *3\n#1 gone.cel\n#x\n$0 1,0 0,0\n')],
  ]);
}

// A doll for palette edits, over body.kcf of 2 groups of 5 colours: a.cel
// (4 bits, odd width) reads colours 1 and 2, b.cel (8 bits) colour 1; no cel
// reads colours 3 and 4. Set 0 shows group 0, set 1 group 1.
export function editDoll() {
  return new Map([
    ['DOLL.CNF', text('(4,2)\r\n%body.kcf\r\n#0 a.cel :0 1\r\n#1 b.cel :0 1\r\n$0 0,0 3,1\r\n$1 1,1 0,0\r\n')],
    ['body.kcf', kcf12([[0x111, 0xf00, 0x0f0, 0x00f, 0xfff], [0x222, 0x0ff, 0xff0, 0xf0f, 0x888]])],
    ['a.cel', cel(4, 3, 1, 0, 0, [1, 2, 1])],
    ['b.cel', cel(8, 1, 1, 0, 0, [1])],
  ]);
}

// Small dolls of the rules a viewer draws by, each its own configuration
// over one palette of red (the background), white, black and grey 204.
export function viewerDolls() {
  const dot = (value) => cel(8, 1, 1, 0, 0, [value]);
  return new Map([
    ['v.kcf', kcf12([[0xf00, 0xfff, 0x000, 0xccc]])],
    ['one.cel', dot(1)], ['black.cel', dot(2)], ['grey.cel', dot(3)],
    ['eye.cel', dot(2)], ['alt.cel', dot(2)],
    ['wide.cel', cel(8, 2, 2, 0, 0, [2, 2, 2, 2])],
    ['veil.cnf', text('(1,1)\n%v.kcf\n#0 one.cel ;%t200\n$0 0,0\n')],
    ['lenient.cnf', text('(3,1)\n%v.kcf\n#1.\tone.cel\n#0 black.cel :0 1 2 4\t:apron\n$0 0,0 2,0\n')],
    ['opened.cnf', text('(3,2)\n%v.kcf\n#0 eye.cel\n#1 one.cel\n#2 grey.cel\n#3 alt.cel\n' +
      '$0 0,0 1,0 0,0 2,0\n;@EventHandler\n;@initialize()\n' +
      ';@ unmap("eye.cel") transparent("one.cel",100)\n;@ transparent(#1,50) move(#2,1,1)\n' +
      ';@begin() altmap(#3)\n;@press("one.cel") unmap("one.cel")\n')],
    ['edges.cnf', text('(3,2)\n%v.kcf\n#0 one.cel\n#1 wide.cel\n$0 -1,-1 2,1\n')],
    ['empty.cnf', text('(2,1)\n%v.kcf\n#0 one.cel :0 2\n$0 0,0\n$0 1,0\n$0 1,0\n')],
    ['large.cnf', text('(1500,600)\n%v.kcf\n#0 one.cel\n#1 black.cel\n$0 1499,599 0,0\n')],
  ]);
}

// A doll of `cels` cels of 8 bits, 60 x 40 each, over a `width` x `height`
// playfield, with one palette file of 10 groups of 256 colours and ten sets.
export function largeDoll(width = 600, height = 400, cels = 100) {
  const files = new Map();
  let cnf = `(${width},${height})\n%big.kcf\n`;
  for (let i = 0; i < cels; ++i) {
    const name = `c${i}.cel`;
    cnf += `#${i} ${name}\n`;
    const pixels = new Array(60 * 40).fill(0).map((_, p) => (p * 7 + i * 13) % 5 === 0 ? 0 : (p + i) & 0xff);
    files.set(name, cel(8, 60, 40, 0, 0, pixels));
  }
  for (let s = 0; s < 10; ++s) {
    cnf += `$${s}`;
    for (let i = 0; i < cels; ++i) cnf += ` ${(i * 53 + s * 7) % (width - 60)},${(i * 31 + s * 11) % (height - 40)}`;
    cnf += '\n';
  }
  files.set('doll.cnf', text(cnf));
  const groups = [];
  for (let g = 0; g < 10; ++g) groups.push(new Array(256).fill(0).map((_, c) => (c * 37 + g * 101) & 0xfff));
  files.set('big.kcf', kcf12(groups));
  return files;
}

// The -lh5- coding of `bytes` as literals of one complete 8-bit code:
// literal b coded as b itself, blocks of at most 65535 bytes.
function lh5Literals(bytes) {
  const out = [];
  let byte = 0;
  let used = 0;
  const put = (value, count) => {
    for (let i = count - 1; i >= 0; --i) {
      byte = ((byte << 1) | ((value >> i) & 1)) & 0xff;
      if (++used === 8) {
        out.push(byte);
        byte = used = 0;
      }
    }
  };
  for (let start = 0; start < bytes.length; start += 65535) {
    const block = bytes.subarray(start, start + 65535);
    // Its size; the code-length code: one symbol, 10 (a length of 8), of no
    // bits; 256 literal codes of length 8; the offset code: one symbol, unused.
    put(block.length, 16);
    put(0, 5);
    put(10, 5);
    put(256, 9);
    put(0, 4);
    put(0, 4);
    for (const b of block) put(b, 8);
  }
  if (used) put(0, 8 - used);
  return out;
}

// CRC-16 as LZH archives use it.
export function crc16(bytes) {
  let crc = 0;
  for (const b of bytes) {
    crc ^= b;
    for (let k = 0; k < 8; ++k) crc = crc & 1 ? (crc >>> 1) ^ 0xa001 : crc >>> 1;
  }
  return crc;
}

// A level 0 LZH archive of [name, bytes] files, stored (-lh0-) or coded
// (-lh5-), ending in the 0 byte. Names keep their '\' between folders.
export function lzh(files, compressed) {
  const out = [];
  const le32 = (v) => [v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, (v >>> 24) & 0xff];
  for (const [name, bytes] of files) {
    const data = compressed ? lh5Literals(bytes) : bytes;
    const path = [...text(name)];
    const header = [...text(compressed ? '-lh5-' : '-lh0-'), ...le32(data.length), ...le32(bytes.length),
      ...le32(0x5a8c6000), 0x20, 0, path.length, ...path, ...le16(crc16(bytes))];
    out.push([header.length, header.reduce((s, b) => s + b, 0) & 0xff, ...header], data);
  }
  out.push([0]);
  const archive = new Uint8Array(out.reduce((n, part) => n + part.length, 0));
  out.reduce((at, part) => (archive.set(part, at), at + part.length), 0);
  return archive;
}

// A doll of a 1500 x 600 playfield and two palette files: set 0's cel in
// the bottom right corner, set 1's past the right edge (moved inside, and
// reported, in set 1 alone), in a group that q.kcf lacks.
export function wideDoll() {
  return new Map([
    ['WIDE.CNF', text('(1500,600)\r\n%p.kcf\r\n%q.kcf\r\n#0 a.cel :0 1\r\n#1 b.cel *1 :0 1\r\n' +
      '$0 1499,599 0,0\r\n$1 1600,0 10,10\r\n')],
    ['p.kcf', kcf12([[0x111, 0xf00], [0x222, 0x0f0]])],
    ['q.kcf', kcf12([[0x333, 0x00f, 0xfff]])],
    ['a.cel', cel(4, 1, 1, 0, 0, [1])],
    ['b.cel', cel(4, 2, 2, 0, 0, [1, 2, 2, 1])],
  ]);
}

// A doll to recolour a garment of: two palette files and a note. The dress
// (dress.cel over dress.kcf) reads colours 1, 3 and 5, the hair between
// them 2 and 4; the body reads body.kcf. Set 0 shows group 0, set 1 group 1.
export function studioDoll() {
  const dress = (g) => [0x000, 0xc00, 0x420, 0xd11, 0x531, 0xe22, 0xfff, 0x888].map((c) => (c + g * 0x001) & 0xfff);
  return new Map([
    ['STUDIO.CNF', text('(6,4)\r\n%body.kcf\r\n%dress.kcf ; the garments\r\n#0 hair.cel *1\r\n#1 dress.cel *1\r\n' +
      '#2 body.cel\r\n$0 1,0 1,1 0,0\r\n$1 1,0 1,1 0,0\r\n')],
    ['body.kcf', kcf12([[0x123, 0xfc9, 0xeb8], [0x321, 0xfb9, 0xea8]])],
    ['dress.kcf', kcf12([dress(0), dress(1)])],
    ['body.cel', cel(4, 6, 4, 0, 0, [...new Array(6).fill(1), ...new Array(12).fill(2), ...new Array(6).fill(1)])],
    ['dress.cel', cel(8, 3, 2, 0, 0, [1, 3, 5, 5, 3, 1])],
    ['hair.cel', cel(4, 4, 1, 0, 0, [2, 4, 0, 2])],
    ['readme.txt', text('A doll to dress.\n')],
  ]);
}

// A doll to picture: a figure of 96 x 128 on a sky, its dress (dress.kcf,
// red in group 0, blue in group 1) of colours 1 to 3, its hair 4 and 5.
export function pictureDoll() {
  const W = 96;
  const H = 128;
  const shape = (paint) => {
    const px = new Array(W * H).fill(0);
    for (let y = 0; y < H; ++y) for (let x = 0; x < W; ++x) px[y * W + x] = paint(x, y) ?? 0;
    return cel(8, W, H, 0, 0, px);
  };
  const inHead = (x, y) => (x - 48) ** 2 + (y - 26) ** 2 <= 13 ** 2;
  const body = shape((x, y) => {
    if (inHead(x, y)) return 1;
    if (y >= 38 && y < 46 && Math.abs(x - 48) <= 4) return 1; // the neck
    if (y >= 46 && y < 84 && (Math.abs(x - 27) <= 3 || Math.abs(x - 69) <= 3)) return 1; // the arms
    if (y >= 96 && y < 124 && (Math.abs(x - 41) <= 3 || Math.abs(x - 55) <= 3)) return 1; // the legs
    if (y >= 120 && y < 124 && (Math.abs(x - 41) <= 5 || Math.abs(x - 55) <= 5)) return 2; // the shoes
    return 0;
  });
  const dress = shape((x, y) => {
    if (y < 44 || y >= 100) return 0;
    const half = y < 64 ? 12 : 12 + Math.floor((y - 64) * 0.6);
    const d = x - 48;
    if (Math.abs(d) > half) return 0;
    if (d < -half + 4) return 2; // the shade
    if (y % 12 < 3) return 3; // the stripes
    return 1;
  });
  const hair = shape((x, y) => {
    const around = (x - 48) ** 2 + (y - 22) ** 2 <= 16 ** 2 && !((x - 48) ** 2 + (y - 30) ** 2 <= 12 ** 2 && y > 20);
    if (!around && !(y >= 20 && y < 52 && (Math.abs(x - 33) <= 3 || Math.abs(x - 63) <= 3))) return 0;
    return (x + y) % 5 === 0 ? 5 : 4;
  });
  return new Map([
    ['DOLL.CNF', text('(96,128)\r\n%body.kcf\r\n%dress.kcf\r\n#0 hair.cel *1\r\n#1 dress.cel *1\r\n#2 body.cel\r\n' +
      '$0 0,0 0,0 0,0\r\n$1 0,0 0,0 0,0\r\n')],
    ['body.kcf', kcf12([[0xbdf, 0xfdb, 0x333], [0x79b, 0xeca, 0x222]])],
    ['dress.kcf', kcf12([[0x000, 0xd22, 0x911, 0xf88, 0x531, 0x852, 0xfff, 0x888],
      [0x000, 0x35c, 0x138, 0x8af, 0x531, 0x852, 0xfff, 0x888]])],
    ['body.cel', body], ['dress.cel', dress], ['hair.cel', hair],
  ]);
}
