// Swatches: each group a canvas of squares, 16 a line, under the column
// indexes 0 to F, outlined and with colour 0 marked as zova-sheet draws
// them; each line of a longer group labelled with its first index. A merged
// palette's groups are labelled with the file and group they came from, and
// the colours past that group's own count (padding) are hatched, or folded
// away. Pointing at a colour shows its index and value in the readout;
// clicking it, or Enter on the focused swatch, copies its #RRGGBB.

import { element } from './dom.js';
import { drawSoon, paintNow, paintWhenNear, queueDraw } from './show.js';
import { outline } from './sheet.js';
import { words } from './words.js';

const PerLine = 16;
const Gap = 2;
const hex = '0123456789ABCDEF';
const hex2 = v => v.toString(16).toUpperCase().padStart(2, '0');

const colorOf = (p, g, i) => [...p.groups[g].subarray(3 * i, 3 * i + 3)];
export const colorHex = c => `#${c.map(hex2).join('')}`;

// The readout of colour `index` of group `group`.
function colorText(view, group, index) {
  const w = words();
  const c = colorOf(view.palette, group, index);
  return w.colourReadout({
    group,
    index,
    hex: colorHex(c),
    short: view.palette.bitsPerColor === 12 ? `0x${c.map(v => hex[v >> 4]).join('')}` : null,
    transparent: index === 0,
    padding: index >= ownColors(view, group),
    name: view.palette.names?.[index] || '',
  });
}

const ownColors = (view, g) => view.sources?.[g]?.own ?? view.palette.colorCount;
// The colours drawn of group g: its own alone when the padding is folded.
const shownColors = (view, g) => (view.folded ? Math.min(ownColors(view, g), view.palette.colorCount) : view.palette.colorCount);

// Size of a square with its gap, in CSS pixels: at least 18 (a 16-pixel
// square, as zova-sheet's), at most 22, as the width allows 16 a line.
function pitchFor(width, lineLabels) {
  return Math.max(18, Math.min(22, Math.floor((width - (lineLabels ? 24 : 30)) / PerLine)));
}

const cssColour = ([r, g, b]) => `#${hex2(r)}${hex2(g)}${hex2(b)}`;

// Sizes group g's canvas now; its paint(), if it has colours, is done once
// it comes near the screen, by the draw queue, so that a palette of many
// large groups is painted a few groups a task and only where it is seen.
function drawGroup(view, g, canvas) {
  const { pitch } = view.layout;
  const count = shownColors(view, g);
  const lines = Math.max(1, Math.ceil(count / PerLine));
  const columns = Math.min(PerLine, Math.max(count, 1));
  const ratio = window.devicePixelRatio || 1;
  const cssWidth = columns * pitch - Gap;
  const cssHeight = lines * pitch - Gap;
  canvas.style.width = `${cssWidth}px`;
  canvas.style.height = `${cssHeight}px`;
  canvas.width = Math.round(cssWidth * ratio);
  canvas.height = Math.round(cssHeight * ratio);
  canvas.dataset.count = count;
  return count > 0 ? () => paintGroup(view, g, canvas, ratio) : null;
}

// A pixel of ImageData as one 32-bit word: bytes r, g, b, a in memory.
const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
const word = (r, g, b) => (littleEndian ? ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0 : ((r << 24) | (g << 16) | (b << 8) | 255) >>> 0);
const shadeWord = colour => word(...outline(colour));

// A clear ImageData of the size, one kept a size: groups of a size are
// painted one after the other, each put before the next is painted.
const images = new Map();
function cleared(width, height) {
  const key = `${width}x${height}`;
  let image = images.get(key);
  if (image) image.data.fill(0);
  else images.set(key, (image = new ImageData(width, height)));
  return image;
}

// Paints the squares of group g at the screen's own pixels (a canvas of one
// pixel a colour would be scaled up blurred or uneven), into one ImageData
// put at once: each square its colour inside an outline of its shade,
// padding hatched in that shade where (x + y) % stripe < border + 1 (from
// the canvas's origin, so the stripes line up across squares), colour 0's
// corner a triangle of its shade; the gaps stay clear. Every edge is on a
// whole pixel, so no edge is blended.
function paintGroup(view, g, canvas, ratio) {
  const { pitch } = view.layout;
  const count = shownColors(view, g);
  const own = ownColors(view, g);
  const bytes = view.palette.groups[g];
  const { width, height } = canvas;
  const scaled = v => Math.round(v * ratio);
  const side = pitch - Gap;
  const border = Math.max(1, scaled(1));
  const stripe = Math.max(3, scaled(6));
  const image = cleared(width, height);
  const px = new Uint32Array(image.data.buffer);
  // A line of squares shares its rows: the outline's rows, and the inside's,
  // each made once and copied; hatching is drawn on the inside's rows.
  const ring = new Uint32Array(width);
  const inner = new Uint32Array(width);
  let cornerShade = 0;
  for (let first = 0; first < count; first += PerLine) {
    ring.fill(0);
    inner.fill(0);
    const hatched = [];
    const y0 = scaled(Math.floor(first / PerLine) * pitch);
    const y1 = scaled(Math.floor(first / PerLine) * pitch + side);
    for (let i = first; i < Math.min(count, first + PerLine); i++) {
      const r = bytes[3 * i];
      const gr = bytes[3 * i + 1];
      const b = bytes[3 * i + 2];
      const shade = shadeWord([r, gr, b]);
      if (i === 0) cornerShade = shade;
      const x0 = scaled((i % PerLine) * pitch);
      const x1 = Math.min(width, scaled((i % PerLine) * pitch + side));
      ring.fill(shade, x0, x1);
      inner.fill(shade, x0, x1);
      if (x1 - x0 <= 2 * border) continue;
      inner.fill(word(r, gr, b), x0 + border, x1 - border);
      if (i >= own) hatched.push([x0 + border, x1 - border, shade]);
    }
    const solid = y1 - y0 > 2 * border;
    for (let y = y0; y < Math.min(height, y1); y++) {
      const edge = !solid || y < y0 + border || y >= y1 - border;
      px.set(edge ? ring : inner, y * width);
      if (edge) continue;
      for (const [a, b, shade] of hatched) {
        // The first x from a where (x + y) % stripe < border + 1, and every stripe after.
        for (let start = a - ((a + y) % stripe); start < b; start += stripe) {
          px.fill(shade, y * width + Math.max(a, start), y * width + Math.min(b, start + border + 1));
        }
      }
    }
  }
  // Colour 0's corner: a triangle of its outline's shade, as zova-sheet's.
  const corner = scaled(Math.round((5 * side) / 16));
  for (let dy = 0; dy < corner && border + dy < height; dy++) {
    const row = (border + dy) * width;
    px.fill(cornerShade, row + border, row + Math.min(width, border + corner - dy));
  }
  canvas.getContext('2d').putImageData(image, 0, 0);
  canvas.dataset.painted = '';
}

function groupBlock(view, g, paints) {
  const w = words();
  const block = element('div', 'group');
  const label = element('div', 'group-label');
  // A file of one group needs no number for it.
  if (view.sources || view.palette.groups.length > 1) label.append(element('span', 'group-number', w.groupNumber(g)));
  const source = view.sources?.[g];
  if (source) label.append(' ', source.label());
  const body = element('div', 'group-body');
  const count = shownColors(view, g);
  if (count > PerLine) {
    const labels = element('span', 'line-labels');
    labels.setAttribute('aria-hidden', 'true');
    for (let line = 0; line * PerLine < count; line++) labels.append(element('span', '', hex[line] + '0'));
    labels.style.setProperty('--pitch', `${view.layout.pitch}px`);
    body.append(labels);
  }
  const canvas = document.createElement('canvas');
  canvas.dataset.group = g;
  canvas.dataset.pitch = view.layout.pitch;
  paints.push([canvas, drawGroup(view, g, canvas)]);
  body.append(canvas);
  // Its size while it is off the screen, where it is neither laid out nor
  // painted (content-visibility): the line labels' 1.5rem and the canvas.
  const width = count > PerLine ? `calc(1.5rem + ${canvas.style.width})` : canvas.style.width;
  body.style.containIntrinsicSize = `auto ${width} auto ${canvas.style.height}`;
  block.append(label, body);
  return block;
}

function drawSwatch(view, width) {
  const p = view.palette;
  const tall = p.colorCount > PerLine;
  view.layout = { pitch: pitchFor(width, tall) };
  const columns = element('div', 'columns');
  columns.setAttribute('aria-hidden', 'true');
  columns.classList.toggle('tall', tall);
  columns.style.setProperty('--pitch', `${view.layout.pitch}px`);
  for (let c = 0; c < Math.min(PerLine, p.colorCount); c++) columns.append(element('span', '', hex[c]));
  const paints = [];
  view.rows.replaceChildren(columns, ...p.groups.map((_, g) => groupBlock(view, g, paints)));
  // A file's card is watched for nearness as a whole; a merged group alone.
  for (const [canvas, paint] of paints) if (paint) paintWhenNear(canvas, paint, canvas.closest('.files > li') ?? canvas.parentElement);
  view.rows.classList.toggle('tall', tall);
  view.rows.classList.toggle('sourced', Boolean(view.sources));
  if (view.selected) place(view, view.selected);
}

function canvasOf(view, g) {
  return view.rows.querySelector(`canvas[data-group="${g}"]`);
}

// Puts the cursor on colour `index` of group `group`.
function place(view, { group, index }) {
  const canvas = canvasOf(view, group);
  if (!canvas) return;
  paintNow(canvas);
  const pitch = view.layout.pitch;
  const cursor = view.cursor;
  cursor.style.left = `${canvas.offsetLeft + (index % PerLine) * pitch - 2}px`;
  cursor.style.top = `${canvas.offsetTop + Math.floor(index / PerLine) * pitch - 2}px`;
  cursor.style.width = cursor.style.height = `${pitch - Gap + 4}px`;
  if (cursor.parentElement !== canvas.parentElement) canvas.parentElement.append(cursor);
}

// Shows colour `at` ({ group, index }) in the readout; `sticky`: it stays
// there once the pointer leaves.
function select(view, at, sticky = false) {
  if (sticky) view.selected = at;
  const shown = at || view.selected;
  view.readout.textContent = shown ? colorText(view, shown.group, shown.index) : '';
  if (shown) place(view, shown);
  else view.cursor.remove();
}

function cellUnder(view, event) {
  const canvas = event.target;
  if (canvas.localName !== 'canvas') return null;
  const box = canvas.getBoundingClientRect();
  const pitch = view.layout.pitch;
  const column = Math.floor((event.clientX - box.left) / pitch);
  const line = Math.floor((event.clientY - box.top) / pitch);
  const index = line * PerLine + column;
  const group = Number(canvas.dataset.group);
  return column >= 0 && column < PerLine && index >= 0 && index < shownColors(view, group) ? { group, index } : null;
}

// Copies the colour's #RRGGBB and says so in the readout.
async function copy(view, at) {
  const text = colorHex(colorOf(view.palette, at.group, at.index));
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    const field = element('textarea');
    field.value = text;
    document.body.append(field);
    field.select();
    document.execCommand('copy');
    field.remove();
  }
  view.readout.textContent = `${colorText(view, at.group, at.index)} ${words().copied(text)}`;
}

function keyed(view, event) {
  const p = view.palette;
  if (!view.layout) return;
  let { group, index } = view.selected || { group: 0, index: 0 };
  const last = g => shownColors(view, g) - 1;
  switch (event.key) {
    case 'ArrowLeft': index = Math.max(0, index - 1); break;
    case 'ArrowRight': index = Math.min(last(group), index + 1); break;
    case 'ArrowUp':
      if (index >= PerLine) index -= PerLine;
      else if (group > 0) (group--, (index = Math.min(last(group), index + Math.floor(last(group) / PerLine) * PerLine)));
      break;
    case 'ArrowDown':
      if (index + PerLine <= last(group)) index += PerLine;
      else if (group < p.groups.length - 1) (group++, (index = Math.min(last(group), index % PerLine)));
      break;
    case 'PageUp': group = Math.max(0, group - 1); index = Math.min(index, last(group)); break;
    case 'PageDown': group = Math.min(p.groups.length - 1, group + 1); index = Math.min(index, last(group)); break;
    case 'Home': index = 0; break;
    case 'End': index = last(group); break;
    case 'Enter':
    case ' ':
      event.preventDefault();
      copy(view, { group, index });
      return;
    default: return;
  }
  event.preventDefault();
  select(view, { group, index: Math.max(0, index) }, true);
}

// A swatch and its readout, for the palette p (the API's readPalette result)
// of the file `name`; drawn later by the draw queue. `sources`, for a merged
// palette: one { label() → node, own: colours of its own } a group.
export function swatchView(name, p, sources = null) {
  const w = words();
  const box = element('div', 'swatch');
  const rows = element('div', 'rows');
  rows.tabIndex = 0;
  rows.setAttribute('role', 'group');
  rows.setAttribute('aria-label', w.swatchLabel(name, p.groups.length, p.colorCount));
  const readout = element('output', 'readout');
  readout.setAttribute('aria-live', 'polite');
  const cursor = element('span', 'cursor');
  const view = { box, rows, readout, cursor, palette: p, sources, layout: null, selected: null, folded: false };
  view.draw = width => {
    view.width = width;
    drawSwatch(view, width);
  };
  box.append(rows, readout);
  rows.addEventListener('mousemove', e => {
    const at = cellUnder(view, e);
    select(view, at);
    // A named colour's name as the pointer's tooltip too.
    if (p.names && e.target.localName === 'canvas') e.target.title = at ? p.names[at.index] || '' : '';
  });
  rows.addEventListener('mouseleave', () => select(view, null));
  rows.addEventListener('click', e => {
    const at = cellUnder(view, e);
    if (!at) return;
    select(view, at, true);
    copy(view, at);
  });
  rows.addEventListener('focus', () => select(view, view.selected || { group: 0, index: 0 }, true));
  rows.addEventListener('keydown', e => keyed(view, e));
  if (p.groups.length && p.colorCount) queueDraw(view);
  return view;
}

// Folds the padding of a merged palette's view away, or shows it again.
export function fold(view, folded) {
  view.folded = folded;
  view.selected = null;
  view.readout.textContent = '';
  if (view.layout) drawSwatch(view, view.width);
  drawSoon();
}
