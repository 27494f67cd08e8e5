// Swatches: a line of squares per group, with its number at the left; a
// group of more than 16 colours takes lines of 16, 32 or 64, as many as the
// width holds at 8 pixels or more a square. Each group is a canvas of one
// pixel a colour, scaled up by the browser without smoothing, so drawing a
// palette costs a few small putImageData calls whatever its size on screen.
// The canvas's dataset carries its number of columns.

import { element } from './dom.js';
import { queueDraw } from './show.js';

const hex2 = v => v.toString(16).toUpperCase().padStart(2, '0');

function colorText(p, group, index) {
  const c = p.groups[group].subarray(3 * index, 3 * index + 3);
  let s = `group ${group}, colour ${index}: #${hex2(c[0])}${hex2(c[1])}${hex2(c[2])}`;
  if (p.bitsPerColor === 12) s += ` (0x${[...c].map(v => (v >> 4).toString(16).toUpperCase()).join('')})`;
  if (index === 0) s += ', shown as transparent';
  return s;
}

function layoutFor(p, width) {
  const label = 28;
  let columns = Math.max(1, Math.min(p.colorCount, 16));
  while (columns * 2 <= Math.min(p.colorCount, 64) && (width - label) / (columns * 2) >= 8) columns *= 2;
  const cell = Math.max(8, Math.min(24, Math.floor((width - label) / columns)));
  return { columns, lines: Math.ceil(p.colorCount / columns), cell };
}

function groupRow(p, l, g) {
  const row = element('div', 'group');
  const number = element('span', 'group-number', g);
  const squares = element('span', 'squares');
  const canvas = document.createElement('canvas');
  canvas.width = l.columns;
  canvas.height = l.lines;
  canvas.style.width = `${l.columns * l.cell}px`;
  canvas.dataset.columns = l.columns;
  const image = new ImageData(l.columns, l.lines);
  const group = p.groups[g];
  const pixels = image.data;
  for (let i = 0; i < p.colorCount; i++) {
    pixels[4 * i] = group[3 * i];
    pixels[4 * i + 1] = group[3 * i + 1];
    pixels[4 * i + 2] = group[3 * i + 2];
    pixels[4 * i + 3] = 255;
  }
  canvas.getContext('2d').putImageData(image, 0, 0);
  // Colour 0, the one KiSS shows as transparent: a corner triangle in a
  // shade that stands out from it.
  const mark = element('span', 'transparent');
  mark.style.width = `${45 / l.columns}%`;
  mark.style.height = `${45 / l.lines}%`;
  mark.style.background = group[0] * 299 + group[1] * 587 + group[2] * 114 > 128000 ? '#000' : '#fff';
  squares.append(canvas, mark);
  row.append(number, squares);
  return row;
}

function drawSwatch(view, width) {
  const p = view.palette;
  const l = (view.layout = layoutFor(p, width));
  view.rows.replaceChildren(...p.groups.map((_, g) => groupRow(p, l, g)));
}

function select(view, selected) {
  const old = view.selected;
  if (selected === old || (selected && old && selected.group === old.group && selected.index === old.index)) return;
  view.selected = selected;
  view.readout.textContent = selected ? colorText(view.palette, selected.group, selected.index) : '';
  const cursor = view.cursor;
  if (!selected) return cursor.remove();
  const l = view.layout;
  cursor.style.left = `${((selected.index % l.columns) * 100) / l.columns}%`;
  cursor.style.top = `${(Math.floor(selected.index / l.columns) * 100) / l.lines}%`;
  cursor.style.width = `${100 / l.columns}%`;
  cursor.style.height = `${100 / l.lines}%`;
  view.rows.children[selected.group].querySelector('.squares').append(cursor);
}

function cellUnder(view, event) {
  const canvas = event.target;
  if (canvas.localName !== 'canvas') return null;
  const l = view.layout;
  const box = canvas.getBoundingClientRect();
  const column = Math.floor(((event.clientX - box.left) / box.width) * l.columns);
  const line = Math.floor(((event.clientY - box.top) / box.height) * l.lines);
  const index = line * l.columns + column;
  const group = [...view.rows.children].indexOf(canvas.closest('.group'));
  return column >= 0 && column < l.columns && index >= 0 && index < view.palette.colorCount ? { group, index } : null;
}

function keyed(view, event) {
  const p = view.palette;
  const l = view.layout;
  if (!l) return;
  let { group, index } = view.selected || { group: 0, index: 0 };
  const last = p.colorCount - 1;
  switch (event.key) {
    case 'ArrowLeft': index = Math.max(0, index - 1); break;
    case 'ArrowRight': index = Math.min(last, index + 1); break;
    case 'ArrowUp':
      if (index >= l.columns) index -= l.columns;
      else if (group > 0) (group--, (index = Math.min(last, index + (l.lines - 1) * l.columns)));
      break;
    case 'ArrowDown':
      if (index + l.columns <= last) index += l.columns;
      else if (group < p.groups.length - 1) (group++, (index %= l.columns));
      break;
    case 'PageUp': group = Math.max(0, group - 1); break;
    case 'PageDown': group = Math.min(p.groups.length - 1, group + 1); break;
    case 'Home': index = 0; break;
    case 'End': index = last; break;
    default: return;
  }
  event.preventDefault();
  select(view, { group, index });
}

// A swatch and its readout, for one palette; drawn later by the draw queue.
export function swatchView(name, p) {
  const box = element('div', 'swatch');
  const rows = element('div', 'rows');
  rows.tabIndex = 0;
  rows.setAttribute('role', 'group');
  rows.setAttribute(
    'aria-label',
    `Colours of ${name}: ${p.groups.length} groups of ${p.colorCount}. ` +
      'Arrow keys, Page Up and Page Down move between colours.',
  );
  const readout = element('output', 'readout');
  box.append(rows, readout);
  const cursor = element('span', 'cursor');
  const view = { box, rows, readout, cursor, palette: p, layout: null, selected: null };
  view.draw = width => drawSwatch(view, width);
  rows.addEventListener('mousemove', e => select(view, cellUnder(view, e) || (rows === document.activeElement ? view.selected : null)));
  rows.addEventListener('mouseleave', () => select(view, rows === document.activeElement ? view.selected : null));
  rows.addEventListener('focus', () => select(view, view.selected || { group: 0, index: 0 }));
  rows.addEventListener('blur', () => select(view, null));
  rows.addEventListener('keydown', e => keyed(view, e));
  if (p.groups.length && p.colorCount) queueDraw(view);
  return box;
}
