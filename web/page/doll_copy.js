// The configuration's copy in which sets show other palette groups: the
// choices, and the copy downloaded under the configuration's own name.

import { $, element } from './dom.js';
import { SetGroups } from './editor.js';
import { save } from './save.js';
import { withGroups } from './cnf_copy.js';
import { state } from './state.js';
import { words } from './words.js';

const doll = state.doll;

// The configuration copy's choices: a group for each set, its own at first.
let copyDrawn = null;
export function renderCopy(w) {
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

// The sets' chosen groups as changes of the configuration's bytes, for
// withGroups: where the module read each changed set's group digits.
export const groupChanges = () => Object.entries(doll.copy)
  .map(([set, group]) => ({ d: doll.drawings?.[set], group }))
  .filter(({ d, group }) => d?.setGroupDigits && group !== d.setGroup)
  .map(({ d, group }) => ({ ...d.setGroupDigits, group }));

// The copy of the configuration, downloaded under its own name.
async function saveCopy() {
  const entry = doll.files.find(f => f.name === doll.cnf);
  if (!entry) return;
  const bytes = entry.file instanceof Blob ? new Uint8Array(await entry.file.arrayBuffer()) : entry.file;
  save(doll.cnf, withGroups(bytes, groupChanges()));
}

export function mountCopy() {
  $('doll-copy-sets').addEventListener('change', e => {
    doll.copy[e.target.dataset.set] = Number(e.target.value);
  });
  $('doll-copy-save').addEventListener('click', saveCopy);
}
