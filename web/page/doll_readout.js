// The doll's readout: what stands at a pixel of a drawing, told beside the
// point it names, and the keyboard cursor's steps.

import { describePixel } from '../zova.js';
import { $, isolated } from './dom.js';
import { toHex } from './ramp.js';
import { words } from './words.js';

// What stands at pixel (x, y) of a drawing as the page holds it (its RGBA,
// as on its canvas): describePixel's answer, of a drawing of that one pixel.
export function pixelOf(d, x, y) {
  if (!(x >= 0 && y >= 0 && x < d.width && y < d.height)) return null;
  const i = y * d.width + x;
  return describePixel({ width: 1, height: 1, rgb: d.rgba.subarray(4 * i, 4 * i + 3),
    cel: [d.cel[i]], index: [d.index[i]], cels: d.cels, palettes: d.palettes }, 0, 0);
}

// The readout, beside the point it names (a pointer's position or the
// cursor's mark) and kept inside the window: right of and below the point
// where it fits, else left of or above it.
const Gap = 12;
const Margin = 4;
export function placeReadout(x, y, below = y) {
  const readout = $('doll-pixel');
  readout.hidden = false;
  const width = document.documentElement.clientWidth;
  const height = document.documentElement.clientHeight;
  const w = readout.offsetWidth;
  const h = readout.offsetHeight;
  let left = x + Gap;
  if (left + w > width - Margin) left = x - Gap - w;
  let top = below + Gap;
  if (top + h > height - Margin) top = y - Gap - h;
  readout.style.left = `${Math.max(Margin, Math.min(left, width - Margin - w))}px`;
  readout.style.top = `${Math.max(Margin, Math.min(top, height - Margin - h))}px`;
}

export function hideReadout() {
  const readout = $('doll-pixel');
  readout.textContent = '';
  readout.hidden = true;
}

// The cursor's steps by key: [dx, dy] with Shift, without; or a function of
// the cursor, the drawing and the event.
const Steps = {
  ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1],
  PageUp: [0, -100], PageDown: [0, 100],
};

export function moved(cursor, d, e) {
  const clamp = (v, size) => Math.min(size - 1, Math.max(0, v));
  if (e.key === 'Home') return { x: 0, y: e.ctrlKey || e.metaKey ? 0 : cursor.y };
  if (e.key === 'End') return { x: d.width - 1, y: e.ctrlKey || e.metaKey ? d.height - 1 : cursor.y };
  const step = Steps[e.key];
  if (!step) return null;
  const by = e.shiftKey && e.key.startsWith('Arrow') ? 10 : 1;
  return { x: clamp(cursor.x + step[0] * by, d.width), y: clamp(cursor.y + step[1] * by, d.height) };
}


// Tells what stands at (x, y) of drawing `d`, labelled `label`, in the
// readout; false where the point is outside the drawing.
export function tellPixel(d, label, x, y) {
  const p = pixelOf(d, x, y);
  if (!p) return false;
  const w = words();
  const colour = toHex(p.rgb).toUpperCase();
  const at = { name: w.dollAt(label, x, y) };
  const name = n => (n === null ? n : { name: n });
  $('doll-pixel').replaceChildren(...(p.cel === null
      ? isolated(w.dollBackground, at, name(p.palette), p.group, colour)
      : p.index === null
        ? isolated(w.dollTrueColour, at, name(p.cel), colour)
        : isolated(w.dollIndexed, at, name(p.cel), name(p.palette), p.group, p.index, colour)));
  return true;
}
