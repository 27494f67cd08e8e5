// The palette editor's state and edits, without the page: a palette taken
// from what the page shows (its `base`), the edits made to it in order, and
// how many of them hold now (the rest are undone, ready to be redone). The
// palette shown is the base with those edits applied; every edit is a plain
// record, so the whole can be kept in the browser's storage and replayed.

import { shiftColour, snapped } from './ramp.js';

export const MaxGroups = 32;
export const MaxColors = 256;
// A set of a doll's configuration selects a group by one digit.
export const SetGroups = 10;

export const editor = {
  base: null, // { name, bits, colorCount, groups: [[r, g, b, r, g, b...]...] } or null
  edits: [], // the records below, oldest first
  done: 0, // how many of `edits` hold
  palette: null, // the base with the edits that hold
  group: 0, // the group shown
  index: 0, // the colour chosen
  end: 0, // the other end of the chosen run (end === index: one colour)
  preview: null, // { hue, saturation, lightness } shown on the run, not yet an edit
  pick: null, // [r, g, b] shown at the chosen colour while the picker moves, not yet an edit
};

const copyPalette = p => ({ ...p, groups: p.groups.map(g => g.slice()) });

// The colours of a KiSS palette as the reader gave them (groups of r, g, b
// bytes): a base to edit.
export function paletteOf(name, { bitsPerColor, colorCount, groups }) {
  return { name, bits: bitsPerColor, colorCount, groups: groups.map(g => Array.from(g.subarray(0, colorCount * 3))) };
}

export const colourAt = (p, g, i) => p.groups[g].slice(3 * i, 3 * i + 3);

// The chosen run, lowest index first.
export const run = () => [Math.min(editor.index, editor.end), Math.max(editor.index, editor.end)];

const isByte = v => Number.isInteger(v) && v >= 0 && v <= 255;
const isRgb = c => Array.isArray(c) && c.length === 3 && c.every(isByte);
const isShift = s => s && ['hue', 'saturation', 'lightness'].every(k => s[k] === undefined || Number.isFinite(s[k]));

// Applies one edit to `p` in place; an edit that no longer fits (a group
// that is gone) or is not whole (a record damaged in storage) changes
// nothing.
function apply(p, e) {
  const has = g => Number.isInteger(g) && g >= 0 && g < p.groups.length;
  const inside = i => Number.isInteger(i) && i >= 0 && i < p.colorCount;
  switch (e.op) {
    case 'colour':
      if (has(e.group) && inside(e.index) && isRgb(e.rgb)) p.groups[e.group].splice(3 * e.index, 3, ...snapped(e.rgb, p.bits));
      break;
    case 'ramp':
      if (!has(e.group) || !inside(e.from) || !inside(e.to) || !isShift(e.shift)) break;
      for (let i = e.from; i <= e.to; i++) {
        p.groups[e.group].splice(3 * i, 3, ...shiftColour(colourAt(p, e.group, i), e.shift, p.bits));
      }
      break;
    case 'addGroup':
      if (has(e.from) && p.groups.length < MaxGroups) p.groups.push(p.groups[e.from].slice());
      break;
    case 'removeGroup':
      if (has(e.group) && p.groups.length > 1) p.groups.splice(e.group, 1);
      break;
    case 'moveGroup':
      if (has(e.from) && has(e.to)) p.groups.splice(e.to, 0, ...p.groups.splice(e.from, 1));
      break;
    case 'copyRun': {
      if (!has(e.fromGroup) || !has(e.toGroup) || !inside(e.from) || !inside(e.to) || !inside(e.at)) break;
      const colours = p.groups[e.fromGroup].slice(3 * e.from, 3 * (e.to + 1));
      const room = Math.min(colours.length, 3 * (p.colorCount - e.at));
      p.groups[e.toGroup].splice(3 * e.at, room, ...colours.slice(0, room));
      break;
    }
    case 'bits':
      // What zova writes at 12 bits (each channel's high four bits) and reads back.
      if (e.bits === 12) p.groups = p.groups.map(g => g.map(v => 17 * (v >> 4)));
      if (e.bits === 12 || e.bits === 24) p.bits = e.bits;
      break;
  }
}

function replay() {
  const p = copyPalette(editor.base);
  for (const e of editor.edits.slice(0, editor.done)) apply(p, e);
  editor.palette = p;
  keepInside();
}

function keepInside() {
  const p = editor.palette;
  const clampTo = (v, n) => Math.min(Math.max(0, v), n - 1);
  editor.group = clampTo(editor.group, p.groups.length);
  editor.index = clampTo(editor.index, p.colorCount);
  editor.end = clampTo(editor.end, p.colorCount);
}

// Starts editing `base` afresh: no edits.
export function begin(base) {
  Object.assign(editor, { base: copyPalette(base), edits: [], done: 0, group: 0, index: 0, end: 0, preview: null, pick: null });
  replay();
}

export function discard() {
  Object.assign(editor, { base: null, edits: [], done: 0, palette: null, group: 0, index: 0, end: 0, preview: null, pick: null });
}

// Makes `e` the newest edit; the undone ones are gone.
export function edit(e) {
  if (!editor.palette) return;
  editor.edits.splice(editor.done, Infinity, e);
  editor.done++;
  editor.preview = null;
  editor.pick = null;
  apply(editor.palette, e);
  keepInside();
}

export const canUndo = () => editor.done > 0;
export const canRedo = () => editor.done < editor.edits.length;

export function undo() {
  if (!canUndo()) return;
  editor.done--;
  editor.preview = null;
  editor.pick = null;
  replay();
}

export function redo() {
  if (!canRedo()) return;
  apply(editor.palette, editor.edits[editor.done++]);
  editor.preview = null;
  editor.pick = null;
  keepInside();
}

// The colour shown at (g, i): the picker's, at the chosen colour while it
// moves; else the palette's, or the preview's shift of it where it lies in
// the chosen run.
export function shownColour(g, i) {
  if (editor.pick && g === editor.group && i === editor.end) return snapped(editor.pick, editor.palette.bits);
  const c = colourAt(editor.palette, g, i);
  const [from, to] = run();
  if (!editor.preview || g !== editor.group || i < from || i > to) return c;
  return shiftColour(c, editor.preview, editor.palette.bits);
}

// The groups of `p` in which a colour stands more than once: [{ group,
// repeats: [[index, index...] of one colour...] }]. Colour 0 takes part:
// it is the transparent one, but it is still a colour of the group.
export function repeats(p) {
  const found = [];
  p.groups.forEach((g, group) => {
    const seen = new Map();
    for (let i = 0; i < p.colorCount; i++) {
      const key = (g[3 * i] << 16) | (g[3 * i + 1] << 8) | g[3 * i + 2];
      if (!seen.has(key)) seen.set(key, []);
      seen.get(key).push(i);
    }
    const many = [...seen.values()].filter(list => list.length > 1);
    if (many.length) found.push({ group, repeats: many });
  });
  return found;
}

// One group as a hex list, a colour a line: the form the module converts
// back to a KiSS palette file.
export const hexList = g => {
  let text = '';
  for (let i = 0; i < g.length; i += 3) text += `${[g[i], g[i + 1], g[i + 2]].map(v => v.toString(16).padStart(2, '0')).join('')}\n`;
  return text;
};

const StorageKey = 'zova-editor';

// What `editor` keeps across a reload.
export function saved() {
  if (!editor.base) return null;
  const { base, edits, done, group, index, end } = editor;
  return { base, edits, done, group, index, end };
}

export function store(storage = globalThis.localStorage) {
  try {
    const kept = saved();
    if (kept) storage.setItem(StorageKey, JSON.stringify(kept));
    else storage.removeItem(StorageKey);
  } catch {
    // A browser that keeps nothing (or is full): the editor works on without.
  }
}

// Takes up what store() kept, where it is whole.
export function restore(storage = globalThis.localStorage) {
  let kept = null;
  try {
    kept = JSON.parse(storage.getItem(StorageKey) || 'null');
  } catch {
    kept = null;
  }
  const b = kept?.base;
  const whole = b && typeof b.name === 'string' && (b.bits === 12 || b.bits === 24) &&
    Number.isInteger(b.colorCount) && b.colorCount >= 1 && b.colorCount <= MaxColors &&
    Array.isArray(b.groups) && b.groups.length >= 1 && b.groups.length <= MaxGroups &&
    b.groups.every(g => Array.isArray(g) && g.length === 3 * b.colorCount && g.every(isByte)) &&
    Array.isArray(kept.edits) && kept.edits.every(e => e && typeof e.op === 'string') &&
    Number.isInteger(kept.done) && kept.done >= 0 && kept.done <= kept.edits.length;
  if (!whole) return false;
  Object.assign(editor, { base: b, edits: kept.edits, done: kept.done, preview: null, pick: null });
  for (const key of ['group', 'index', 'end']) editor[key] = Number.isInteger(kept[key]) ? kept[key] : 0;
  replay();
  return true;
}

// The chosen colours: { group, indices lowest first }. A stub of the
// selection's interface until selections of any colours come: the run.
export function selected() {
  const [from, to] = run();
  return { group: editor.group, indices: Array.from({ length: to - from + 1 }, (_, k) => from + k) };
}
