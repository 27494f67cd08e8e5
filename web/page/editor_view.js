// The palette editor on the page: which palette to edit, its swatches (a
// multi-select listbox), the cursor colour's picker and hex field, the
// operations on the chosen colours, the groups, the reports and the save.
// The state is `editor` (editor.js); every change is an edit, kept in the
// browser's storage at once, and a tab is told when another tab's store or
// a full storage keeps its edits from being stored.
//
// The swatches: a click (a tap) chooses one colour, Shift+click the range
// from the anchor, Ctrl+click or Cmd+click adds or removes one; with the
// mode "taps add or remove" on, a plain tap does too. From the keyboard the
// arrow keys, Home and End move and choose, Shift with them chooses the
// range, Ctrl or Cmd with them moves the cursor alone, Space adds or removes
// the cursor's colour, Shift+Space adds the range, Ctrl+A chooses all.
//
// For the doll's side:
//   chooseIn(group, from, to): the range from-to of `group`, as selectIn.
//   selectIn(group, indices, { add = false }): those colours of `group` in
//     place of the chosen ones, or (`add`, in the same group) with them; the
//     editor shows that group, and says so where it showed another.

import { $, element, isolated } from './dom.js';
import {
  begin, bringBack, canRedo, canUndo, chooseOne, chooseSet, chooseTo, colourAt, depthChanges, discard, edit,
  editor, hexList, isChosen, keepMine, loadElsewhere, MaxGroups, moveCursor, paletteOf, redo, repeats, restore,
  runsOf, SetGroups, shownColour, storageChanged, store, stored, toggle, undo,
} from './editor.js';
import { baseName, exportFormats, exportName } from './exchange.js';
import { parseHex, snapped, toHex } from './ramp.js';
import { save } from './save.js';
import { outline } from './sheet.js';
import { render, state } from './state.js';
import { words } from './words.js';
import { ask } from './worker-client.js';

const PerLine = 16;

// The palettes the page shows, as [key, name, palette]: every chosen file
// that was read, and the merged result.
function sources() {
  const list = [];
  for (const f of state.files) {
    const p = f.palette;
    if (p && !p.error && !p.unread && p.groupCount > 0 && p.colorCount > 0) list.push([`file:${f.id}`, f.name, p]);
  }
  const out = state.result?.output;
  if (out?.palette && !out.palette.error && out.palette.groupCount > 0 && out.palette.colorCount > 0) {
    list.push(['merged', out.name, out.palette]);
  }
  return list;
}

function changed() {
  store();
  render();
}

function act(e) {
  edit(e);
  changed();
}

// After a change of the chosen colours: the shift back to zero, the cursor
// in view.
function chose() {
  $('editor-moved').textContent = '';
  resetShift();
  changed();
  $(`editor-c-${editor.end}`)?.scrollIntoView?.({ block: 'nearest' });
}

function selected(group, indices, { add = false, anchor, cursor } = {}) {
  if (!editor.palette) return;
  const was = chooseSet(group, indices, { add });
  if (anchor !== undefined) editor.index = anchor;
  if (cursor !== undefined) editor.end = cursor;
  chose();
  if (was !== editor.group) $('editor-moved').textContent = words().editorGroupMoved(was, editor.group);
}

export const selectIn = (group, indices, { add = false } = {}) => selected(group, indices, { add });

export function chooseIn(group, from, to) {
  const list = [];
  for (let i = Math.min(from, to); i <= Math.max(from, to); i++) list.push(i);
  // The anchor where the range began, as a Shift+click from `from` leaves it.
  selected(group, list, { anchor: from, cursor: to });
}

// A pointer's or key's choice of colour `i`.
function pointed(i, { shift = false, toggled = false } = {}) {
  if (toggled && shift) chooseTo(i, true);
  else if (toggled) toggle(i);
  else if (shift) chooseTo(i);
  else chooseOne(i);
  chose();
}

let tapsToggle = false;

function resetShift() {
  for (const key of ['hue', 'saturation', 'lightness']) {
    $(`editor-${key}`).value = '0';
    $(`editor-${key}-value`).textContent = '0';
  }
}

function shift() {
  const value = key => Number($(`editor-${key}`).value) || 0;
  return { hue: value('hue'), saturation: value('saturation'), lightness: value('lightness') };
}

function keyed(e) {
  const p = editor.palette;
  const steps = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -PerLine, ArrowDown: PerLine };
  const ctrl = e.ctrlKey || e.metaKey;
  if (e.key === ' ' || e.key === 'Spacebar') {
    e.preventDefault();
    pointed(editor.end, { shift: e.shiftKey, toggled: true });
    return;
  }
  if (ctrl && !e.shiftKey && e.key.toLowerCase() === 'a') {
    e.preventDefault();
    selectIn(editor.group, [...Array(p.colorCount).keys()]);
    return;
  }
  let to = null;
  if (e.key in steps) to = editor.end + steps[e.key];
  else if (e.key === 'Home') to = 0;
  else if (e.key === 'End') to = p.colorCount - 1;
  if (to === null || to < 0 || to >= p.colorCount) {
    if (to !== null) e.preventDefault();
    return;
  }
  e.preventDefault();
  if (ctrl && !e.shiftKey) {
    moveCursor(to);
    render();
    $(`editor-c-${to}`)?.scrollIntoView?.({ block: 'nearest' });
  } else {
    pointed(to, { shift: e.shiftKey });
  }
}

// The grid's cells, one a colour, made or dropped to `count`; their
// colours and states are set by renderGrid.
function gridCells(count) {
  const grid = $('editor-grid');
  while (grid.children.length > count) grid.lastChild.remove();
  while (grid.children.length < count) {
    const i = grid.children.length;
    const cell = element('div', i === 0 ? 'editor-cell transparent' : 'editor-cell');
    cell.id = `editor-c-${i}`;
    cell.setAttribute('role', 'option');
    cell.dataset.index = i;
    grid.append(cell);
  }
  return grid.children;
}

function renderGrid(w) {
  const p = editor.palette;
  const cells = gridCells(p.colorCount);
  for (let i = 0; i < p.colorCount; i++) {
    const cell = cells[i];
    const colour = shownColour(editor.group, i);
    const hex = toHex(colour);
    if (cell.dataset.hex !== hex) {
      cell.dataset.hex = hex;
      cell.style.background = hex;
      // The outline and colour 0's mark in a shade that stands out from it, as the swatches'.
      cell.style.color = toHex(outline(colour));
    }
    const label = w.editorCell(i, hex, i === 0);
    if (cell.dataset.label !== label) {
      cell.dataset.label = label;
      cell.setAttribute('aria-label', label);
    }
    const chosen = String(isChosen(i));
    if (cell.getAttribute('aria-selected') !== chosen) cell.setAttribute('aria-selected', chosen);
    cell.classList.toggle('editor-cursor', i === editor.end);
  }
  $('editor-grid').setAttribute('aria-activedescendant', `editor-c-${editor.end}`);
}

function options(select, values, label, chosen) {
  const texts = values.map(label);
  const same = select.options.length === values.length &&
    [...select.options].every((o, k) => o.value === String(values[k]) && o.textContent === texts[k]);
  if (!same) {
    select.replaceChildren(...values.map((v, k) => {
      const o = element('option', '', texts[k]);
      o.value = String(v);
      return o;
    }));
  }
  if (chosen !== undefined && select.value !== String(chosen)) select.value = String(chosen);
}

const setField = (id, value) => {
  const field = $(id);
  if (document.activeElement !== field && field.value !== value) field.value = value;
};

// What the palettes offered were last drawn from, so that a render with
// nothing new for them (a thousand files being read) costs nothing.
let drawnSources = null;

function renderStart(w) {
  const out = state.result?.output;
  const key = `${state.filesVersion} ${state.inputsVersion} ${state.language}`;
  const busy = Boolean(editor.base && editor.done > 0);
  if (key === drawnSources?.key && out === drawnSources.out && busy === drawnSources.busy) return;
  const list = sources();
  drawnSources = { key, out, busy };
  const select = $('editor-source');
  const kept = select.value;
  const names = new Map(list.map(([k, name]) => [k, k === 'merged' ? `${name} (${w.editorMerged})` : name]));
  options(select, [...names.keys()], k => names.get(k));
  if (names.has(kept)) select.value = kept;
  $('editor-begin').disabled = list.length === 0 || busy;
  $('editor-begin-note').textContent = list.length === 0 ? w.editorNothing : busy ? w.editorBusy : '';
}

function renderReports(w) {
  const p = editor.palette;
  const items = [element('li', '', w.editorTransparent)];
  for (const { group, repeats: found } of repeats(p)) {
    for (const list of found) {
      items.push(element('li', '', w.editorRepeat(group, w.editorColours(runsOf(list)), toHex(colourAt(p, group, list[0])))));
    }
  }
  if (items.length === 1) items.push(element('li', '', w.editorNoRepeats));
  const box = $('editor-reports');
  const texts = items.map(i => i.textContent);
  if (box.dataset.texts !== texts.join('\n')) {
    box.dataset.texts = texts.join('\n');
    box.replaceChildren(...items);
  }
}

// The colours a save at the chosen depth changes, as lines: one per group
// and change, its colours in ranges; after a few, how many more.
const ShownChanges = 12;
let depthDrawn = null;
function renderDepth(w) {
  const p = editor.palette;
  const key = [p, editor.done, editor.edits[editor.done - 1], p.groups.length, editor.saveBits, state.language];
  if (depthDrawn && key.every((k, i) => k === depthDrawn[i])) return;
  depthDrawn = key;
  const changes = depthChanges(p, editor.saveBits);
  const lines = new Map();
  for (const { group, index, from, to } of changes) {
    const at = `${group} ${toHex(from)} ${toHex(to)}`;
    if (!lines.has(at)) lines.set(at, { group, from: toHex(from), to: toHex(to), indices: [] });
    lines.get(at).indices.push(index);
  }
  const all = [...lines.values()];
  const items = all.slice(0, ShownChanges).map(l => element('li', '', w.editorDepthItem(l.group, w.editorColours(runsOf(l.indices)), l.from, l.to)));
  if (all.length > ShownChanges) items.push(element('li', '', w.editorDepthMore(all.length - ShownChanges)));
  $('editor-depth-text').textContent = changes.length ? w.editorDepthChanges(changes.length) : w.editorDepthNone(editor.saveBits);
  $('editor-depth-list').replaceChildren(...items);
}

// The notes outside the editor's body: edits thrown away, another tab's
// store, a store the browser refused.
let titleDrawn = null;
function renderNotes(w) {
  const thrown = !editor.palette && editor.thrown;
  $('editor-thrown').hidden = !thrown;
  if (thrown) $('editor-thrown-text').replaceChildren(...isolated(w.editorThrown, { name: thrown.base.name }));
  $('editor-elsewhere').hidden = !stored.elsewhere;
  // A tab with nothing of its own to store has nothing to keep.
  $('editor-elsewhere-text').textContent = editor.base ? w.editorElsewhere : w.editorElsewhereIdle;
  $('editor-keep-mine').hidden = !editor.base;
  $('editor-store-failed').hidden = !stored.failed;
}

// The ramp's two colours follow the chosen colours: the first and the last.
let rampFor = null;

export function renderEditor() {
  const w = words();
  renderStart(w);
  renderNotes(w);
  const body = $('editor-body');
  body.hidden = !editor.palette;
  if (!editor.palette) return;
  const p = editor.palette;
  const groups = p.groups.length;
  const title = [p.name, groups, p.colorCount, p.bits, state.language].join('\n');
  if (title !== titleDrawn) {
    titleDrawn = title;
    $('editor-title').replaceChildren(...isolated(w.editorTitle, { name: p.name }, groups, p.colorCount, p.bits));
  }
  $('editor-undo').disabled = !canUndo();
  $('editor-redo').disabled = !canRedo();
  const groupList = [...Array(groups).keys()];
  options($('editor-group'), groupList, g => w.editorGroupOption(g, g >= SetGroups), editor.group);
  $('editor-set-note').textContent = groups > SetGroups ? w.editorSetGroups : '';
  renderGrid(w);

  const list = editor.indices;
  const colour = colourAt(p, editor.group, editor.end);
  const hex = toHex(colour);
  $('editor-chosen').textContent = list.length === 1 && list[0] === editor.end
    ? w.editorChosen(editor.group, editor.end, hex, editor.end === 0)
    : list.length === 0 ? w.editorChosenNone(editor.group, editor.end, hex)
      : w.editorChosenSet(editor.group, w.editorColours(runsOf(list)), list.length);
  setField('editor-picker', hex.toLowerCase());
  setField('editor-hex', hex);
  $('editor-snap').textContent = p.bits === 12 ? w.editorSnap : '';
  setField('editor-list', w.editorColours(runsOf(list)));
  $('editor-mode').setAttribute('aria-pressed', String(tapsToggle));
  for (const key of ['hue', 'saturation', 'lightness']) $(`editor-${key}-value`).textContent = $(`editor-${key}`).value;
  const shifted = Object.values(shift()).some(Boolean);
  $('editor-recolour').disabled = !shifted || list.length === 0;
  $('editor-unshift').disabled = !shifted;
  $('editor-swap').disabled = list.length !== 2;
  if (rampFor !== list) {
    rampFor = list;
    $('editor-ramp-from').value = list.length ? toHex(colourAt(p, editor.group, list[0])) : '';
    $('editor-ramp-to').value = list.length ? toHex(colourAt(p, editor.group, list.at(-1))) : '';
    $('editor-ramp-note').textContent = '';
  }
  $('editor-ramp').disabled = list.length < 2;

  const others = groupList.filter(g => g !== editor.group);
  options($('editor-copy-group'), others, g => w.editorGroupOption(g, g >= SetGroups));
  $('editor-copy').disabled = others.length === 0 || list.length === 0;
  $('editor-add').disabled = groups >= MaxGroups;
  $('editor-remove').disabled = groups <= 1;
  options($('editor-move-to'), groupList, g => w.editorGroupOption(g, g >= SetGroups));
  $('editor-move').disabled = groups <= 1;
  $('editor-groups-note').textContent = w.editorLimits(groups);
  renderReports(w);

  if ($('editor-bits').value !== String(editor.saveBits)) $('editor-bits').value = String(editor.saveBits);
  renderDepth(w);
  options($('editor-format'), ['kcf', ...exportFormats.map(([f]) => f).filter(f => f !== 'kcf')], f => (f === 'kcf' ? w.editorKcf : w.formatName[f]));
  options($('editor-save-group'), groupList, g => w.exportGroupOption(g));
  $('editor-save-group').hidden = $('editor-format').value === 'kcf' || groups < 2;
  $('editor-save-group').previousElementSibling.hidden = $('editor-save-group').hidden;
}

// The edited palette as zova writes it at the chosen depth: each group
// converted from a hex list by the module, as zova-pal converts one, and
// merged by zova.
async function saveEdited() {
  const p = editor.palette;
  const note = $('editor-save-note');
  const base = baseName(p.name);
  const built = await ask('build', { groups: p.groups.map(hexList), bits: editor.saveBits, name: `${base}.kcf` });
  if (!built.bytes) {
    note.textContent = built.error || built.failure || '';
    return;
  }
  const format = $('editor-format').value;
  if (format === 'kcf') {
    note.textContent = '';
    save(`${base}.kcf`, built.bytes);
    return;
  }
  const group = Number($('editor-save-group').value) || 0;
  const out = exportName(base, format, group, p.groups.length);
  const reply = await ask('export', { bytes: built.bytes, format, group, name: out });
  note.textContent = reply.error || '';
  if (reply.bytes) save(out, reply.bytes);
}

// Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y) in the editor, or with nothing
// focused; never in a text field, which keeps its own undo.
function shortcut(e) {
  if (!editor.palette || !(e.ctrlKey || e.metaKey) || e.altKey) return;
  const t = e.target;
  if (!(t === document || t === document.body || t.closest?.('#editor'))) return;
  if (t.localName === 'input' && t.type === 'text') return;
  const key = e.key.toLowerCase();
  if (key === 'z' && !e.shiftKey) {
    e.preventDefault();
    undo();
    changed();
  } else if ((key === 'z' && e.shiftKey) || key === 'y') {
    e.preventDefault();
    redo();
    changed();
  }
}

// The cursor's colour set to `rgb`: one edit, the chosen colours as they are.
function setColour(rgb) {
  const p = editor.palette;
  if (!rgb) return;
  const old = colourAt(p, editor.group, editor.end);
  if (snapped(rgb, p.bits).every((v, k) => v === old[k])) {
    editor.pick = null;
    $('editor-hex').value = toHex(old);
    render();
    return;
  }
  act({ op: 'colour', group: editor.group, index: editor.end, rgb });
  $('editor-hex').value = toHex(colourAt(editor.palette, editor.group, editor.end));
}

// "3, 5-9" (or with en dashes, tildes, Japanese commas): the indices, or
// null where a part is not an index of the palette.
function parseList(text, count) {
  const parts = String(text).split(/[\s,、]+/).filter(Boolean);
  const out = [];
  for (const part of parts) {
    const m = /^(\d+)(?:[-–~～](\d+))?$/.exec(part);
    if (!m) return null;
    const a = Number(m[1]);
    const b = m[2] === undefined ? a : Number(m[2]);
    if (a >= count || b >= count) return null;
    for (let i = Math.min(a, b); i <= Math.max(a, b); i++) out.push(i);
  }
  return out;
}

export function mountEditor() {
  restore();
  globalThis.addEventListener?.('storage', e => {
    storageChanged(e);
    render();
  });
  $('editor-begin').addEventListener('click', () => {
    const found = sources().find(([key]) => key === $('editor-source').value);
    if (!found) return;
    begin(paletteOf(found[1], found[2]));
    resetShift();
    changed();
    $('editor-grid').focus();
  });
  $('editor-discard').addEventListener('click', () => {
    if (!editor.edits.length) {
      discard();
      changed();
      $('editor-bring-back').focus();
      return;
    }
    $('editor-discard-text').replaceChildren(...isolated(words().editorDiscardAsk, { name: editor.palette.name }, editor.edits.length));
    $('editor-discard-ask').hidden = false;
    $('editor-discard-no').focus();
  });
  $('editor-discard-no').addEventListener('click', () => {
    $('editor-discard-ask').hidden = true;
    $('editor-discard').focus();
  });
  $('editor-discard-yes').addEventListener('click', () => {
    $('editor-discard-ask').hidden = true;
    discard();
    changed();
    $('editor-bring-back').focus();
  });
  $('editor-bring-back').addEventListener('click', () => {
    bringBack();
    resetShift();
    changed();
    $('editor-grid').focus();
  });
  $('editor-load-other').addEventListener('click', () => {
    loadElsewhere();
    resetShift();
    render();
  });
  $('editor-keep-mine').addEventListener('click', () => {
    keepMine();
    render();
  });
  $('editor-undo').addEventListener('click', () => {
    undo();
    changed();
  });
  $('editor-redo').addEventListener('click', () => {
    redo();
    changed();
  });
  const grid = $('editor-grid');
  grid.addEventListener('keydown', keyed);
  grid.addEventListener('click', e => {
    const cell = e.target.closest('.editor-cell');
    if (cell) pointed(Number(cell.dataset.index), { shift: e.shiftKey, toggled: e.ctrlKey || e.metaKey || tapsToggle });
    grid.focus();
  });
  $('editor-mode').addEventListener('click', () => {
    tapsToggle = !tapsToggle;
    render();
  });
  $('editor-group').addEventListener('change', e => {
    editor.group = Number(e.target.value);
    editor.preview = null;
    editor.pick = null;
    $('editor-moved').textContent = '';
    resetShift();
    changed();
  });
  $('editor-picker').addEventListener('input', e => {
    editor.pick = parseHex(e.target.value);
    render();
  });
  $('editor-picker').addEventListener('change', e => setColour(parseHex(e.target.value)));
  $('editor-hex').addEventListener('change', e => {
    const rgb = parseHex(e.target.value);
    $('editor-snap').textContent = rgb ? '' : words().editorBadHex;
    setColour(rgb);
  });
  const enterChanges = id => $(id).addEventListener('keydown', e => {
    if (e.key === 'Enter') e.target.dispatchEvent(new Event('change'));
  });
  enterChanges('editor-hex');
  enterChanges('editor-list');
  $('editor-list').addEventListener('change', e => {
    const list = parseList(e.target.value, editor.palette.colorCount);
    $('editor-list-note').textContent = list ? '' : words().editorBadList(editor.palette.colorCount - 1);
    if (!list) return;
    selectIn(editor.group, list);
    e.target.value = words().editorColours(runsOf(editor.indices));
  });
  for (const key of ['hue', 'saturation', 'lightness']) {
    $(`editor-${key}`).addEventListener('input', () => {
      const s = shift();
      editor.preview = Object.values(s).some(Boolean) ? s : null;
      render();
    });
  }
  $('editor-recolour').addEventListener('click', () => {
    const s = shift();
    resetShift();
    act({ op: 'shift', group: editor.group, indices: editor.indices.slice(), shift: s });
  });
  $('editor-unshift').addEventListener('click', () => {
    resetShift();
    editor.preview = null;
    editor.pick = null;
    render();
  });
  $('editor-swap').addEventListener('click', () => {
    const [a, b] = editor.indices;
    act({ op: 'swap', group: editor.group, a, b });
  });
  $('editor-ramp').addEventListener('click', () => {
    const from = parseHex($('editor-ramp-from').value);
    const to = parseHex($('editor-ramp-to').value);
    $('editor-ramp-note').textContent = from && to ? '' : words().editorBadHex;
    if (!from || !to) return;
    act({ op: 'blend', group: editor.group, indices: editor.indices.slice(), from, to });
  });
  $('editor-copy').addEventListener('click', () => {
    const to = Number($('editor-copy-group').value);
    if (to === editor.group) return;
    act({ op: 'copy', fromGroup: editor.group, toGroup: to, indices: editor.indices.slice() });
  });
  $('editor-add').addEventListener('click', () => {
    act({ op: 'addGroup', from: editor.group });
    editor.group = editor.palette.groups.length - 1;
    changed();
  });
  $('editor-remove').addEventListener('click', () => act({ op: 'removeGroup', group: editor.group }));
  $('editor-move').addEventListener('click', () => {
    const to = Number($('editor-move-to').value);
    if (to === editor.group) return;
    act({ op: 'moveGroup', from: editor.group, to });
    editor.group = to;
    changed();
  });
  // The depth of the saved file: no edit, the colours as they are.
  $('editor-bits').addEventListener('change', e => {
    editor.saveBits = Number(e.target.value) === 12 ? 12 : 24;
    changed();
  });
  $('editor-format').addEventListener('change', () => render());
  $('editor-save').addEventListener('click', saveEdited);
  document.addEventListener('keydown', shortcut);
}
