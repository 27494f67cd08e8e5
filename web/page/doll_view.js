// What the doll's section shows, drawn from the state: its choices, the
// reports, the explanation and the figures; an edit's new pixels put in the
// canvases shown where nothing else changes.

import { $, element, isolated } from './dom.js';
import { editedOn, groupCount, mergedPalette } from './doll_draw.js';
import { renderCopy } from './doll_copy.js';
import { renderEditing } from './doll_editing.js';
import { renderInView } from './doll_in_view.js';
import { renderSave } from './doll_save.js';
import { explanation } from './doll_explain.js';
import { groupsFigure, pictures, setFigure } from './doll_figures.js';
import { configurations, paletteFiles } from './doll_names.js';
import { hideReadout } from './doll_readout.js';
import { renderPlay } from './play.js';
import { reportItem, reportsOf } from './doll_reports.js';
import { state } from './state.js';
import { words } from './words.js';

const doll = state.doll;

// What the doll's section shows follows from; `DrawnAt`: where the drawings
// with replacements stand in it.
let drawn = null;
const dollKey = () => [doll.drawings, doll.mergedDrawings, doll.groupDrawings, doll.group, doll.view, doll.set, doll.highlight,
  doll.error, doll.files, doll.replace, doll.edited, editedOn(), groupCount(), state.result, state.language];
const DrawnAt = { merged: 1, groups: 2 };

// The drawings `after` of the sets or groups of `before`, which the page
// shows, put in their canvases (and their counts of pixels that differ)
// where nothing else the page shows of the doll changes: false where it
// must be shown anew.
export function redrawnInPlace(before, after) {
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
  renderInView();
  return true;
}

export function renderDoll() {
  const w = words();
  renderEditing(w);
  renderCopy(w);
  renderSave(w);
  renderInView();
  renderPlay();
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
  $('doll-edit').hidden = names.length === 0;
  $('doll-edit-files').replaceChildren(...names.map(name => {
    const button = element('button', 'small', w.studioEdit(name));
    button.type = 'button';
    button.dataset.name = name;
    return button;
  }));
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

