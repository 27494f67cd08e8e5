// The doll's figures: each set's drawings as canvases with their labels,
// the original beside the one with replacements, or one set in each group.

import { element } from './dom.js';
import { pickPixel } from './doll_editing.js';
import { replacedFiles } from './doll_draw.js';
import { hideReadout, moved, placeReadout, tellPixel } from './doll_readout.js';
import { state } from './state.js';
import { words } from './words.js';

const doll = state.doll;

// A drawing as a canvas of its own pixels, shown at a whole multiple, under
// its visible label, in a box with the keyboard cursor's mark; `box`: the
// largest width and height it is shown at, in CSS pixels (a whole multiple
// where it is not smaller than the drawing).
export function canvasOf(d, label, shortLabel, diff, within = { width: 320, height: 320 }) {
  const canvas = element('canvas', 'doll-canvas');
  canvas.width = d.width;
  canvas.height = d.height;
  const fit = Math.min(8, within.width / d.width, within.height / d.height);
  const scale = fit >= 1 ? Math.floor(fit) : fit;
  canvas.style.width = `${d.width * scale}px`;
  canvas.tabIndex = 0;
  canvas.setAttribute('role', 'img');
  canvas.setAttribute('aria-label', label);
  canvas.setAttribute('aria-describedby', 'doll-keys');
  // A later drawing of the same size takes the canvas's pixels.
  const paint = (drawing, differ) => {
    d = drawing;
    let rgba = d.rgba;
    if (differ) {
      rgba = rgba.slice();
      for (let i = 0; i < differ.mask.length; ++i) {
        if (differ.mask[i]) rgba.set([255, 0, 255], 4 * i);
      }
    }
    canvas.getContext('2d').putImageData(new ImageData(rgba, d.width, d.height), 0, 0);
  };
  paint(d, diff);
  let cursor = { x: 0, y: 0 };
  // The keyboard cursor's mark: a frame around its pixel, over the canvas,
  // shown while the canvas has the focus.
  const box = element('span', 'doll-canvas-box');
  const mark = element('span', 'doll-cursor');
  mark.hidden = true;
  mark.setAttribute('aria-hidden', 'true');
  box.append(canvas, mark);
  const picture = element('div', 'doll-picture');
  const caption = element('span', 'doll-label', shortLabel);
  caption.setAttribute('aria-hidden', 'true');
  picture.append(caption, box);
  const place = () => {
    const size = canvas.clientWidth / d.width;
    mark.style.left = `${canvas.clientLeft + cursor.x * size}px`;
    mark.style.top = `${canvas.clientTop + cursor.y * size}px`;
    mark.style.width = mark.style.height = `${size}px`;
    mark.hidden = document.activeElement !== canvas;
  };
  const tell = () => tellPixel(d, label, cursor.x, cursor.y);
  // The pixel under a pointer, a pen or a finger, named beside it.
  const pointed = e => {
    const r = canvas.getBoundingClientRect();
    cursor = { x: Math.floor(((e.clientX - r.left) / r.width) * d.width),
      y: Math.floor(((e.clientY - r.top) / r.height) * d.height) };
    if (tell()) placeReadout(e.clientX, e.clientY);
    place();
  };
  // The pixel under the keyboard cursor, named beside its mark.
  const keyed = () => {
    place();
    if (!tell()) return;
    const r = mark.getBoundingClientRect();
    placeReadout(r.right, r.top, r.bottom);
  };
  canvas.addEventListener('pointermove', pointed);
  canvas.addEventListener('pointerdown', pointed);
  canvas.addEventListener('click', e => {
    pointed(e);
    pickPixel(d, cursor.x, cursor.y);
  });
  canvas.addEventListener('pointerleave', e => {
    if (e.pointerType === 'mouse' && document.activeElement !== canvas) hideReadout();
  });
  canvas.addEventListener('focus', keyed);
  canvas.addEventListener('blur', () => {
    mark.hidden = true;
    hideReadout();
  });
  canvas.addEventListener('keydown', e => {
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      pickPixel(d, cursor.x, cursor.y);
      return;
    }
    const next = moved(cursor, d, e);
    if (!next) return;
    e.preventDefault();
    cursor = next;
    keyed();
  });
  return { picture, paint };
}

// A drawing's picture, made once for its labels: an edit redraws only the
// drawings it changes.
export const pictures = new WeakMap();
function pictureOf(d, label, shortLabel, diff) {
  const key = `${label}\n${shortLabel}\n${Boolean(diff)}`;
  const had = pictures.get(d);
  if (had?.key === key) return had.picture;
  pictures.set(d, { key, ...canvasOf(d, label, shortLabel, diff) });
  return pictures.get(d).picture;
}

export function setFigure(d, merged, highlight) {
  const figure = element('figure', 'doll-set');
  figure.dataset.set = String(d.set);
  const w = words();
  const caption = w.dollCaption(d.set, d.group);
  figure.append(element('figcaption', '', caption));
  if (!d.drawn) {
    figure.append(element('p', 'note', w.dollNotDrawn));
    return figure;
  }
  const pair = element('div', 'doll-pair');
  pair.append(pictureOf(d, w.dollOriginal(caption), w.dollOriginalLabel, null));
  if (merged) {
    const files = replacedFiles();
    pair.append(pictureOf(merged, w.dollReplaced(caption, files), w.dollReplacedLabel(files),
      highlight ? merged.diff : null));
    figure.append(pair, element('p', 'note doll-diff', w.dollDiffer(merged.diff.count)));
  } else {
    figure.append(pair);
  }
  return figure;
}

// One set in each group, side by side: with the replacements where there are any.
export function groupsFigure(drawings) {
  const figure = element('figure', 'doll-set');
  const w = words();
  const set = drawings[0]?.set ?? doll.set;
  figure.append(element('figcaption', '', w.dollInGroups(set)));
  const row = element('div', 'doll-pair');
  const files = replacedFiles();
  for (const d of drawings) {
    if (!d.drawn) continue;
    const caption = w.dollCaption(d.set, d.group);
    row.append(files.length
      ? pictureOf(d, w.dollReplaced(caption, files), w.dollGroupLabel(d.group, files), null)
      : pictureOf(d, w.dollOriginal(caption), w.dollGroupLabel(d.group, []), null));
  }
  figure.append(row);
  return figure;
}

