// A palette's colours as the KiSS palette file zova writes of them: each
// group converted from a hex list as zova-pal converts one, then merged by
// zova at 12 or 24 bits. While an edit changes colours only (the same
// groups, colours and depth), the bytes written last are kept and just the
// changed records written again, as zova's writer encodes a record.

const shiftJis = new TextDecoder('shift_jis');
const encoder = new TextEncoder();
const Header = 32;

const hexOf = (colours, from, to) => {
  let text = '';
  for (let i = from; i < to; i += 3) {
    text += `${((colours[i] << 16) | (colours[i + 1] << 8) | colours[i + 2]).toString(16).padStart(6, '0')}\n`;
  }
  return text;
};

// zova's run over the groups (hex lists): { bytes, error }.
export function writePalette(zova, lists, bits, name) {
  const files = new Map();
  lists.forEach((list, g) => files.set(`g${g}.kcf`, zova.importPalette(`g${g}.hex`, encoder.encode(list)).kcf));
  const r = zova.run([...files.keys(), `/b${bits}`, `/o${name}`], files);
  const bytes = r.files.get(name);
  return bytes && r.status === 0 ? { bytes, error: null } : { bytes: null, error: shiftJis.decode(r.console) };
}

// A 12-bit record keeps each channel's high four bits: red and blue, then green.
function putRecord(bytes, at, bits, r, g, b) {
  if (bits === 12) {
    bytes[at] = (r & 0xf0) | (b >> 4);
    bytes[at + 1] = g >> 4;
  } else {
    bytes[at] = r;
    bytes[at + 1] = g;
    bytes[at + 2] = b;
  }
}

// Does `bytes` hold a header of these counts and exactly their records?
function laidOut(bytes, groups, count, bits) {
  const word = at => bytes[at] | (bytes[at + 1] << 8);
  return bytes.length === Header + groups * count * (bits === 12 ? 2 : 3) &&
    String.fromCharCode(...bytes.subarray(0, 4)) === 'KiSS' && bytes[5] === bits &&
    word(8) === count && word(10) === groups;
}

// A writer of `zova` that keeps its last file: write(colours: r, g, b of
// every colour, group after group; groups, count, bits) → { bytes, error },
// the bytes the caller's own.
export function previewWriter(zova) {
  let last = null; // { groups, count, bits, colours, bytes }
  return (colours, { groups, count, bits }) => {
    const same = last && last.groups === groups && last.count === count && last.bits === bits &&
      last.colours.length === colours.length;
    if (same) {
      const size = bits === 12 ? 2 : 3;
      const had = last.colours;
      for (let i = 0, at = Header; i < colours.length; i += 3, at += size) {
        if (had[i] !== colours[i] || had[i + 1] !== colours[i + 1] || had[i + 2] !== colours[i + 2]) {
          putRecord(last.bytes, at, bits, colours[i], colours[i + 1], colours[i + 2]);
        }
      }
      last.colours = colours;
      return { bytes: last.bytes.slice(), error: null };
    }
    const lists = [];
    for (let g = 0; g < groups; g++) lists.push(hexOf(colours, 3 * g * count, 3 * (g + 1) * count));
    const written = writePalette(zova, lists, bits, 'edited.kcf');
    last = written.bytes && laidOut(written.bytes, groups, count, bits)
      ? { groups, count, bits, colours, bytes: written.bytes.slice() } : null;
    return written;
  };
}
