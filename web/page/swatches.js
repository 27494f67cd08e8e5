// Swatches: each group a canvas of squares, 16 a line, under the column
// indexes 0 to F, outlined and with colour 0 marked as zova-sheet draws
// them; each line of a longer group labelled with its first index. A merged
// palette's groups are labelled with the file and group they came from, and
// the colours past that group's own count (padding) are hatched, or folded
// away. Pointing at a colour shows its index and value in the readout;
// clicking it, or Enter on the focused swatch, copies its #RRGGBB.

import { element } from './dom.js';
import { drawSoon, queueDraw } from './show.js';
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

// The padding's hatching in one outline shade: a tile of `stripe` pixels a
// side, opaque where (x + y) % stripe < border + 1, clear elsewhere, so that
// repeated from the canvas's origin it falls on the same pixels in every
// square. Made once a shade and size, for every canvas of the page.
const hatches = new Map();
function hatch(context, shade, stripe, border) {
  const key = `${shade} ${stripe} ${border}`;
  let tile = hatches.get(key);
  if (!tile) {
    tile = document.createElement('canvas');
    tile.width = tile.height = stripe;
    const c = tile.getContext('2d');
    c.fillStyle = shade;
    for (let y = 0; y < stripe; y++) {
      for (let x = 0; x < stripe; x++) if ((x + y) % stripe < border + 1) c.fillRect(x, y, 1, 1);
    }
    hatches.set(key, tile);
  }
  return context.createPattern(tile, 'repeat');
}

// Sizes group g's canvas now and asks the draw queue to paint it, so that a
// palette of many large groups is painted a few groups a task.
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
  if (count > 0) queueDraw({ box: canvas, draw: () => paintGroup(view, g, canvas, ratio) });
}

// One pixel a colour, 16 a line: the squares' insides, scaled up.
const colourMap = document.createElement('canvas');

// Paints the squares of group g at the screen's own pixels (a canvas of one
// pixel a colour would be scaled up blurred or uneven), in a few calls a
// group rather than a few a square: its colours, one pixel each, scaled up
// without smoothing, so that each square's inside falls within its colour's
// block; on them the outlines in each shade as one path of rings, the gaps
// cleared, the padding's hatching and colour 0's corner. Every edge is on a
// whole pixel, so no edge is blended.
function paintGroup(view, g, canvas, ratio) {
  const { pitch } = view.layout;
  const count = shownColors(view, g);
  const own = ownColors(view, g);
  const lines = Math.ceil(count / PerLine);
  const { width, height } = canvas;
  const context = canvas.getContext('2d');
  const scaled = v => Math.round(v * ratio);
  const side = pitch - Gap;
  const border = Math.max(1, scaled(1));
  const stripe = Math.max(3, scaled(6));

  colourMap.width = PerLine;
  colourMap.height = lines;
  const map = colourMap.getContext('2d');
  const image = map.createImageData(PerLine, lines);
  const shades = new Map(); // outline shade → indexes of its squares
  for (let i = 0; i < count; i++) {
    const colour = colorOf(view.palette, g, i);
    image.data.set([...colour, 255], 4 * i);
    const shade = cssColour(outline(colour));
    if (!shades.has(shade)) shades.set(shade, []);
    shades.get(shade).push(i);
  }
  map.putImageData(image, 0, 0);
  context.imageSmoothingEnabled = false;
  context.drawImage(colourMap, 0, 0, PerLine * pitch * ratio, lines * pitch * ratio);

  const box = i => {
    const x0 = scaled((i % PerLine) * pitch);
    const y0 = scaled(Math.floor(i / PerLine) * pitch);
    return [x0, y0, scaled((i % PerLine) * pitch + side) - x0, scaled(Math.floor(i / PerLine) * pitch + side) - y0];
  };
  const inside = ([x, y, w, h]) => [x + border, y + border, w - 2 * border, h - 2 * border];
  const solid = ([, , w, h]) => w > 0 && h > 0;
  for (const [shade, cells] of shades) {
    context.beginPath();
    for (const i of cells) {
      const outer = box(i);
      context.rect(...outer);
      if (solid(inside(outer))) context.rect(...inside(outer));
    }
    context.fillStyle = shade;
    context.fill('evenodd');
    const padding = cells.filter(i => i >= own);
    if (padding.length) {
      context.beginPath();
      for (const i of padding) if (solid(inside(box(i)))) context.rect(...inside(box(i)));
      context.fillStyle = hatch(context, shade, stripe, border);
      context.fill();
    }
  }
  // The gaps between the squares, and the rest of a last line cut short.
  for (let c = 0; c < PerLine; c++) {
    const x = scaled(c * pitch + side);
    context.clearRect(x, 0, scaled((c + 1) * pitch) - x, height);
  }
  for (let line = 0; line < lines; line++) {
    const y = scaled(line * pitch + side);
    context.clearRect(0, y, width, scaled((line + 1) * pitch) - y);
  }
  if (count % PerLine && lines > 1) {
    const [x, y] = box(count);
    context.clearRect(x, y, width - x, height - y);
  }
  // Colour 0's corner: a triangle of its outline's shade, as zova-sheet's.
  const corner = scaled(Math.round((5 * side) / 16));
  context.fillStyle = cssColour(outline(colorOf(view.palette, g, 0)));
  for (let dy = 0; dy < corner; dy++) context.fillRect(border, border + dy, corner - dy, 1);
}

function groupBlock(view, g) {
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
  drawGroup(view, g, canvas);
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
  for (let c = 0; c < Math.min(PerLine, p.colorCount); c++) {
    const digit = element('span', '', hex[c]);
    digit.style.width = `${view.layout.pitch}px`;
    columns.append(digit);
  }
  view.rows.replaceChildren(columns, ...p.groups.map((_, g) => groupBlock(view, g)));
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
