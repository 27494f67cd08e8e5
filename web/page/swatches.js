// Swatches: each group a canvas of squares, 16 a line, under the column
// indexes 0 to F, outlined and with colour 0 marked as zova-sheet draws
// them; each line of a longer group labelled with its first index. A merged
// palette's groups are labelled with the file and group they came from, and
// the colours past that group's own count (padding) are hatched, or folded
// away. Pointing at a colour shows its index and value in the readout;
// clicking it, or Enter on the focused swatch, copies its #RRGGBB.

import { element } from './dom.js';
import { queueDraw } from './show.js';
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

// A colour as one 32-bit word of RGBA bytes, on a little-endian machine (as
// every browser's is): A, B, G, R from the top.
const pixel = ([r, g, b]) => (0xff000000 | (b << 16) | (g << 8) | r) >>> 0;

// Draws the squares of group g into its canvas, at the screen's own pixels:
// a canvas of one pixel a colour would be scaled up blurred or uneven. Each
// square: its outline, its colour inside, the hatching of padding and the
// colour-0 corner in the outline's shade.
function drawGroup(view, g, canvas) {
  const { pitch } = view.layout;
  const count = shownColors(view, g);
  const own = ownColors(view, g);
  const lines = Math.max(1, Math.ceil(count / PerLine));
  const columns = Math.min(PerLine, Math.max(count, 1));
  const ratio = window.devicePixelRatio || 1;
  const cssWidth = columns * pitch - Gap;
  const cssHeight = lines * pitch - Gap;
  canvas.style.width = `${cssWidth}px`;
  canvas.style.height = `${cssHeight}px`;
  const width = (canvas.width = Math.round(cssWidth * ratio));
  const height = (canvas.height = Math.round(cssHeight * ratio));
  canvas.dataset.count = count;
  if (count === 0) return;
  const image = new ImageData(width, height);
  const px = new Uint32Array(image.data.buffer);
  const scaled = v => Math.round(v * ratio);
  const side = pitch - Gap;
  const border = Math.max(1, scaled(1));
  const stripe = Math.max(3, scaled(6));
  // A line of squares is a few distinct rows of pixels: its outlines' top and
  // bottom, and its insides, which differ only in the phase of the padding's
  // hatching. Each is made once and copied down the line.
  for (let line = 0; line * PerLine < count; line++) {
    const first = line * PerLine;
    const last = Math.min(count, first + PerLine);
    const cells = [];
    for (let i = first; i < last; i++) {
      const colour = colorOf(view.palette, g, i);
      const x0 = scaled((i % PerLine) * pitch);
      cells.push({ x0, x1: scaled((i % PerLine) * pitch + side), line: pixel(outline(colour)), fill: pixel(colour), padding: i >= own });
    }
    const edge = new Uint32Array(width);
    for (const c of cells) edge.fill(c.line, c.x0, c.x1);
    const hatched = cells.some(c => c.padding);
    const insides = Array.from({ length: hatched ? stripe : 1 }, (_, phase) => {
      const row = new Uint32Array(width);
      for (const c of cells) {
        row.fill(c.line, c.x0, c.x1);
        for (let x = c.x0 + border; x < c.x1 - border; x++) {
          row[x] = c.padding && (x + phase) % stripe < border + 1 ? c.line : c.fill;
        }
      }
      return row;
    });
    const y0 = scaled(line * pitch);
    const y1 = scaled(line * pitch + side);
    for (let y = y0; y < y1; y++) {
      px.set(y < y0 + border || y >= y1 - border ? edge : insides[hatched ? y % stripe : 0], y * width);
    }
  }
  // Colour 0's corner: a triangle of its outline's shade, as zova-sheet's.
  const corner = scaled(Math.round((5 * side) / 16));
  const cornerShade = pixel(outline(colorOf(view.palette, g, 0)));
  for (let dy = 0; dy < corner; dy++) {
    px.fill(cornerShade, (border + dy) * width + border, (border + dy) * width + border + corner - dy);
  }
  canvas.getContext('2d').putImageData(image, 0, 0);
}

function groupBlock(view, g) {
  const w = words();
  const block = element('div', 'group');
  const label = element('div', 'group-label');
  label.append(element('span', 'group-number', w.groupNumber(g)));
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
  drawGroup(view, g, canvas);
  body.append(canvas);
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
  for (let c = 0; c < Math.min(PerLine, p.colorCount); c++) {
    const digit = element('span', '', hex[c]);
    digit.style.width = `${view.layout.pitch}px`;
    columns.append(digit);
  }
  view.rows.replaceChildren(columns, ...p.groups.map((_, g) => groupBlock(view, g)));
  view.rows.classList.toggle('tall', tall);
  view.rows.classList.toggle('sourced', Boolean(view.sources));
  if (view.selected) place(view);
}

function canvasOf(view, g) {
  return view.rows.querySelector(`canvas[data-group="${g}"]`);
}

function place(view) {
  const { group, index } = view.selected;
  const canvas = canvasOf(view, group);
  if (!canvas) return;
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
  if (!shown) return view.cursor.remove();
  const was = view.selected;
  view.selected = shown;
  place(view);
  view.selected = was;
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
  rows.addEventListener('mousemove', e => select(view, cellUnder(view, e)));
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
}
