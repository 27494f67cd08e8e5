// The editor's side of the doll: which of the doll's palette files the
// edited palette is tried in place of, the cels that read it, the colours
// none of them reads, and a pick on the doll choosing its colour.

import { $, element } from './dom.js';
import { editor } from './editor.js';
import { chooseIn } from './editor_view.js';
import { followEditor } from './doll_draw.js';
import { paletteFiles, sameName } from './doll_names.js';
import { pixelOf } from './doll_readout.js';
import { render, state } from './state.js';
import { words } from './words.js';

const doll = state.doll;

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
export function renderEditing(w) {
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


// A pixel that reads a colour of the file edited on the doll: that colour,
// chosen in the editor.
export function pickPixel(d, x, y) {
  const p = pixelOf(d, x, y);
  const e = editor.palette;
  if (!p?.palette || p.index === null || !e || !doll.edited || !sameName(p.palette, doll.edited)) return;
  if (p.group < e.groups.length && p.index < e.colorCount) chooseIn(p.group, p.index, p.index);
}

export function mountEditing() {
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
}
