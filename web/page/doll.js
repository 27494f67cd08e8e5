// "Try it on a doll": a doll's files (chosen, a folder, a .zip or a .lzh), its
// sets drawn by the module in the worker, with the merged palette in place
// of one of the doll's palette files beside the originals, and what stands
// under the pointer or the keyboard cursor.

import { describePixel } from '../zova.js';
import { $, element, isolated } from './dom.js';
import { droppedFiles } from './dropped.js';
import { editor, SetGroups, shownColour } from './editor.js';
import { chooseIn } from './editor_view.js';
import { rowSources } from './outcome.js';
import { save } from './save.js';
import { withGroups } from './cnf_copy.js';
import { render, state } from './state.js';
import { words } from './words.js';
import { ask } from './worker-client.js';
import { readZip } from './zip.js';

const doll = state.doll;
const leaf = name => name.split(/[\\/]/).pop();

// What went wrong with an archive, kept as its fault so that it is told in
// the language shown: { file, fault, details, message (English, for a fault
// without words of its own) }.
const archiveError = (file, fault, details, message) => ({ file: file.name, fault, details, message });

// A new doll, in place of the one before: its files, archives unpacked; a
// later file of a name (any case) replaces an earlier one, as one folder
// holds one file of a name.
export async function addDollFiles(fileList) {
  const generation = ++doll.generation;
  doll.error = '';
  const byName = new Map();
  for (const file of fileList) {
    if (/\.zip$/i.test(file.name)) {
      try {
        for (const entry of await readZip(file)) {
          const name = leaf(entry.name);
          byName.set(name.toLowerCase(), { name, file: entry.bytes });
        }
      } catch (e) {
        doll.error = archiveError(file, e.fault, e.details ?? [], e.message);
      }
    } else if (/\.(lzh|lha)$/i.test(file.name)) {
      if (!doll.lzh) {
        doll.error = archiveError(file, 'cannotLzh', [], '');
        continue;
      }
      // Unpacked in the worker; the files before a damaged one are kept.
      const reply = await ask('unlzh', { file });
      if (reply.failure !== undefined) continue;
      for (const entry of reply.files) {
        const name = leaf(entry.name);
        byName.set(name.toLowerCase(), { name, file: entry.bytes });
      }
      if (reply.error) doll.error = archiveError(file, reply.fault, [reply.name, reply.method], reply.error);
    } else {
      byName.set(file.name.toLowerCase(), { name: file.name, file });
    }
  }
  if (generation !== doll.generation) return;
  await openDoll([...byName.values()]);
}

// Puts `files` in the worker as the doll, the one before gone, and draws it.
async function openDoll(files) {
  const generation = ++doll.generation;
  doll.files = files;
  doll.drawings = doll.mergedDrawings = doll.uses = null;
  doll.cnf = configurations()[0] ?? '';
  doll.replace = [];
  doll.edited = '';
  doll.copy = {};
  hideReadout();
  await ask('dollOpen', { files: files.map(f => ({ name: f.name, file: f.file })) });
  if (generation === doll.generation) await drawDoll();
}

// No doll.
export function clearDoll() {
  doll.error = '';
  return openDoll([]);
}

const configurations = () => doll.files.filter(f => /\.cnf$/i.test(f.name)).map(f => f.name);

// The merged palette offered to the doll: the page's merge, where it wrote one.
function mergedPalette() {
  const out = state.result?.output;
  return out && !out.palette.error ? { name: leaf(out.name), bytes: out.bytes } : null;
}

// Draws every set of the configuration, then again with the replacements.
export async function drawDoll() {
  const generation = ++doll.generation;
  doll.drawings = doll.mergedDrawings = doll.uses = null;
  if (!doll.cnf) return render();
  const reply = await ask('dollDraw', { cnf: doll.cnf, extra: [], replacements: {}, group: doll.group });
  if (generation !== doll.generation || reply.failure !== undefined) return render();
  doll.drawings = reply.drawings;
  doll.uses = reply.uses;
  const palettes = new Set(paletteFiles());
  doll.replace = doll.replace.filter(name => palettes.has(name));
  if (!palettes.has(doll.edited)) doll.edited = '';
  await drawMerged();
}

// The edited palette on the doll: its bytes as zova writes them, of the
// colours the editor shows (a preview's and the picker's too), and the
// editor's state they were built from (editedKey).
let edited = { key: null, bytes: null };
const editedOn = () => Boolean(doll.edited && edited.bytes && editor.palette);

// The colours the editor shows, group after group: r, g, b of each.
function editedColours() {
  const p = editor.palette;
  const out = new Uint8Array(p.groups.length * p.colorCount * 3);
  p.groups.forEach((g, at) => {
    if (at === editor.group && (editor.pick || editor.preview)) {
      for (let i = 0; i < p.colorCount; i++) out.set(shownColour(at, i), 3 * (at * p.colorCount + i));
    } else {
      out.set(g.slice(0, 3 * p.colorCount), 3 * at * p.colorCount);
    }
  });
  return out;
}

// What the edited palette's colours follow from, without going through
// them: every edit is a new record, a preview and a picker's colour new
// values. null: nothing edited on the doll.
function editedKey() {
  const p = editor.palette;
  if (!p || !doll.edited) return null;
  const shown = editor.pick || editor.preview ? [editor.group, editor.index, editor.end] : [];
  return [doll.edited, p, p.bits, editor.done, editor.edits[editor.done - 1], editor.pick, editor.preview, ...shown];
}
const sameKey = (a, b) => a === b || (Boolean(a && b) && a.length === b.length && a.every((k, i) => k === b[i]));

// An edit redraws the doll at once when it is idle, else once its drawing is
// done and a frame has passed: one drawing at a time, and of the changes
// made meanwhile only the newest is drawn.
let wanted = null;
let frame = 0;
let redrawing = false;

function followEditor() {
  const key = editedKey();
  if (sameKey(key, wanted)) return;
  wanted = key;
  // At once: the worker writes and draws while the page shows the edit.
  if (!frame && !redrawing) redrawEdited();
}

async function redrawEdited() {
  frame = 0;
  redrawing = true;
  const key = wanted = editedKey();
  let again = false;
  if (!sameKey(key, edited.key)) {
    if (key) {
      const p = editor.palette;
      const colours = editedColours();
      again = !(await drawMerged({ key, colours, groups: p.groups.length, count: p.colorCount, bits: p.bits }));
    } else {
      edited = { key, bytes: null };
      if (doll.drawings) await drawMerged();
    }
  }
  redrawing = false;
  if ((again || !sameKey(wanted, key)) && !frame) frame = requestAnimationFrame(redrawEdited);
}

// The doll's palette files drawn in other colours than their own: the
// merged palette's, then the edited one.
function replacedFiles() {
  const merged = mergedPalette() ? doll.replace.filter(n => !editedOn() || n !== doll.edited) : [];
  return editedOn() ? [...merged, doll.edited] : merged;
}

// The groups offered: those of the palettes that replace a file, where
// one does, else those of the doll's largest palette file.
function groupCount() {
  const counts = [];
  if (doll.replace.length > 0 && mergedPalette()) counts.push(state.result.output.palette.groupCount);
  if (editedOn()) counts.push(editor.palette.groups.length);
  if (counts.length) return Math.max(...counts);
  return Math.max(0, ...(doll.drawings?.[0]?.palettes ?? []).map(p => p.groupCount));
}

// Draws every set again with the merged palette in place of the files chosen.
// A reply to a request older than the last is dropped: `mergedRequest`
// counts these drawings, doll.generation the doll's own. With `edit` (the
// editor's colours, their key and counts), the edited palette is written
// and drawn in one request that leaves the rest of the page as it is, and
// the canvases shown take the new pixels; false: dropped, to be drawn again.
let mergedRequest = 0;
async function drawMerged(edit = null) {
  const request = ++mergedRequest;
  const generation = doll.generation;
  const stale = () => request !== mergedRequest || generation !== doll.generation;
  const merged = mergedPalette();
  // The merged and the edited files under names no doll file has.
  const name = merged && `:merged:${merged.name}`;
  const extra = [];
  const replacements = {};
  if (doll.replace.length > 0 && merged) {
    extra.push({ name, bytes: merged.bytes });
    for (const from of doll.replace) replacements[from] = name;
  }
  const editing = edit ? Boolean(doll.edited && editor.palette) : editedOn();
  if (editing) {
    if (!edit) extra.push({ name: ':edited:', bytes: edited.bytes });
    replacements[doll.edited] = ':edited:';
  }
  const written = edit && { colours: edit.colours, groups: edit.groups, count: edit.count, bits: edit.bits };
  const options = edit ? { quiet: true, transfer: [edit.colours.buffer] } : {};
  const replacing = extra.length > 0 || editing;
  // The drawings shown stay until their successors come.
  if (!replacing) doll.mergedDrawings = null;
  if (doll.view !== 'groups') doll.groupDrawings = null;
  let reply = null;
  if (replacing && doll.drawings && doll.view !== 'groups') {
    reply = await ask('dollDraw', { cnf: doll.cnf, extra, replacements, group: doll.group,
      sets: doll.view === 'one' ? [doll.set] : null, edited: written }, options);
  } else if (doll.view === 'groups' && doll.drawings) {
    reply = await ask('dollDraw', { cnf: doll.cnf, extra, replacements, set: doll.set,
      groups: Math.min(groupCount(), MaxGroupsShown), edited: written }, options);
  } else if (edit) {
    // No doll drawn: the bytes alone.
    reply = await ask('dollDraw', { cnf: doll.cnf, extra, replacements, sets: [], edited: written }, options);
  }
  if (stale()) return false;
  const failed = !reply || reply.failure !== undefined;
  if (edit) {
    edited = { key: edit.key, bytes: failed ? null : reply.edited ?? null };
    // Nothing written (or drawn): the doll as it is without the edited palette.
    if (!edited.bytes) return drawMerged().then(() => true);
  }
  const before = doll.view === 'groups' ? doll.groupDrawings : doll.mergedDrawings;
  const drawings = reply && doll.drawings ? (failed ? null : reply.drawings) : null;
  if (doll.view === 'groups') doll.groupDrawings = drawings;
  else if (reply) doll.mergedDrawings = drawings;
  if (!edit || !redrawnInPlace(before, drawings)) render();
  return true;
}

// A merged palette holds 32 groups at most.
const MaxGroupsShown = 32;

const paletteFiles = () => (doll.drawings?.[0]?.palettes ?? []).map(p => p.name);

// What stands at pixel (x, y) of a drawing as the page holds it (its RGBA,
// as on its canvas): describePixel's answer, of a drawing of that one pixel.
function pixelOf(d, x, y) {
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
function placeReadout(x, y, below = y) {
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

function hideReadout() {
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

function moved(cursor, d, e) {
  const clamp = (v, size) => Math.min(size - 1, Math.max(0, v));
  if (e.key === 'Home') return { x: 0, y: e.ctrlKey || e.metaKey ? 0 : cursor.y };
  if (e.key === 'End') return { x: d.width - 1, y: e.ctrlKey || e.metaKey ? d.height - 1 : cursor.y };
  const step = Steps[e.key];
  if (!step) return null;
  const by = e.shiftKey && e.key.startsWith('Arrow') ? 10 : 1;
  return { x: clamp(cursor.x + step[0] * by, d.width), y: clamp(cursor.y + step[1] * by, d.height) };
}

// A drawing as a canvas of its own pixels, shown at a whole multiple, under
// its visible label, in a box with the keyboard cursor's mark.
function canvasOf(d, label, shortLabel, diff) {
  const canvas = element('canvas', 'doll-canvas');
  canvas.width = d.width;
  canvas.height = d.height;
  const scale = Math.max(1, Math.min(8, Math.floor(320 / Math.max(d.width, d.height))));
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
  const tell = () => {
    const p = pixelOf(d, cursor.x, cursor.y);
    if (!p) return false;
    const w = words();
    const colour = `(${p.rgb.join(', ')})`;
    const at = { name: w.dollAt(label, cursor.x, cursor.y) };
    const name = n => (n === null ? n : { name: n });
    $('doll-pixel').replaceChildren(...(p.cel === null
      ? isolated(w.dollBackground, at, name(p.palette), p.group, colour)
      : p.index === null
        ? isolated(w.dollTrueColour, at, name(p.cel), colour)
        : isolated(w.dollIndexed, at, name(p.cel), name(p.palette), p.group, p.index, colour)));
    return true;
  };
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

// A pixel that reads a colour of the file edited on the doll: that colour,
// chosen in the editor.
function pickPixel(d, x, y) {
  const p = pixelOf(d, x, y);
  const e = editor.palette;
  if (!p?.palette || p.index === null || !e || !doll.edited || !sameName(p.palette, doll.edited)) return;
  if (p.group < e.groups.length && p.index < e.colorCount) chooseIn(p.group, p.index, p.index);
}

// A drawing's picture, made once for its labels: an edit redraws only the
// drawings it changes.
const pictures = new WeakMap();
function pictureOf(d, label, shortLabel, diff) {
  const key = `${label}\n${shortLabel}\n${Boolean(diff)}`;
  const had = pictures.get(d);
  if (had?.key === key) return had.picture;
  pictures.set(d, { key, ...canvasOf(d, label, shortLabel, diff) });
  return pictures.get(d).picture;
}

// The drawings `after` of the sets or groups of `before`, which the page
// shows, put in their canvases (and their counts of pixels that differ)
// where nothing else the page shows of the doll changes: false where it
// must be shown anew.
function redrawnInPlace(before, after) {
  if (!drawn || !before || !after || before.length !== after.length) return false;
  const same = (a, b) => a.set === b.set && a.group === b.group && a.drawn === b.drawn &&
    a.width === b.width && a.height === b.height && (!a.drawn || pictures.get(a)?.picture.isConnected);
  if (!before.every((b, i) => same(b, after[i]))) return false;
  const key = dollKey();
  const changing = new Set([DrawnAt.merged, DrawnAt.groups]);
  if (!key.every((k, i) => changing.has(i) || k === drawn[i])) return false;
  const w = words();
  before.forEach((b, i) => {
    const a = after[i];
    if (!a.drawn) return;
    const entry = pictures.get(b);
    const inSet = doll.view !== 'groups';
    entry.paint(a, inSet && doll.highlight ? a.diff : null);
    pictures.delete(b);
    pictures.set(a, entry);
    const note = inSet && entry.picture.closest('figure')?.querySelector('.doll-diff');
    if (note) note.textContent = w.dollDiffer(a.diff.count);
  });
  drawn = key;
  return true;
}

function setFigure(d, merged, highlight) {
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
function groupsFigure(drawings) {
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

// The reports of every set: those of all sets once, the others after the
// sets they were made in.
function reportsOf(drawings) {
  const sets = new Map();
  for (const d of drawings) {
    for (const line of d.reports) {
      if (!sets.has(line)) sets.set(line, []);
      if (!sets.get(line).includes(d.set)) sets.get(line).push(d.set);
    }
  }
  return [...sets].map(([line, of]) => ({ line, sets: of.length === drawings.length ? null : of }));
}

const sameName = (a, b) => leaf(a).toLowerCase() === leaf(b).toLowerCase();

// What the merged palette does to the doll, in sentences: where its groups
// came from, which group each set shows, the groups no set can select, and
// where a replaced file's cels now read colours that are not their own.
function explanation(merged) {
  const r = state.result;
  if (!merged || doll.replace.length === 0 || !doll.drawings || !r?.outcome?.output) return [];
  const w = words();
  const rows = rowSources(r);
  const lines = [];
  // Runs of rows from one file's consecutive groups, or added by /p.
  for (let from = 0; from < rows.length;) {
    let to = from;
    const a = rows[from];
    while (to + 1 < rows.length && (a === null ? rows[to + 1] === null
      : rows[to + 1]?.file === a.file && rows[to + 1].group === a.group + to + 1 - from)) ++to;
    lines.push(a === null ? w.dollGroupsAdded(merged.name, from, to)
      : w.dollGroupsFrom(merged.name, from, to, a.file, a.group, a.group + to - from));
    from = to + 1;
  }
  const shows = new Map();
  for (const d of doll.drawings) {
    if (!d.drawn) continue;
    if (!shows.has(d.group)) shows.set(d.group, []);
    shows.get(d.group).push(d.set);
  }
  const groups = [...shows.keys()].sort((a, b) => a - b);
  lines.push(w.dollSetsShow(groups.map(g => [g, shows.get(g)])));
  // A set line names a group of 0-9.
  if (rows.length > 10) {
    const files = [...new Set(rows.slice(10).filter(Boolean).map(row => row.file))];
    lines.push(w.dollUnselectable(merged.name, 10, rows.length - 1, files));
  }
  for (const file of doll.replace) {
    const own = new Map();
    rows.forEach((row, at) => {
      if (row && sameName(row.file, file)) own.set(row.group, at);
    });
    if (own.size === 0) {
      lines.push(w.dollNotMerged(file, merged.name));
      continue;
    }
    for (const g of groups) {
      if (g >= rows.length) {
        lines.push(w.dollMissingGroup(file, g, merged.name, rows.length));
        continue;
      }
      const holder = rows[g];
      if (holder && sameName(holder.file, file) && holder.group === g) continue;
      lines.push(w.dollMovedColours(file, g, holder, own.get(g) ?? null));
    }
  }
  return lines;
}

// The names in a report of the core: the configuration's at its start,
// and the file the text names, before the words that follow a name.
const NamedInReport = [
  /^(more than \d+ (?:cels|palette files): )(.*)( is ignored)$/s,
  new RegExp('^()(.*?)( cannot be opened| ends before its pixels do: not drawn| is not a cel: not drawn'
    + '| ends before its colours do| is not a palette file zova reads| uses palette file \\d+ of \\d+: .*'
    + '| has \\d+ groups?, the set uses group .*| lies (?:partly )?outside the playfield'
    + '| uses colour \\d+ beyond .*| is not a palette file of the configuration: .*|: a colon with no set after it: .*)$', 's'),
];

// A report line as nodes, its names isolated.
function reportParts(line) {
  const head = line.startsWith(doll.cnf) ? /^(:\d+)?: (.*)$/s.exec(line.slice(doll.cnf.length)) : null;
  if (!head) return [line];
  const parts = [element('bdi', '', doll.cnf), `${head[1] ?? ''}: `];
  const named = NamedInReport.map(r => r.exec(head[2])).find(Boolean);
  if (!named) return [...parts, head[2]];
  return [...parts, named[1], element('bdi', '', named[2]), named[3]];
}

// A report line as nodes, in the page's language where its words have the
// report's pattern, else as the core said it: { parts, lang }.
function reportItem(line) {
  const head = line.startsWith(doll.cnf) ? /^(:\d+)?: (.*)$/s.exec(line.slice(doll.cnf.length)) : null;
  const said = head && words().dollReport(head[2]);
  if (!said) return { parts: reportParts(line), lang: 'en' };
  const args = said.args.map(a => (/^\d+$/.test(a) ? a : { name: a }));
  return { parts: [element('bdi', '', doll.cnf), `${head[1] ?? ''}: `, ...isolated(said.say, ...args)],
    lang: state.language };
}

// Indices lowest first as runs [first, last], in words.
function ranges(list) {
  const runs = [];
  for (const i of list) {
    if (runs.length && runs.at(-1)[1] === i - 1) runs.at(-1)[1] = i;
    else runs.push([i, i]);
  }
  return words().editorColours(runs);
}

// The cels of the doll drawn with the edited file that read a colour, as
// [number in the cel list, cel, colours it reads].
function editedCels() {
  const d = doll.drawings?.[0];
  if (!d || !doll.edited || !doll.uses) return [];
  return d.cels.flatMap((c, i) => (doll.uses[i]?.length && sameName(d.palettes[c.palette]?.name ?? '', doll.edited)
    ? [[i, c, doll.uses[i]]] : []));
}

// The editor's side of the doll: which file the edited palette is tried in
// place of, the cels that read it, and the colours none of them reads.
let editingDrawn = null;
function renderEditing(w) {
  followEditor();
  const p = editor.palette;
  const names = paletteFiles();
  const key = [p?.colorCount, names.join('\n'), doll.edited, doll.uses, doll.drawings, state.language];
  if (!p || (editingDrawn && key.every((k, i) => k === editingDrawn[i]))) return;
  const select = $('editor-doll');
  // New options only for new files or words: the focus stays on the list.
  if (key[1] !== editingDrawn?.[1] || key[5] !== editingDrawn?.[5]) {
    select.replaceChildren(new Option(w.editorDollNone, ''), ...names.map(n => new Option(n, n)));
  }
  editingDrawn = key;
  select.value = doll.edited;
  select.disabled = names.length === 0;
  $('editor-doll-note').textContent = names.length === 0 ? w.editorDollNoDoll : doll.edited ? w.editorDollPick : '';
  const cels = editedCels();
  // The cels with a colour inside the palette make a run.
  const runs = cels.filter(([, , uses]) => uses[0] < p.colorCount);
  $('editor-cel-row').hidden = runs.length === 0;
  $('editor-cel').replaceChildren(...runs.map(([i, c]) => new Option(c.name, String(i))));
  $('editor-cel-note').textContent = '';
  const unused = [];
  if (cels.length) {
    const read = new Set(cels.flatMap(([, , uses]) => uses));
    for (let i = 1; i < p.colorCount; ++i) if (!read.has(i)) unused.push(i);
  }
  $('editor-doll-reports').replaceChildren(...(!cels.length ? []
    : [element('li', '', unused.length ? w.editorUnused(doll.cnf, doll.edited, ranges(unused)) : w.editorAllUsed(doll.cnf, doll.edited))]));
}

// The configuration copy's choices: a group for each set, its own at first.
let copyDrawn = null;
function renderCopy(w) {
  const key = [doll.drawings, state.language];
  if (copyDrawn && key.every((k, i) => k === copyDrawn[i])) return;
  copyDrawn = key;
  const drawings = doll.drawings ?? [];
  $('doll-copy').hidden = drawings.length === 0;
  $('doll-copy-sets').replaceChildren(...drawings.map(d => {
    const label = element('label', 'doll-toggle', `${w.dollSetOption(d.set)} `);
    const select = element('select');
    select.dataset.set = String(d.set);
    const groups = [...Array(SetGroups).keys()];
    if (d.setGroup >= SetGroups) groups.push(d.setGroup);
    const chosen = doll.copy[d.set] ?? d.setGroup;
    select.append(...groups.map(g => new Option(w.dollGroupOption(g), String(g), false, g === chosen)));
    // A set whose line gives no group that was read has no digits to change.
    select.disabled = !d.setGroupDigits;
    label.append(select, ...(d.setGroupDigits ? [] : [' ', element('span', 'note', w.dollCopyNoGroup)]));
    return label;
  }));
  $('doll-copy-save').textContent = w.dollCopySave(doll.cnf);
}

// The copy of the configuration, downloaded under its own name.
async function saveCopy() {
  const entry = doll.files.find(f => f.name === doll.cnf);
  if (!entry) return;
  const bytes = entry.file instanceof Blob ? new Uint8Array(await entry.file.arrayBuffer()) : entry.file;
  const changes = Object.entries(doll.copy).map(([set, group]) => ({ d: doll.drawings?.[set], group }))
    .filter(({ d, group }) => d?.setGroupDigits && group !== d.setGroup).map(({ d, group }) => ({ ...d.setGroupDigits, group }));
  save(doll.cnf, withGroups(bytes, changes));
}

// What the doll's section shows follows from; `DrawnAt`: where the drawings
// with replacements stand in it.
let drawn = null;
const dollKey = () => [doll.drawings, doll.mergedDrawings, doll.groupDrawings, doll.group, doll.view, doll.set, doll.highlight,
  doll.error, doll.files, doll.replace, doll.edited, editedOn(), groupCount(), state.result, state.language];
const DrawnAt = { merged: 1, groups: 2 };

export function renderDoll() {
  const w = words();
  renderEditing(w);
  renderCopy(w);
  const key = dollKey();
  if (drawn && key.every((k, i) => k === drawn[i])) return;
  // A readout in the language before is stale; the next pointer move or key tells it again.
  if (drawn && drawn.at(-1) !== state.language) hideReadout();
  drawn = key;
  $('doll-or-drop').replaceChildren(...w.dollOrDrop.map((part, i) => (i % 2 ? element('code', '', part) : part)));
  const fault = doll.error && w.dollFault[doll.error.fault];
  const details = doll.error ? doll.error.details.map(d => (typeof d === 'string' ? { name: d } : d)) : [];
  $('doll-error').replaceChildren(...(!doll.error ? []
    : [element('bdi', '', doll.error.file), ': ', ...(fault ? isolated(fault, ...details) : [doll.error.message])]));
  $('doll-count').textContent = doll.files.length === 0 ? '' : w.dollCount(doll.files.length);
  $('doll-clear').disabled = doll.files.length === 0;
  const cnf = $('doll-cnf');
  cnf.replaceChildren(...configurations().map(n => new Option(n, n, false, n === doll.cnf)));
  cnf.disabled = cnf.options.length === 0;
  const merged = mergedPalette();
  const replace = $('doll-replace-files');
  const names = paletteFiles();
  replace.replaceChildren(...names.map(name => {
    const label = element('label', 'doll-toggle');
    const box = element('input');
    box.type = 'checkbox';
    box.value = name;
    box.checked = doll.replace.includes(name);
    box.disabled = !merged;
    label.append(box, ` ${name}`);
    return label;
  }));
  if (names.length === 0) replace.append(element('span', 'note', w.dollNone));
  $('doll-replace').disabled = !merged || names.length === 0;
  $('doll-merged').textContent = merged ? w.dollMerged(merged.name) : w.dollNoMerged;
  const explained = explanation(merged);
  $('doll-explain').hidden = explained.length === 0;
  $('doll-explain-list').replaceChildren(...explained.map(text => element('li', '', text)));
  const sets = doll.drawings?.length ?? 0;
  const setChoice = $('doll-set');
  setChoice.replaceChildren(...[...Array(sets).keys()].map(s => new Option(w.dollSetOption(s), String(s), false, s === doll.set)));
  setChoice.disabled = doll.view === 'all' || sets === 0;
  const groupChoice = $('doll-group');
  const groups = groupCount();
  groupChoice.replaceChildren(new Option(w.dollGroupAsSet, '', false, doll.group === null),
    ...[...Array(groups).keys()].map(g => new Option(w.dollGroupOption(g), String(g), false, g === doll.group)));
  groupChoice.disabled = sets === 0 || doll.view === 'groups';
  $('doll-highlight').checked = doll.highlight;
  $('doll-view').value = doll.view;

  const reports = $('doll-reports');
  reports.setAttribute('aria-label', w.dollReports);
  const listed = reportsOf(doll.drawings ?? []);
  reports.replaceChildren(...listed.map(({ line, sets: of }) => {
    const said = reportItem(line);
    const item = element('li');
    item.append(...(of ? [w.dollReportOfSets(of)] : []), ...said.parts);
    // The core's words, where the page has none of its own, in English.
    if (said.lang !== state.language) item.lang = said.lang;
    return item;
  }));
  reports.hidden = listed.length === 0;
  if (doll.view === 'groups') {
    $('doll-sets').replaceChildren(...(doll.groupDrawings ? [groupsFigure(doll.groupDrawings)] : []));
    return;
  }
  const shown = (doll.drawings ?? []).filter(d => doll.view === 'all' || d.set === doll.set);
  $('doll-sets').replaceChildren(...shown.map(d =>
    setFigure(d, doll.mergedDrawings?.find(m => m.set === d.set) ?? null, doll.highlight)));
}

// Wires the section's controls.
export function mountDoll() {
  const choose = (input) => input.addEventListener('change', e => {
    addDollFiles([...e.target.files]);
    e.target.value = '';
  });
  choose($('doll-choose'));
  choose($('doll-folder'));
  const zone = $('doll-drop');
  zone.addEventListener('dragover', e => {
    e.preventDefault();
    e.stopPropagation();
    zone.classList.add('over');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('over'));
  zone.addEventListener('drop', e => {
    e.preventDefault();
    e.stopPropagation();
    zone.classList.remove('over');
    droppedFiles(e.dataTransfer).then(addDollFiles);
  });
  $('doll-cnf').addEventListener('change', e => {
    doll.cnf = e.target.value;
    doll.copy = {};
    drawDoll();
  });
  $('doll-replace').addEventListener('change', e => {
    const name = e.target.value;
    doll.replace = e.target.checked
      ? paletteFiles().filter(n => n === name || doll.replace.includes(n))
      : doll.replace.filter(n => n !== name);
    drawMerged();
  });
  $('doll-clear').addEventListener('click', () => clearDoll());
  $('doll-set').addEventListener('change', e => {
    doll.set = Number(e.target.value);
    drawMerged();
  });
  $('doll-view').addEventListener('change', e => {
    doll.view = ['one', 'groups'].includes(e.target.value) ? e.target.value : 'all';
    drawMerged();
  });
  $('doll-group').addEventListener('change', e => {
    doll.group = e.target.value === '' ? null : Number(e.target.value);
    drawDoll();
  });
  $('editor-doll').addEventListener('change', e => {
    doll.edited = e.target.value;
    render();
  });
  $('editor-cel-run').addEventListener('click', () => {
    const found = editedCels().find(([i]) => String(i) === $('editor-cel').value);
    if (!found) return;
    const [, c, uses] = found;
    // A cel may read colours past the palette's end; the run ends at its end.
    const inside = uses.filter(i => i < editor.palette.colorCount);
    if (!inside.length) return;
    chooseIn(editor.group, inside[0], inside.at(-1));
    $('editor-cel-note').textContent = words().editorCelUses(c.name, ranges(uses), inside[0], inside.at(-1));
  });
  $('doll-copy-sets').addEventListener('change', e => {
    doll.copy[e.target.dataset.set] = Number(e.target.value);
  });
  $('doll-copy-save').addEventListener('click', saveCopy);
  $('doll-highlight').addEventListener('change', e => {
    doll.highlight = e.target.checked;
    render();
  });
}
