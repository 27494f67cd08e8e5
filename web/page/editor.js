// The palette editor's state and edits, without the page: a palette taken
// from what the page shows (its `base`), the edits made to it in order, and
// how many of them hold now (the rest are undone, ready to be redone). The
// palette shown is the base with those edits applied; every edit is a plain
// record, kept with its inverse (the colours it replaced), so that Undo and
// Redo cost one edit's work however long the history, and a reload takes up
// the stored palette instead of replaying the history.
//
// The chosen colours are any set of indices of one group (`editor.indices`,
// sorted, a new array at each change), with an anchor (`editor.index`, where
// a range starts) and a cursor (`editor.end`, the colour the picker edits).
//
// For the doll's side:
//   selected() → { group, indices }: the chosen colours, indices sorted, a
//     copy; indices is empty when nothing is chosen.
//
// The history in the browser's storage is shared by the page's tabs: store()
// writes only over a record that this tab wrote or read last; when another
// tab wrote one since (storageChanged() sees its `storage` event, or store()
// finds its stamp), `stored.elsewhere` holds and nothing is written until the
// tab loads that record (loadElsewhere) or keeps its own (keepMine). A store
// the browser refuses (full) sets `stored.failed`. Edits thrown away
// (discard) are kept, in storage too, until bringBack() or another begin().

import { oklabRamp, shiftColour, snapped } from './ramp.js';

export const MaxGroups = 32;
export const MaxColors = 256;
// A set of a doll's configuration selects a group by one digit.
export const SetGroups = 10;

export const editor = {
  base: null, // { name, bits, colorCount, groups: [[r, g, b, r, g, b...]...] } or null
  edits: [], // the records below, oldest first
  undos: [], // for each edit, what takes it back (see inverse())
  done: 0, // how many of `edits` hold
  palette: null, // the base with the edits that hold
  group: 0, // the group shown
  indices: [], // the chosen colours of `group`, sorted
  index: 0, // the anchor of a range
  end: 0, // the cursor: the colour the picker and hex field edit
  preview: null, // { hue, saturation, lightness } shown on the chosen colours, not yet an edit
  pick: null, // [r, g, b] shown at the cursor while the picker moves, not yet an edit
  saveBits: 24, // the depth of the saved file: chosen at saving, no edit
  thrown: null, // the editor as it was before its edits were thrown away, to bring back
};

// What the editor has done, counted for its tests: `applied` edits applied
// (an undo applies none), `replays` of a whole history.
export const work = { applied: 0, replays: 0 };

const copyPalette = p => ({ ...p, groups: p.groups.map(g => g.slice()) });

// The colours of a KiSS palette as the reader gave them (groups of r, g, b
// bytes): a base to edit.
export function paletteOf(name, { bitsPerColor, colorCount, groups }) {
  return { name, bits: bitsPerColor, colorCount, groups: groups.map(g => Array.from(g.subarray(0, colorCount * 3))) };
}

export const colourAt = (p, g, i) => p.groups[g].slice(3 * i, 3 * i + 3);

const isByte = v => Number.isInteger(v) && v >= 0 && v <= 255;
const isRgb = c => Array.isArray(c) && c.length === 3 && c.every(isByte);
const isShift = s => s && ['hue', 'saturation', 'lightness'].every(k => s[k] === undefined || Number.isFinite(s[k]));

// Applies one edit to `p` in place; an edit that no longer fits (a group
// that is gone) or is not whole (a record damaged in storage) changes
// nothing. 'ramp' (a shift of a run), 'copyRun' and 'bits' are the records
// of an older page, still taken up from storage.
function apply(p, e) {
  work.applied++;
  const has = g => Number.isInteger(g) && g >= 0 && g < p.groups.length;
  const inside = i => Number.isInteger(i) && i >= 0 && i < p.colorCount;
  const indices = list => Array.isArray(list) && list.length > 0 && list.every(inside);
  const put = (g, i, rgb) => p.groups[g].splice(3 * i, 3, ...rgb);
  switch (e.op) {
    case 'colour':
      if (has(e.group) && inside(e.index) && isRgb(e.rgb)) put(e.group, e.index, snapped(e.rgb, p.bits));
      break;
    case 'shift':
      if (!has(e.group) || !indices(e.indices) || !isShift(e.shift)) break;
      for (const i of new Set(e.indices)) put(e.group, i, shiftColour(colourAt(p, e.group, i), e.shift, p.bits));
      break;
    case 'swap': {
      if (!has(e.group) || !inside(e.a) || !inside(e.b)) break;
      const a = colourAt(p, e.group, e.a);
      put(e.group, e.a, colourAt(p, e.group, e.b));
      put(e.group, e.b, a);
      break;
    }
    case 'blend':
      if (!has(e.group) || !indices(e.indices) || !isRgb(e.from) || !isRgb(e.to)) break;
      oklabRamp(e.from, e.to, e.indices.length, p.bits).forEach((rgb, k) => put(e.group, e.indices[k], rgb));
      break;
    case 'copy':
      if (!has(e.fromGroup) || !has(e.toGroup) || !indices(e.indices)) break;
      for (const i of e.indices) put(e.toGroup, i, colourAt(p, e.fromGroup, i));
      break;
    case 'ramp':
      if (!has(e.group) || !inside(e.from) || !inside(e.to) || !isShift(e.shift)) break;
      for (let i = e.from; i <= e.to; i++) put(e.group, i, shiftColour(colourAt(p, e.group, i), e.shift, p.bits));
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

// What takes `after` back to `before` (the same palette before and after one
// edit): { bits, pop } for a group added at the end, { bits, insert, colours }
// for one removed, else { bits, put: [group, index, r, g, b, ...] } of the
// colours that changed.
function inverse(before, after) {
  const bits = before.bits;
  const n = before.groups.length;
  if (after.groups.length === n + 1) return { bits, pop: true };
  if (after.groups.length === n - 1) {
    let k = 0;
    while (k < n - 1 && before.groups[k].every((v, j) => v === after.groups[k][j])) k++;
    return { bits, insert: k, colours: before.groups[k].slice() };
  }
  const put = [];
  before.groups.forEach((g, at) => {
    const now = after.groups[at];
    for (let j = 0; j < g.length; j += 3) {
      if (g[j] !== now[j] || g[j + 1] !== now[j + 1] || g[j + 2] !== now[j + 2]) put.push(at, j / 3, g[j], g[j + 1], g[j + 2]);
    }
  });
  return { bits, put };
}

function unapply(p, u) {
  if (u.pop) p.groups.pop();
  else if (u.colours) p.groups.splice(u.insert, 0, u.colours.slice());
  else for (let k = 0; k < u.put.length; k += 5) p.groups[u.put[k]].splice(3 * u.put[k + 1], 3, ...u.put.slice(k + 2, k + 5));
  p.bits = u.bits;
}

// Does `u` take a palette of `groups` groups of `count` colours back whole?
function isInverse(u, groups, count) {
  if (!u || !(u.bits === 12 || u.bits === 24)) return false;
  if (u.pop === true) return groups > 1;
  if (u.colours) return Number.isInteger(u.insert) && u.insert >= 0 && u.insert <= groups && groups < MaxGroups &&
    Array.isArray(u.colours) && u.colours.length === 3 * count && u.colours.every(isByte);
  if (!Array.isArray(u.put) || u.put.length % 5) return false;
  for (let k = 0; k < u.put.length; k += 5) {
    const [g, i, ...rgb] = u.put.slice(k, k + 5);
    if (!Number.isInteger(g) || g < 0 || g >= groups || !Number.isInteger(i) || i < 0 || i >= count || !rgb.every(isByte)) return false;
  }
  return true;
}

// Applies edit `e` to the palette, keeping what takes it back.
function applyKept(e) {
  const before = copyPalette(editor.palette);
  apply(editor.palette, e);
  return inverse(before, editor.palette);
}

// The palette of the base with the first `done` edits, and their inverses:
// once, for a stored record that lacks them.
function replay() {
  work.replays++;
  editor.palette = copyPalette(editor.base);
  editor.undos = editor.edits.slice(0, editor.done).map(applyKept);
  keepInside();
}

function keepInside() {
  const p = editor.palette;
  const clampTo = (v, n) => Math.min(Math.max(0, v), n - 1);
  editor.group = clampTo(editor.group, p.groups.length);
  editor.index = clampTo(editor.index, p.colorCount);
  editor.end = clampTo(editor.end, p.colorCount);
  if (editor.indices.some(i => i >= p.colorCount)) editor.indices = editor.indices.filter(i => i < p.colorCount);
}

const fresh = () => ({ edits: [], undos: [], done: 0, group: 0, indices: [0], index: 0, end: 0, preview: null, pick: null });

// Starts editing `base` afresh: no edits, colour 0 of group 0 chosen, the
// save depth the palette's own.
export function begin(base) {
  Object.assign(editor, fresh(), { base: copyPalette(base), palette: copyPalette(base), saveBits: base.bits, thrown: null });
  dirtyFrom = 0;
}

// Throws the edits away, and keeps them for bringBack().
export function discard() {
  const { base, edits, undos, done, palette, group, indices, index, end, saveBits } = editor;
  const thrown = base ? { base, edits, undos, done, palette, group, indices, index, end, saveBits } : null;
  Object.assign(editor, fresh(), { base: null, palette: null, indices: [], thrown });
}

export function bringBack() {
  if (!editor.thrown) return;
  Object.assign(editor, editor.thrown, { preview: null, pick: null, thrown: null });
  dirtyFrom = 0;
}

// Makes `e` the newest edit; the undone ones are gone.
export function edit(e) {
  if (!editor.palette) return;
  editor.edits.splice(editor.done, Infinity, e);
  editor.undos.splice(editor.done, Infinity, applyKept(e));
  dirtyFrom = Math.min(dirtyFrom, editor.done);
  editor.done++;
  editor.preview = null;
  editor.pick = null;
  keepInside();
}

export const canUndo = () => editor.done > 0;
export const canRedo = () => editor.done < editor.edits.length;

export function undo() {
  if (!canUndo()) return;
  editor.done--;
  unapply(editor.palette, editor.undos[editor.done]);
  editor.preview = null;
  editor.pick = null;
  keepInside();
}

export function redo() {
  if (!canRedo()) return;
  editor.undos[editor.done] = applyKept(editor.edits[editor.done]);
  dirtyFrom = Math.min(dirtyFrom, editor.done);
  editor.done++;
  editor.preview = null;
  editor.pick = null;
  keepInside();
}

// The chosen colours.
export const selected = () => ({ group: editor.group, indices: editor.indices.slice() });

const sortedSet = list => [...new Set(list)].sort((a, b) => a - b);
const inRange = i => Math.min(Math.max(0, i), editor.palette.colorCount - 1);
const range = (a, b) => Array.from({ length: Math.abs(b - a) + 1 }, (_, k) => Math.min(a, b) + k);

function chosen(indices, anchor, cursor) {
  editor.indices = sortedSet(indices.filter(i => Number.isInteger(i) && i >= 0 && i < editor.palette.colorCount));
  editor.index = anchor;
  editor.end = cursor;
  editor.preview = null;
  editor.pick = null;
}

// The choices below each clear the preview and the picker's colour.
// Colour `i` alone.
export function chooseOne(i) {
  const at = inRange(i);
  chosen([at], at, at);
}

// The range from the anchor to `i`, in place of the chosen colours or
// (`add`) with them; the anchor stays.
export function chooseTo(i, add = false) {
  const at = inRange(i);
  chosen([...(add ? editor.indices : []), ...range(editor.index, at)], editor.index, at);
}

// Colour `i` added to the chosen colours, or taken out of them; it becomes the anchor.
export function toggle(i) {
  const at = inRange(i);
  const had = editor.indices.includes(at);
  chosen(had ? editor.indices.filter(k => k !== at) : [...editor.indices, at], at, at);
}

// The cursor to `i`, the chosen colours as they are.
export function moveCursor(i) {
  editor.end = inRange(i);
  editor.pick = null;
}

// `indices` of `group`, in place of the chosen colours or (`add`, in the
// same group) with them; the cursor at the last of them. Returns the group
// the editor showed before.
export function chooseSet(group, indices, { add = false } = {}) {
  const was = editor.group;
  editor.group = Math.min(Math.max(0, group), editor.palette.groups.length - 1);
  const list = sortedSet(indices.filter(i => Number.isInteger(i) && i >= 0 && i < editor.palette.colorCount));
  const last = list.length ? list.at(-1) : editor.end;
  chosen([...(add && was === editor.group ? editor.indices : []), ...list], list.length ? list[0] : editor.index, last);
  return was;
}

// A mask of the chosen colours, made again only when they change.
let mask = { of: null, bits: new Uint8Array(MaxColors) };
export function isChosen(i) {
  if (mask.of !== editor.indices) {
    mask = { of: editor.indices, bits: new Uint8Array(MaxColors) };
    for (const k of editor.indices) mask.bits[k] = 1;
  }
  return mask.bits[i] === 1;
}

// The colour shown at (g, i): the picker's, at the cursor while it moves;
// else the palette's, or the preview's shift of it where it is chosen.
export function shownColour(g, i) {
  if (editor.pick && g === editor.group && i === editor.end) return snapped(editor.pick, editor.palette.bits);
  const c = colourAt(editor.palette, g, i);
  if (!editor.preview || g !== editor.group || !isChosen(i)) return c;
  return shiftColour(c, editor.preview, editor.palette.bits);
}

// What a save at `bits` bits changes of `p`: [{ group, index, from, to }]
// of every colour whose value it does not hold (12 bits keep each
// channel's high four bits, as zova writes them).
export function depthChanges(p, bits) {
  const found = [];
  if (bits !== 12) return found;
  p.groups.forEach((g, group) => {
    for (let i = 0; i < p.colorCount; i++) {
      const from = g.slice(3 * i, 3 * i + 3);
      const to = from.map(v => 17 * (v >> 4));
      if (to.some((v, k) => v !== from[k])) found.push({ group, index: i, from, to });
    }
  });
  return found;
}

// Indices, sorted, as runs [first, last].
export function runsOf(list) {
  const runs = [];
  for (const i of list) {
    if (runs.length && runs.at(-1)[1] === i - 1) runs.at(-1)[1] = i;
    else runs.push([i, i]);
  }
  return runs;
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

// The stored record: a head (StorageKey) of the base, the palette of the
// edits that hold, how many edits there are and the editor's place, and the
// edits with their inverses in chunks of ChunkSize (StorageKey-e-N), so that
// a store writes the head and the chunks that changed only.
const StorageKey = 'zova-editor';
const ChunkSize = 256;
const chunkKey = c => `${StorageKey}-e-${c}`;
// Who wrote the stored record last: this tab's key and a count.
const StampKey = 'zova-editor-stamp';
const tab = Math.random().toString(36).slice(2);
let writes = 0;
// The lowest edit changed since the last store (Infinity: none), and how
// many edits the stored record holds.
let dirtyFrom = 0;
let storedCount = 0;

export const stored = {
  stamp: null, // the stamp of the record this tab wrote or read last
  elsewhere: false, // another tab wrote the record since
  failed: false, // the browser refused the last store
};

// The head of what `editor` keeps across a reload.
// The head of what `editor` keeps across a reload: its edits, or those it
// threw away (`thrown`), to bring back after the reload too.
export function saved() {
  const kept = editor.base ? editor : editor.thrown;
  if (!kept) return null;
  const { base, done, palette, group, indices, index, end, saveBits } = kept;
  return { base, count: kept.edits.length, done, palette, group, indices, index, end, saveBits, thrown: !editor.base };
}

const stampOf = storage => {
  try {
    return storage.getItem(StampKey);
  } catch {
    return null;
  }
};

function write(storage, stamp) {
  const head = saved();
  const kept = editor.base ? editor : editor.thrown;
  const count = head ? head.count : 0;
  const first = dirtyFrom < count ? Math.floor(dirtyFrom / ChunkSize) : Math.ceil(count / ChunkSize);
  for (let c = first; c * ChunkSize < count; c++) {
    const from = c * ChunkSize;
    const to = Math.min(count, from + ChunkSize);
    storage.setItem(chunkKey(c), JSON.stringify({ edits: kept.edits.slice(from, to), undos: kept.undos.slice(from, to) }));
  }
  if (head) storage.setItem(StorageKey, JSON.stringify(head));
  else storage.removeItem(StorageKey);
  for (let c = Math.ceil(count / ChunkSize); c * ChunkSize < storedCount; c++) storage.removeItem(chunkKey(c));
  storage.setItem(StampKey, stamp);
  stored.stamp = stamp;
  storedCount = count;
  dirtyFrom = Infinity;
}

export function store(storage = globalThis.localStorage) {
  if (stored.elsewhere) return;
  if (stampOf(storage) !== stored.stamp) {
    stored.elsewhere = true;
    return;
  }
  try {
    write(storage, `${tab}:${++writes}`);
    stored.failed = false;
  } catch {
    stored.failed = true;
  }
}

// Another tab's change of the stored record (a `storage` event).
export function storageChanged(event) {
  if ((event.key === StampKey && event.newValue !== stored.stamp) || event.key === null) stored.elsewhere = true;
}

// Takes up the record another tab stored (or, where it threw its edits
// away, none), in place of this tab's edits.
export function loadElsewhere(storage = globalThis.localStorage) {
  stored.elsewhere = false;
  // No record: this tab's edits go; a record of edits thrown away: restore() threw them.
  if (!restore(storage) && editor.base) {
    discard();
    editor.thrown = null;
  }
}

// Stores this tab's edits over the record another tab stored.
export function keepMine(storage = globalThis.localStorage) {
  stored.elsewhere = false;
  stored.stamp = stampOf(storage);
  storedCount = Math.max(storedCount, readHead(storage)?.count || 0);
  dirtyFrom = 0;
  store(storage);
}

const parsed = (storage, key) => {
  try {
    return JSON.parse(storage.getItem(key) || 'null');
  } catch {
    return null;
  }
};
const readHead = storage => {
  const head = parsed(storage, StorageKey);
  return head && Number.isInteger(head.count) && head.count >= 0 ? head : null;
};

// The stored edits and their inverses, from the head's count of them;
// an older page's record holds its edits in the head.
function readEdits(storage, head) {
  if (Array.isArray(head.edits)) return { edits: head.edits, undos: [] };
  const edits = [];
  const undos = [];
  for (let c = 0; c * ChunkSize < head.count; c++) {
    const chunk = parsed(storage, chunkKey(c));
    const size = Math.min(ChunkSize, head.count - c * ChunkSize);
    if (!chunk || !Array.isArray(chunk.edits) || chunk.edits.length < size) return null;
    edits.push(...chunk.edits.slice(0, size));
    undos.push(...(Array.isArray(chunk.undos) ? chunk.undos.slice(0, size) : []));
  }
  return { edits, undos };
}

const isPalette = (b, count) => b && typeof b.name === 'string' && (b.bits === 12 || b.bits === 24) &&
  Number.isInteger(b.colorCount) && b.colorCount >= 1 && b.colorCount <= MaxColors &&
  (count === undefined || b.colorCount === count) &&
  Array.isArray(b.groups) && b.groups.length >= 1 && b.groups.length <= MaxGroups &&
  b.groups.every(g => Array.isArray(g) && g.length === 3 * b.colorCount && g.every(isByte));

// Takes up what store() kept, where it is whole: its palette and inverses
// where they are whole too, else the base with its edits replayed. Edits
// thrown away come back as `editor.thrown`, and restore() says false.
export function restore(storage = globalThis.localStorage) {
  stored.stamp = stampOf(storage);
  const head = parsed(storage, StorageKey);
  const b = head?.base;
  const read = head && isPalette(b) && (Array.isArray(head.edits) || (Number.isInteger(head.count) && head.count >= 0))
    ? readEdits(storage, head) : null;
  const whole = read && read.edits.every(e => e && typeof e.op === 'string') &&
    Number.isInteger(head.done) && head.done >= 0 && head.done <= read.edits.length;
  if (!whole) return false;
  const thrown = head.thrown === true;
  Object.assign(editor, fresh(), { base: b, edits: read.edits, done: head.done, thrown: null });
  for (const key of ['group', 'index', 'end']) editor[key] = Number.isInteger(head[key]) ? head[key] : 0;
  editor.indices = Array.isArray(head.indices) ? sortedSet(head.indices.filter(i => Number.isInteger(i) && i >= 0)) : [editor.end];
  editor.saveBits = head.saveBits === 12 || head.saveBits === 24 ? head.saveBits : b.bits;
  const p = head.palette;
  // The inverses, checked from the newest back: each must fit the palette it takes back.
  let fits = isPalette(p, b.colorCount) && read.undos.length >= head.done;
  for (let k = head.done - 1, groups = p?.groups.length; fits && k >= 0; k--) {
    const u = read.undos[k];
    fits = isInverse(u, groups, b.colorCount);
    if (u?.pop) groups--;
    else if (u?.colours) groups++;
  }
  if (fits) {
    editor.palette = p;
    editor.undos = read.undos.slice(0, head.done);
    keepInside();
  } else {
    replay();
  }
  // What storage holds is this record, but an older page's, which is written anew.
  storedCount = Array.isArray(head.edits) ? 0 : head.count;
  dirtyFrom = Array.isArray(head.edits) ? 0 : Infinity;
  if (thrown) {
    discard();
    return false;
  }
  return true;
}
