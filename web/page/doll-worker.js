// The doll's work in the page's worker: its files read once into memory,
// its sets drawn by the module, turned into canvas pixels and compared with
// the originals here, off the page's thread. The pixels go to the page by
// transfer; the drawings with the edited palette are kept here too, to be
// recoloured by the next edit (doll_recolour.js), and go as copies.

import { copyOf, keep, recolour } from './doll_recolour.js';
import { previewWriter } from './preview.js';

let files = new Map(); // the doll's files by name: bytes
let originals = new Map(); // set → the original drawing's RGB, of the configuration `originalsOf`
let originalsOf = '';
// Set → the drawing with the edited file kept for recolouring (doll_recolour.js),
// of the request `keptFor` (its configuration, group and other files).
let kept = new Map();
let keptFor = null;

// A chosen file's bytes; null when it can no longer be read (gone from the
// disk, or a folder that was dropped), so that the drawer reports it as it
// reports a missing file.
function bytesOf(file, reader) {
  if (!(file instanceof Blob)) return file;
  try {
    return new Uint8Array(reader.readAsArrayBuffer(file));
  } catch {
    return null;
  }
}

// RGB as the canvas's RGBA, opaque, written a pixel at a time (a word of
// the machine's order, little-endian everywhere the page runs).
const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
function rgbaOf(rgb) {
  const out = new Uint8ClampedArray((rgb.length / 3) * 4);
  if (littleEndian) {
    const words = new Uint32Array(out.buffer);
    for (let i = 0, p = 0; i < rgb.length; i += 3, ++p) words[p] = (rgb[i] | (rgb[i + 1] << 8) | (rgb[i + 2] << 16) | 0xff000000) >>> 0;
    return out;
  }
  for (let i = 0, o = 0; i < rgb.length; i += 3, o += 4) {
    out[o] = rgb[i];
    out[o + 1] = rgb[i + 1];
    out[o + 2] = rgb[i + 2];
    out[o + 3] = 255;
  }
  return out;
}

// Pixels of two drawings of one set that differ: a mask of 1s and their count.
function differing(a, b) {
  const mask = new Uint8Array(b.length / 3);
  let count = 0;
  if (!a || a.length !== b.length) return { mask: mask.fill(1), count: mask.length };
  for (let i = 0, p = 0; i < b.length; i += 3, ++p) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) {
      mask[p] = 1;
      ++count;
    }
  }
  return { mask, count };
}

// The colour indices each palette cel of `cels` reads (value 0, the
// transparent one, left out), lowest first; null for a cel not read or of 32
// bits. The module gives where each cel's pixels are; they are counted here.
export function celColours(cels, sources) {
  const folded = new Map([...sources].map(([name, bytes]) => [name.toLowerCase(), bytes]));
  return cels.map(({ name, bits, pixelsAt, width, height }) => {
    const bytes = folded.get(name.toLowerCase());
    if (!bytes || (bits !== 4 && bits !== 8)) return null;
    const seen = new Uint8Array(256);
    const row = bits === 4 ? (width + 1) >> 1 : width;
    for (let y = 0; y < height; ++y) {
      const at = pixelsAt + y * row;
      if (bits === 8) {
        for (let x = 0; x < width; ++x) seen[bytes[at + x]] = 1;
      } else {
        // An odd width leaves the row's last low nibble unused.
        for (let x = 0; x < width; ++x) seen[x & 1 ? bytes[at + (x >> 1)] & 15 : bytes[at + (x >> 1)] >> 4] = 1;
      }
    }
    seen[0] = 0;
    return [...seen.keys()].filter(i => seen[i]);
  });
}

// The most pixels kept for recolouring, over all sets: ten of 1600 x 800.
const KeptPixels = 12_800_000;

export function dollRequests(zova) {
  const preview = previewWriter(zova);
  return {
    // { files: [{ name, file: File or bytes }] } → {}: the doll, in place of the one before.
    dollOpen({ files: chosen }) {
      const reader = new FileReaderSync();
      files = new Map();
      for (const { name, file } of chosen) {
        const bytes = bytesOf(file, reader);
        if (bytes) files.set(name, bytes);
      }
      originals = new Map();
      originalsOf = '';
      kept = new Map();
      return {};
    },

    // { name } → the doll's palette file of that name (in any case, as the
    // configuration names it) as the reader gives it: { error, bitsPerColor,
    // colorCount, groupCount, groups }; error 'gone' where the doll has none.
    dollPalette({ name }) {
      const bytes = [...files].find(([file]) => file.toLowerCase() === name.toLowerCase())?.[1];
      if (!bytes) return { error: 'gone' };
      const { error, bitsPerColor, colorCount, groupCount, groups } = zova.readPalette(bytes);
      return { error, bitsPerColor, colorCount, groupCount, groups };
    },

    // { cnf, extra: [{ name, bytes }], replacements: { palette file: name },
    //   group: null (each set's own) or a palette group, sets: null (every
    //   set) or one set, groups: null or a count, sets: null or the sets to draw }
    //   → { drawings: [{ set, drawn, width, height, group, setCount, cels,
    //   palettes, reports, rgba, cel, index, diff: null or { mask, count } }],
    //   uses: of the originals, celColours of their cels }
    // With `edited` ({ colours, groups, count, bits }), the file ':edited:'
    // is those colours as zova writes them, given back as `edited`; null
    // there, and nothing drawn, where zova wrote none.
    // Every set is drawn (or those of `sets`), or one set in each group 0 to groups - 1. Drawn
    // with no replacement, the sets are the originals that later drawings
    // of them with replacements are compared with.
    dollDraw({ cnf, extra, replacements, group = null, set: only = null, groups = null, sets = null, edited = null }) {
      let written = null;
      if (edited) {
        written = preview(edited.colours, edited).bytes;
        if (!written) return { edited: null };
        extra = [...extra, { name: ':edited:', bytes: written }];
      }
      const sources = extra.length ? new Map([...files, ...extra.map(e => [e.name, e.bytes])]) : files;
      const replacing = Object.keys(replacements).length > 0;
      const inGroups = groups !== null;
      if (!replacing && !inGroups) {
        originals = new Map();
        originalsOf = cnf;
      }
      const drawings = [];
      const transfer = [];
      // An edit drawn over the drawings kept of the same request recolours them.
      const from = edited && !inGroups && Object.keys(replacements).find(k => replacements[k] === ':edited:');
      const key = from ? JSON.stringify([cnf, group, replacements, extra.filter(e => e.name !== ':edited:')
        .map(e => [e.name, Array.from(e.bytes)])]) : null;
      if (key !== keptFor) {
        kept = new Map();
        keptFor = key;
      }
      const editedGroups = key && zova.readPalette(written).groups;
      const draw = (set, inGroup = group) => {
        const k = key && kept.get(set);
        if (k && recolour(k, editedGroups)) {
          const { drawing, transfer: buffers } = copyOf(k);
          transfer.push(...buffers);
          drawings.push(drawing);
          return drawing;
        }
        const d = inGroup === null ? zova.drawSet(sources, cnf, set, replacements)
          : zova.drawSet(sources, cnf, set, replacements, inGroup);
        if (!replacing && !inGroups) originals.set(set, d.rgb);
        const original = originalsOf === cnf ? originals.get(set) : null;
        const diff = replacing && !inGroups ? differing(original, d.rgb) : null;
        const rgba = rgbaOf(d.rgb);
        const { rgb, ...rest } = d;
        kept.delete(set);
        const keptPixels = [...kept.values()].reduce((n, k) => n + k.cel.length, 0);
        if (key && d.drawn && keptPixels + d.cel.length <= KeptPixels) {
          kept.set(set, keep({ ...rest, set }, rgba, diff, original ?? null, from, editedGroups));
          const { drawing, transfer: buffers } = copyOf(kept.get(set));
          transfer.push(...buffers);
          drawings.push(drawing);
          return d;
        }
        transfer.push(rgba.buffer, d.cel.buffer, d.index.buffer);
        if (diff) transfer.push(diff.mask.buffer);
        drawings.push({ set, ...rest, rgba, diff });
        return d;
      };
      if (inGroups || sets) {
        if (inGroups) for (let g = 0; g < groups; ++g) draw(only, g);
        else for (const set of sets) draw(set);
        return { drawings, transfer, ...(written && { edited: written }) };
      }
      // The sets a viewer offers: those a cel is shown in.
      const first = draw(0);
      for (let set = 1; set < first.setCount; ++set) if (first.offered >> set & 1) draw(set);
      if (!(first.offered & 1) && drawings.length > 1) drawings.shift();
      return { drawings, transfer, uses: replacing ? null : celColours(first.cels, sources), ...(written && { edited: written }) };
    },
  };
}

// Play, in a module of its own (`load` makes it) so that the other drawings
// leave its state alone: the doll opened with the page's replacements, then
// event by event. The files put in place of the doll's are read at every
// drawing, so that new bytes under the same names (an edit) are drawn at
// once; other replacements open the doll anew and play the events since the
// opening again (kept with waits run together, and a move followed by a
// move or a release left out: the later one places the object alone).
export function playRequests(load) {
  let zova = null;
  let opened = null; // { cnf, sources, replacements, placed: name → source of bytes }
  let events = [];
  const shown = d => {
    if (!d) return { drawing: null };
    const rgba = rgbaOf(d.rgb);
    const { rgb, ...rest } = d;
    return { drawing: { ...rest, rgba }, transfer: [rgba.buffer, d.cel.buffer, d.index.buffer] };
  };
  const step = ([kind, a, b]) => zova.playStep(kind, a, b);
  const replay = () => {
    let d = zova.playOpen(opened.sources, opened.cnf, opened.replacements);
    for (const e of events) d = step(e) ?? d;
    return d;
  };
  const placed = bytes => ({
    bytes,
    read(at, into) {
      const piece = this.bytes.subarray(at, at + into.length);
      into.set(piece);
      return piece.length;
    },
  });
  return {
    // { cnf, extra: [{ name, bytes }], replacements, events: [[kind, a, b]], keep }
    //   → { drawing }: the doll opened and those events played. With `keep`,
    //   the doll in play with the new bytes of `extra`.
    async playOpen({ cnf, extra, replacements, events: given = [], keep = false }) {
      zova ??= await load();
      const names = JSON.stringify([cnf, replacements, extra.map(e => e.name)]);
      if (keep && opened?.names === names) {
        for (const e of extra) opened.placed.get(e.name).bytes = e.bytes;
        return shown(step(['wait', 0, 0]) ?? replay());
      }
      const sources = new Map([...files, ...extra.map(e => [e.name, placed(e.bytes)])]);
      opened = { cnf, sources, replacements, names, placed: new Map(extra.map(e => [e.name, sources.get(e.name)])) };
      if (!keep) events = given;
      return shown(replay());
    },
    // { kind, a, b } → { drawing }: one event more; null with no doll in play.
    playStep({ kind, a = 0, b = 0 }) {
      if (!opened) return { drawing: null };
      const last = events.at(-1);
      if (kind === 'wait' && last?.[0] === 'wait') last[1] += a;
      else {
        if ((kind === 'move' || kind === 'release') && last?.[0] === 'move') events.pop();
        events.push([kind, a, b]);
      }
      return shown(step([kind, a, b]) ?? replay());
    },
  };
}
