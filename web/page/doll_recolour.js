// A set's drawing kept in the worker, so that an edit of the colours of the
// edited palette file recolours the pixels that read a changed colour in
// place of drawing the set again. The pixels come out as a full drawing
// gives them: a pixel whose top cel is opaque, of 4 or 8 bits and drawn
// with the edited file is that file's colour of the cel's value in the
// group drawn; every other pixel keeps its colour. A set with a blended
// pixel (a cel with transparency, or of 32 bits, on top) is drawn again
// whenever a colour changes, as is any set when colour 0 (the background)
// or the file's shape (its groups or colours) changes.

const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

// `d`: drawSet's result (its rgb dropped), `rgba` its canvas pixels, `diff`
// its comparison with `original` (the set's RGB without replacements, or
// null), `from` the palette file's name the edited file is drawn in place
// of, `groups` the edited file's colours as the module reads them (an RGB
// array a group). → what recolour needs.
export function keep(d, rgba, diff, original, from, groups) {
  const lines = d.palettes.flatMap((p, i) => (p.name.toLowerCase() === from.toLowerCase() ? [i] : []));
  const drawnIn = lines.length ? d.palettes[lines[0]] : null;
  const count = drawnIn?.colorCount ?? 0;
  const reads = d.cels.map(c => (c.bits === 4 || c.bits === 8) && lines.includes(c.palette));
  let blended = false;
  // The pixels that read the edited file, by the colour they read.
  const starts = new Uint32Array(258);
  for (let p = 0; p < d.cel.length; ++p) {
    const top = d.cel[p];
    if (top === 0) continue;
    const c = d.cels[top - 1];
    if (c.bits === 32 || c.opacity !== 255) blended = true;
    else if (reads[top - 1] && d.index[p] < count) ++starts[d.index[p] + 2];
  }
  for (let i = 2; i < 258; ++i) starts[i] += starts[i - 1];
  const pixels = new Uint32Array(starts[257]);
  for (let p = 0; p < d.cel.length; ++p) {
    const top = d.cel[p];
    if (top !== 0 && reads[top - 1] && d.cels[top - 1].opacity === 255 && d.index[p] < count) pixels[starts[d.index[p] + 1]++] = p;
  }
  const { cel, index, ...meta } = d;
  return {
    meta, rgba, cel, index, diff, original, blended, lines, pixels, starts,
    background: lines.includes(0), shape: drawnIn && [groups.length, drawnIn.groupCount, count, drawnIn.group],
    colours: drawnIn && groups[drawnIn.group]?.length === 3 * count ? groups[drawnIn.group].slice() : null,
  };
}

// Recolours kept drawing `k` for the edited file's new colours `groups`:
// true when done, false when the set is to be drawn again.
export function recolour(k, groups) {
  if (!k.shape) return true;
  const [wasGroups, groupCount, count, group] = k.shape;
  const now = groups[group];
  if (groups.length !== wasGroups || groupCount !== wasGroups || !k.colours || now?.length !== 3 * count) return false;
  const changed = [];
  for (let i = 0; i < count; ++i) {
    if (now[3 * i] !== k.colours[3 * i] || now[3 * i + 1] !== k.colours[3 * i + 1] || now[3 * i + 2] !== k.colours[3 * i + 2]) changed.push(i);
  }
  if (!changed.length) return true;
  if (k.blended || (changed[0] === 0 && k.background)) return false;
  const { rgba, original, diff } = k;
  const words = littleEndian ? new Uint32Array(rgba.buffer) : null;
  for (const i of changed) {
    const r = now[3 * i], g = now[3 * i + 1], b = now[3 * i + 2];
    const word = (r | (g << 8) | (b << 16) | 0xff000000) >>> 0;
    for (let at = k.starts[i], end = k.starts[i + 1]; at < end; ++at) {
      const p = k.pixels[at];
      if (words) words[p] = word;
      else rgba.set([r, g, b], 4 * p);
      if (!original) continue;
      const differs = original[3 * p] !== r || original[3 * p + 1] !== g || original[3 * p + 2] !== b ? 1 : 0;
      diff.count += differs - diff.mask[p];
      diff.mask[p] = differs;
    }
  }
  k.colours = now.slice();
  return true;
}

// The kept drawing as a reply's, in buffers of its own to transfer.
export function copyOf(k) {
  const rgba = k.rgba.slice();
  const cel = k.cel.slice();
  const index = k.index.slice();
  const diff = k.diff && { mask: k.diff.mask.slice(), count: k.diff.count };
  return { drawing: { ...k.meta, rgba, cel, index, diff }, transfer: [rgba.buffer, cel.buffer, index.buffer, ...(diff ? [diff.mask.buffer] : [])] };
}
