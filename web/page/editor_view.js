// The palette editor on the page: which palette to edit, its swatches (a
// listbox: pointer, tap, or the arrow keys; Shift extends the run), the
// colour's picker and hex field, the run's recolouring, the groups, the
// reports and the save. The state is `editor` (editor.js); every change is
// an edit, kept in the browser's storage at once.

import { $, element } from './dom.js';
import {
  begin, canRedo, canUndo, colourAt, discard, edit, editor, hexList, MaxGroups, paletteOf, redo,
  repeats, restore, run, SetGroups, shownColour, store, undo,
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
    if (p && !p.error && p.groupCount > 0 && p.colorCount > 0) list.push([`file:${f.id}`, f.name, p]);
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

const number = (text, limit) => {
  const v = /^\s*\d+\s*$/.test(text) ? Number(text) : NaN;
  return v >= 0 && v < limit ? v : null;
};

// Chooses colour `i`; with `extend`, the run runs from the chosen end to it.
function choose(i, extend = false) {
  const p = editor.palette;
  const at = Math.min(Math.max(0, i), p.colorCount - 1);
  if (!extend) editor.index = at;
  editor.end = at;
  editor.preview = null;
  editor.pick = null;
  resetShift();
  changed();
  $(`editor-c-${at}`)?.scrollIntoView?.({ block: 'nearest' });
}

// Chooses the run `from`-`to` of group `group` (from the doll: a pixel's
// colour, a cel's colours), shown in the grid.
export function chooseIn(group, from, to) {
  if (!editor.palette) return;
  editor.group = group;
  editor.index = from;
  editor.end = to;
  editor.preview = null;
  editor.pick = null;
  resetShift();
  changed();
  $(`editor-c-${to}`)?.scrollIntoView?.({ block: 'nearest' });
}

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
  let to = null;
  if (e.key in steps) to = editor.end + steps[e.key];
  else if (e.key === 'Home') to = 0;
  else if (e.key === 'End') to = p.colorCount - 1;
  if (to === null || to < 0 || to >= p.colorCount) {
    if (to !== null) e.preventDefault();
    return;
  }
  e.preventDefault();
  choose(to, e.shiftKey);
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
  const [from, to] = run();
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
    const chosen = String(i >= from && i <= to);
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
    for (const list of found) items.push(element('li', '', w.editorRepeat(group, list, toHex(colourAt(p, group, list[0])))));
  }
  if (items.length === 1) items.push(element('li', '', w.editorNoRepeats));
  const box = $('editor-reports');
  const texts = items.map(i => i.textContent);
  if (box.dataset.texts !== texts.join('\n')) {
    box.dataset.texts = texts.join('\n');
    box.replaceChildren(...items);
  }
}

export function renderEditor() {
  const w = words();
  renderStart(w);
  const body = $('editor-body');
  body.hidden = !editor.palette;
  if (!editor.palette) return;
  const p = editor.palette;
  const groups = p.groups.length;
  $('editor-title').textContent = w.editorTitle(p.name, groups, p.colorCount, p.bits);
  $('editor-undo').disabled = !canUndo();
  $('editor-redo').disabled = !canRedo();
  const groupList = [...Array(groups).keys()];
  options($('editor-group'), groupList, g => w.editorGroupOption(g, g >= SetGroups), editor.group);
  $('editor-set-note').textContent = groups > SetGroups ? w.editorSetGroups : '';
  renderGrid(w);

  const [from, to] = run();
  const colour = colourAt(p, editor.group, editor.end);
  $('editor-chosen').textContent = from === to
    ? w.editorChosen(editor.group, from, toHex(colour), from === 0)
    : w.editorChosenRun(editor.group, from, to);
  setField('editor-picker', toHex(colour).toLowerCase());
  setField('editor-hex', toHex(colour));
  $('editor-snap').textContent = p.bits === 12 ? w.editorSnap : '';
  setField('editor-from', String(from));
  setField('editor-to', String(to));
  for (const key of ['hue', 'saturation', 'lightness']) $(`editor-${key}-value`).textContent = $(`editor-${key}`).value;
  const shifted = Object.values(shift()).some(Boolean);
  $('editor-recolour').disabled = !shifted;
  $('editor-unshift').disabled = !shifted;

  options($('editor-copy-group'), groupList, g => w.editorGroupOption(g, g >= SetGroups));
  setField('editor-copy-at', $('editor-copy-at').value || '0');
  $('editor-add').disabled = groups >= MaxGroups;
  $('editor-remove').disabled = groups <= 1;
  options($('editor-move-to'), groupList, g => w.editorGroupOption(g, g >= SetGroups));
  $('editor-move').disabled = groups <= 1;
  $('editor-groups-note').textContent = w.editorLimits(groups);
  renderReports(w);

  if ($('editor-bits').value !== String(p.bits)) $('editor-bits').value = String(p.bits);
  options($('editor-format'), ['kcf', ...exportFormats.map(([f]) => f).filter(f => f !== 'kcf')], f => (f === 'kcf' ? w.editorKcf : w.formatName[f]));
  options($('editor-save-group'), groupList, g => w.exportGroupOption(g));
  $('editor-save-group').hidden = $('editor-format').value === 'kcf' || groups < 2;
  $('editor-save-group').previousElementSibling.hidden = $('editor-save-group').hidden;
}

// The edited palette as zova writes it: each group converted from a hex
// list by the module, as zova-pal converts one, and merged by zova.
async function saveEdited() {
  const p = editor.palette;
  const note = $('editor-save-note');
  const base = baseName(p.name);
  const built = await ask('build', { groups: p.groups.map(hexList), bits: p.bits, name: `${base}.kcf` });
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

function setColour(rgb) {
  const p = editor.palette;
  const [from, to] = run();
  if (!rgb) return;
  const snap = snapped(rgb, p.bits);
  const old = colourAt(p, editor.group, editor.end);
  if (from === to && snap.every((v, k) => v === old[k])) {
    editor.pick = null;
    $('editor-hex').value = toHex(old);
    render();
    return;
  }
  editor.index = editor.end;
  act({ op: 'colour', group: editor.group, index: editor.end, rgb });
  $('editor-hex').value = toHex(colourAt(editor.palette, editor.group, editor.end));
}

export function mountEditor() {
  restore();
  $('editor-begin').addEventListener('click', () => {
    const found = sources().find(([key]) => key === $('editor-source').value);
    if (!found) return;
    begin(paletteOf(found[1], found[2]));
    resetShift();
    changed();
    $('editor-grid').focus();
  });
  $('editor-discard').addEventListener('click', () => {
    discard();
    changed();
    $('editor-source').focus();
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
    if (cell) choose(Number(cell.dataset.index), e.shiftKey);
    grid.focus();
  });
  $('editor-group').addEventListener('change', e => {
    editor.group = Number(e.target.value);
    editor.preview = null;
    editor.pick = null;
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
  $('editor-hex').addEventListener('keydown', e => {
    if (e.key === 'Enter') e.target.dispatchEvent(new Event('change'));
  });
  const runField = (id, isEnd) => $(id).addEventListener('change', e => {
    const v = number(e.target.value, editor.palette.colorCount);
    if (v === null) {
      e.target.value = String(run()[isEnd ? 1 : 0]);
      return;
    }
    const [from, to] = run();
    editor.index = isEnd ? from : v;
    editor.end = isEnd ? v : to;
    editor.preview = null;
    editor.pick = null;
    resetShift();
    changed();
  });
  runField('editor-from', false);
  runField('editor-to', true);
  for (const key of ['hue', 'saturation', 'lightness']) {
    $(`editor-${key}`).addEventListener('input', () => {
      const s = shift();
      editor.preview = Object.values(s).some(Boolean) ? s : null;
      render();
    });
  }
  $('editor-recolour').addEventListener('click', () => {
    const [from, to] = run();
    const s = shift();
    resetShift();
    act({ op: 'ramp', group: editor.group, from, to, shift: s });
  });
  $('editor-unshift').addEventListener('click', () => {
    resetShift();
    editor.preview = null;
    editor.pick = null;
    render();
  });
  $('editor-copy').addEventListener('click', () => {
    const [from, to] = run();
    const at = number($('editor-copy-at').value, editor.palette.colorCount);
    if (at === null) {
      $('editor-copy-at').value = '0';
      return;
    }
    act({ op: 'copyRun', fromGroup: editor.group, toGroup: Number($('editor-copy-group').value), from, to, at });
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
  $('editor-bits').addEventListener('change', e => act({ op: 'bits', bits: Number(e.target.value) }));
  $('editor-format').addEventListener('change', () => render());
  $('editor-save').addEventListener('click', saveEdited);
  document.addEventListener('keydown', shortcut);
}

// Chooses `indices` of `group`, with `add` beside those chosen. A stub of
// the selection's interface until selections of any colours come: the run
// from the lowest to the highest.
export function selectIn(group, indices, { add = false } = {}) {
  if (!indices.length || add) return;
  chooseIn(group, Math.min(...indices), Math.max(...indices));
}
