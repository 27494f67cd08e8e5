// The editor's side of the doll: which of the doll's palette files the
// edited palette is tried in place of, the cels that read it, the colours
// none of them reads, and a pick on the doll choosing its colour.

import { $, element } from './dom.js';
import { begin, editor, paletteOf, selected, store } from './editor.js';
import { selectIn } from './editor_view.js';
import { followEditor } from './doll_draw.js';
import { recalled, remember } from './doll_memory.js';
import { paletteFiles, sameName } from './doll_names.js';
import { pixelOf } from './doll_readout.js';
import { render, state } from './state.js';
import { words } from './words.js';
import { ask } from './worker-client.js';

const doll = state.doll;

// Indices lowest first as runs [first, last], in words.
export function ranges(list) {
  const runs = [];
  for (const i of list) {
    if (runs.length && runs.at(-1)[1] === i - 1) runs.at(-1)[1] = i;
    else runs.push([i, i]);
  }
  return words().editorColours(runs);
}

// The cels of the doll drawn with the edited file that read a colour, as
// [number in the cel list, cel, colours it reads].
export function editedCels() {
  const d = doll.drawings?.[0];
  if (!d || !doll.edited || !doll.uses) return [];
  return d.cels.flatMap((c, i) => (doll.uses[i]?.length && sameName(d.palettes[c.palette]?.name ?? '', doll.edited)
    ? [[i, c, doll.uses[i]]] : []));
}

// The editor's side of the doll: which file the edited palette is tried in
// place of, the cels that read it, and the colours none of them reads.
let editingDrawn = null;
export function renderEditing(w) {
  followEditor();
  const p = editor.palette;
  const names = paletteFiles();
  const key = [p?.colorCount, names.join('\n'), doll.edited, doll.uses, doll.drawings, state.language, p?.name];
  if (!p || (editingDrawn && key.every((k, i) => k === editingDrawn[i]))) return;
  const select = $('editor-doll');
  // New options only for new files or words: the focus stays on the list.
  if (key[1] !== editingDrawn?.[1] || key[5] !== editingDrawn?.[5]) {
    select.replaceChildren(new Option(w.editorDollNone, ''), ...names.map(n => new Option(n, n)));
  }
  editingDrawn = key;
  select.value = doll.edited;
  select.disabled = names.length === 0;
  const record = recalled();
  $('editor-doll-note').textContent = record && !doll.edited && record.doll !== ''
    ? w.studioEditsOf(record.palette, record.doll)
    : names.length === 0 ? w.editorDollNoDoll : doll.edited ? w.editorDollPick : '';
  const cels = editedCels();
  // The cels with a colour inside the palette can be chosen.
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


// Runs `choose` (which shows the chosen colour in the editor's grid) with
// the window kept where it is: a pick on the doll never scrolls the page.
function inPlace(choose) {
  const { scrollX: x, scrollY: y } = window;
  choose();
  if (window.scrollX !== x || window.scrollY !== y) window.scrollTo(x, y);
}

// The offer after a pick: the picked cel's colours, or the one colour.
export let offer = null; // { group, index, cel, uses } or null

// A pixel that reads a colour of the file edited on the doll: that colour,
// chosen in the editor, in the group the pixel is drawn in; a move to
// another group is said.
export function pickPixel(d, x, y) {
  const p = pixelOf(d, x, y);
  const e = editor.palette;
  if (!p?.palette || p.index === null || !e || !doll.edited || !sameName(p.palette, doll.edited)) return;
  if (p.group >= e.groups.length || p.index >= e.colorCount) return;
  const moved = p.group !== editor.group;
  doll.set = d.set;
  inPlace(() => selectIn(p.group, [p.index]));
  const top = d.cel[y * d.width + x];
  const uses = top > 0 && doll.drawings?.[0]?.cels[top - 1]?.name === p.cel ? doll.uses?.[top - 1] ?? null : null;
  offer = { group: p.group, index: p.index, cel: p.cel, uses: uses?.filter(i => i < e.colorCount) ?? null };
  const w = words();
  $('editor-view-note').textContent = moved ? w.studioMovedGroup(p.group) : '';
  render();
}

// The editor in the group the set chosen draws the edited palette in (the
// doll's chooser's group, where one is chosen), its colours still chosen.
export function followSet() {
  const e = editor.palette;
  if (!e || !doll.edited) return;
  const d = doll.drawings?.find(s => s.set === doll.set);
  const g = doll.group ?? d?.palettes.find(p => sameName(p.name, doll.edited))?.group;
  if (g === undefined || g === editor.group || g >= e.groups.length) return;
  const { indices } = selected();
  inPlace(() => selectIn(g, indices));
}

// Opens the doll's palette file `name` in the editor, tried on the doll in
// its own place, in the group the set shown draws it in.
export async function openInEditor(name) {
  const reply = await ask('dollPalette', { name });
  if (reply.failure !== undefined || reply.error) {
    $('doll-edit-note').textContent = reply.error === 'gone' ? words().studioMissing(name) : words().studioCannotOpen(name);
    return;
  }
  begin(paletteOf(name, reply));
  const d = doll.drawings?.find(s => s.set === doll.set) ?? doll.drawings?.[0];
  const group = d?.palettes.find(p => sameName(p.name, name))?.group ?? 0;
  editor.group = Math.min(group, editor.palette.groups.length - 1);
  store();
  doll.edited = name;
  offer = null;
  $('doll-edit-note').textContent = '';
  $('editor-view-note').textContent = '';
  remember();
  render();
  $('editor-grid').focus({ preventScroll: true });
  $('editor').scrollIntoView({ block: 'start' });
}

export function mountEditing() {
  $('editor-doll').addEventListener('change', e => {
    doll.edited = e.target.value;
    remember();
    render();
  });
  $('editor-view-cel').addEventListener('click', () => {
    if (offer?.uses?.length) inPlace(() => selectIn(offer.group, offer.uses));
  });
  $('editor-view-one').addEventListener('click', () => {
    if (offer) inPlace(() => selectIn(offer.group, [offer.index]));
  });
  $('editor-cel-run').addEventListener('click', () => {
    const found = editedCels().find(([i]) => String(i) === $('editor-cel').value);
    if (!found) return;
    const [, c, uses] = found;
    // A cel may read colours past the palette's end: those it reads within it are chosen.
    const inside = uses.filter(i => i < editor.palette.colorCount);
    if (!inside.length) return;
    selectIn(editor.group, inside);
    $('editor-cel-note').textContent = words().editorCelUses(c.name, ranges(uses), ranges(inside));
  });
}
