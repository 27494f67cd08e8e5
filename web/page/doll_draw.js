// The doll's drawings, asked of the worker: every set of the configuration,
// then again with the merged palette in place of the files chosen and the
// edited palette in place of its file, following each edit.

import { editor, shownColour } from './editor.js';
import { redrawnInPlace } from './doll_view.js';
import { leaf, paletteFiles } from './doll_names.js';
import { render, state } from './state.js';
import { ask } from './worker-client.js';
import { followPlay } from './play.js';

const doll = state.doll;

// The merged palette offered to the doll: the page's merge, where it wrote one.
export function mergedPalette() {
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
export const editedOn = () => Boolean(doll.edited && edited.bytes && editor.palette);
// The editor's state the edited palette drawn last was built from (editedKey), or null.
export const drawnEdit = () => edited.key;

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

export function followEditor() {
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
export function replacedFiles() {
  const merged = mergedPalette() ? doll.replace.filter(n => !editedOn() || n !== doll.edited) : [];
  return editedOn() ? [...merged, doll.edited] : merged;
}

// The groups offered: those of the palettes that replace a file, where
// one does, else those of the doll's largest palette file.
export function groupCount() {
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
export async function drawMerged(edit = null) {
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
  followPlay();
  return true;
}

// The files the doll in play is drawn with in place of its own, as the
// drawings with replacements are: { extra, replacements }.
export function playSources() {
  const merged = mergedPalette();
  const extra = [];
  const replacements = {};
  if (doll.replace.length > 0 && merged) {
    extra.push({ name: ':merged:', bytes: merged.bytes });
    for (const from of doll.replace) replacements[from] = ':merged:';
  }
  if (editedOn()) {
    extra.push({ name: ':edited:', bytes: edited.bytes });
    replacements[doll.edited] = ':edited:';
  }
  return { extra, replacements };
}

// A merged palette holds 32 groups at most.
const MaxGroupsShown = 32;

