// The chosen files: adding, moving (by button or by dragging), removing and
// undoing, and their list, each file with its shape, a warning where it is
// plainly no palette, what the last run did with it, and its colours.

import { $, element } from './dom.js';
import { errorText, fileOutcome, notPaletteText, readerNotes } from './outcome.js';
import { inputsChanged, render, state } from './state.js';
import { renderSoon, show } from './show.js';
import { pngButton } from './sheet-button.js';
import { swatchView } from './swatches.js';
import { words } from './words.js';
import { ask, tell } from './worker-client.js';
import { exportControl } from './exchange.js';
import { leftOut, notRead } from './switches.js';

let nextFile = 0;

// Two chosen files of one name would be one file to zova: the later ones get
// " (2)", " (3)"... before the extension.
export function uniqueName(name, taken) {
  if (!taken.has(name)) return name;
  const dot = name.lastIndexOf('.');
  const stem = dot > 0 ? name.slice(0, dot) : name;
  const extension = dot > 0 ? name.slice(dot) : '';
  for (let n = 2; ; n++) {
    const candidate = `${stem} (${n})${extension}`;
    if (!taken.has(candidate)) return candidate;
  }
}

function changed() {
  state.filesVersion++;
  inputsChanged();
}

// Handing a file to the worker costs the page's thread a look at the file
// on disk, so a thousand files go over in batches, each shown as it is read.
const ReadBatch = 32;

export async function addFiles(fileList) {
  const added = [];
  const taken = new Set(state.files.map(f => f.name));
  for (const file of fileList) {
    const entry = { id: ++nextFile, name: uniqueName(file.name, taken), file, palette: null };
    taken.add(entry.name);
    state.files.push(entry);
    added.push(entry);
  }
  if (added.length === 0) return;
  changed();
  render();
  for (let i = 0; i < added.length; i += ReadBatch) {
    const batch = added.slice(i, i + ReadBatch);
    const reply = await ask('read', { files: batch.map(f => ({ id: f.id, name: f.name, file: f.file })) });
    if (!reply.palettes) return;
    batch.forEach((entry, j) => (entry.palette = reply.palettes[j]));
    state.filesVersion++;
    show(i + ReadBatch >= added.length);
  }
}

// Where focus goes once the list is drawn: { id, role } of a file's button.
let focusNext = null;

function moveTo(id, to, role) {
  const from = state.files.findIndex(f => f.id === id);
  if (from < 0 || to < 0 || to >= state.files.length || to === from) return;
  const [entry] = state.files.splice(from, 1);
  state.files.splice(to, 0, entry);
  state.undo = { kind: 'move', entry, from, to };
  focusNext = { id, role };
  changed();
  render();
}

export const moveFile = (id, by, role) => moveTo(id, state.files.findIndex(f => f.id === id) + by, role);

export function removeFile(id) {
  const from = state.files.findIndex(f => f.id === id);
  if (from < 0) return;
  const [entry] = state.files.splice(from, 1);
  // The worker forgets a file only once it can no longer come back.
  if (state.undo?.kind === 'remove') tell('forget', { ids: [state.undo.entry.id] });
  state.undo = { kind: 'remove', entry, from };
  const next = state.files[Math.min(from, state.files.length - 1)];
  focusNext = next ? { id: next.id, role: 'remove' } : { id: null, role: 'choose' };
  changed();
  render();
}

export function undo() {
  const u = state.undo;
  if (!u) return;
  state.undo = null;
  if (u.kind === 'remove') {
    state.files.splice(u.from, 0, u.entry);
  } else {
    const at = state.files.indexOf(u.entry);
    if (at >= 0) state.files.splice(u.from, 0, ...state.files.splice(at, 1));
  }
  focusNext = { id: u.entry.id, role: u.kind === 'remove' ? 'remove' : 'up' };
  changed();
  render();
}

// The undo button's words.
export const undoText = () => {
  const u = state.undo;
  return u && (u.kind === 'remove' ? words().undoRemove(u.entry.name) : words().undoMove(u.entry.name));
};

// Dragging a file by its item: dropped on another item, it takes that one's
// place. The drag carries the file's id in a type of its own, which files
// dragged in from outside never have.
const DragType = 'application/x-zova-file';
export const isFileDrag = e => e.dataTransfer?.types.includes(DragType);

function draggable(li, entry) {
  li.draggable = true;
  li.addEventListener('dragstart', e => {
    e.dataTransfer.effectAllowed = 'move';
    e.dataTransfer.setData(DragType, String(entry.id));
    li.classList.add('dragging');
  });
  li.addEventListener('dragend', () => li.classList.remove('dragging'));
  li.addEventListener('dragover', e => {
    if (!isFileDrag(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'move';
  });
  li.addEventListener('drop', e => {
    if (!isFileDrag(e)) return;
    e.preventDefault();
    const id = Number(e.dataTransfer.getData(DragType));
    moveTo(id, state.files.indexOf(entry), 'up');
  });
}

function fileItem(entry) {
  const w = words();
  const li = document.createElement('li');
  li.dataset.id = entry.id;
  const head = element('div', 'file-head');
  const grip = element('span', 'grip', '⠿');
  grip.title = w.dragHandle(entry.name);
  grip.setAttribute('aria-hidden', 'true');
  head.append(grip, element('bdi', 'file-name', entry.name), element('span', 'note file-size'));
  const actions = element('div', 'file-actions');
  const button = (role, text, label, action) => {
    const b = element('button', `small ${role}`, text);
    b.type = 'button';
    b.dataset.role = role;
    b.setAttribute('aria-label', label);
    b.addEventListener('click', action);
    actions.append(b);
    return b;
  };
  const up = button('up', w.up, w.moveUp(entry.name), () => moveFile(entry.id, -1, 'up'));
  const down = button('down', w.down, w.moveDown(entry.name), () => moveFile(entry.id, 1, 'down'));
  button('remove', w.remove, w.removeFile(entry.name), () => removeFile(entry.id));
  const notes = element('div', 'file-notes');
  li.append(head, actions, notes);
  draggable(li, entry);
  return { li, up, down, notes, palette: null, outcome: undefined, language: state.language };
}

// The file's choice of being merged all the same, read as zova reads any
// file, and what the page does with it now.
function readAsIsControl(entry) {
  const w = words();
  const box = element('div', 'read-as-is');
  const mark = element('p', `file-mark ${leftOut(entry) ? 'left-out' : 'as-is'}`);
  if (leftOut(entry)) mark.append(element('strong', '', w.leftOutMark), ' ', w.leftOutNote);
  else mark.append(element('strong', '', w.asIsMark), ' ', w.asIsNote);
  const label = element('label', 'read-as-is-toggle');
  const check = element('input');
  check.type = 'checkbox';
  check.checked = Boolean(entry.readAsIs);
  check.addEventListener('change', () => {
    entry.readAsIs = check.checked;
    focusNext = { id: entry.id, check: true };
    changed();
    render();
  });
  label.append(check, ' ', w.readAsIs);
  box.append(mark, label);
  return box;
}

// How an editor's palette of more than 256 colours is converted: split
// into groups of 16 or 256, or its first 256 kept, as zova-pal's switches.
const Fits = ['-s16', '-s256', '-k'];

function fitControl(entry) {
  const w = words();
  const box = element('fieldset', 'fit');
  box.append(element('legend', '', w.fitLegend(entry.palette.total)));
  for (const fit of Fits) {
    const label = element('label', 'fit-choice');
    const radio = element('input');
    radio.type = 'radio';
    radio.name = `fit-${entry.id}`;
    radio.value = fit;
    radio.checked = entry.palette.fit === fit;
    radio.addEventListener('change', async () => {
      const reply = await ask('fit', { fileId: entry.id, fit });
      if (!reply.palette) return;
      entry.palette = reply.palette;
      focusNext = { id: entry.id, fit };
      changed();
      show(true);
    });
    label.append(radio, ' ', w.fitOption[fit]);
    box.append(label);
  }
  box.append(element('p', 'note', w.fitLimit));
  return box;
}

// The file's notes: a warning, then what zova says of it and did with it;
// drawn again only when one of those has changed, so that a thousand files
// are not all laid out again for one more.
function drawNotes(item, entry) {
  const w = words();
  const p = entry.palette;
  const outcome = fileOutcome(entry.id);
  const stale = Boolean(state.result) && state.result.inputsVersion !== state.inputsVersion;
  const out = leftOut(entry);
  if (item.drawn && item.drawn.p === p && item.drawn.outcome === outcome && item.drawn.stale === stale && item.drawn.out === out) return;
  item.drawn = { p, outcome, stale, out };
  const notes = [];
  if (p?.warning) {
    const warning = element('p', 'file-warning');
    warning.append(element('strong', '', '⚠ '), notPaletteText(p));
    if (p.warning !== 'cel') warning.append(w.gap, w.warning.headerless);
    notes.push(warning);
  }
  if (p?.format) notes.push(element('p', 'file-converted', `${w.convertedFrom(w.formatName[p.format])}${w.gap}${w.firstIsTransparent}`));
  if (p?.fit && !p.exchangeError) notes.push(element('p', 'file-fit', w.fitDone(p.fit, p.total)));
  if (p?.exchangeError) {
    const large = p.total > 256 && (p.fit ? w.fitRefused(p.fit, p.total) : w.tooMany(p.total));
    notes.push(element('p', 'file-warning', large ? w.notConvertedLarge(large) : w.notConverted(p.exchangeError)));
  }
  if (p?.total > 256) notes.push(fitControl(entry));
  if (notRead(p)) notes.push(readAsIsControl(entry));
  if (p) {
    const said = p.error ? [errorText(p.error)] : readerNotes(p);
    if (said.length) {
      const box = element('div', 'console file-lines');
      for (const text of said) box.append(element('div', 'line', text));
      notes.push(box);
    }
    if (p.error && p.shortfall) notes.push(element('p', 'file-reason note', w.shortfall(p.shortfall)));
  }
  if (outcome?.kind === 'file') {
    const mark = element('p', outcome.error ? 'file-mark skipped' : 'file-mark merged');
    if (outcome.error) mark.append(element('strong', '', w.skippedMark), ' ', errorText(outcome.error));
    else {
      const m = outcome.merged;
      mark.append(element('strong', '', w.mergedMark), ' ', w.mergedAs(m.firstRow, m.firstRow + m.groups - m.dropped - 1));
    }
    if (stale) {
      mark.classList.add('stale');
      mark.append(`${w.gap}${w.staleMark}`);
    }
    notes.push(mark);
  }
  item.notes.replaceChildren(...notes);
}

const itemCache = new Map(); // file id → { li, up, down, notes, palette, outcome, language }
let drawn = { files: -1, result: null, inputs: -1 };

// A file's swatch and tools, once it is read. Many read at once are built a
// few a task, within a share of a frame: the rest in the renders that follow.
const CardBudget = 3;
function drawCard(item, entry) {
  const w = words();
  const p = entry.palette;
  item.palette = p;
  // A file not read as a palette has no shape, colours or downloads of one.
  const shown = !p.error && !notRead(p);
  item.li.querySelector('.file-size').textContent =
    (shown ? `${w.fileShape(p.groupCount, p.colorCount, p.bitsPerColor)}; ` : '') + w.bytes(p.size);
  // A palette converted again (another fit) takes the old one's place.
  for (const e of item.shown ?? []) e.remove();
  item.shown = [];
  if (!shown) return;
  const view = swatchView(entry.name, p);
  const tools = element('div', 'swatch-tools');
  tools.append(pngButton(entry.name, p));
  if (p.groupCount > 0 && p.colorCount > 0) {
    tools.append(exportControl({ fileId: entry.id }, entry.name, p.groupCount));
  }
  item.li.append(tools, view.box);
  item.shown = [tools, view.box];
}

export function renderFiles() {
  const r = state.result;
  if (drawn.files === state.filesVersion && drawn.result === r && drawn.inputs === state.inputsVersion && drawn.language === state.language) return;
  drawn = { files: state.filesVersion, result: r, inputs: state.inputsVersion, language: state.language };
  const list = $('files');
  const ids = new Set(state.files.map(f => f.id));
  for (const [id, item] of itemCache) {
    if (!ids.has(id) || item.language !== state.language) (item.li.remove(), itemCache.delete(id));
  }
  const until = performance.now() + CardBudget;
  let unbuilt = false;
  state.files.forEach((entry, i) => {
    let item = itemCache.get(entry.id);
    if (!item) itemCache.set(entry.id, (item = fileItem(entry)));
    if (item.palette !== entry.palette && entry.palette) {
      if (performance.now() < until) drawCard(item, entry);
      else unbuilt = true;
    }
    drawNotes(item, entry);
    const skipped = Boolean(fileOutcome(entry.id)?.error);
    if (item.li.classList.contains('skipped') !== skipped) item.li.classList.toggle('skipped', skipped);
    if (item.li.classList.contains('left-out') !== leftOut(entry)) item.li.classList.toggle('left-out', leftOut(entry));
    if (item.up.disabled !== (i === 0)) item.up.disabled = i === 0;
    if (item.down.disabled !== (i === state.files.length - 1)) item.down.disabled = i === state.files.length - 1;
    if (list.children[i] !== item.li) list.insertBefore(item.li, list.children[i] || null);
  });
  if (unbuilt) {
    drawn.files = -1;
    renderSoon();
  }
  placeFocus();
}

function placeFocus() {
  const f = focusNext;
  focusNext = null;
  if (!f) return;
  if (f.id === null) return $('choose').focus();
  const li = itemCache.get(f.id)?.li;
  if (!li) return;
  if (f.check) return li.querySelector('.read-as-is-toggle input')?.focus();
  if (f.fit) return li.querySelector(`.fit input[value="${f.fit}"]`)?.focus();
  const buttons = [...li.querySelectorAll('.file-actions button')];
  const wanted = buttons.find(b => b.dataset.role === f.role && !b.disabled);
  (wanted || buttons.find(b => !b.disabled && b.dataset.role !== 'remove') || buttons.at(-1)).focus();
}
