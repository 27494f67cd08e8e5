// "Try it on a doll": a doll's files taken in (chosen, a folder, a .zip or
// a .lzh) and put in the worker, and the section's controls wired. The
// drawings are doll_draw.js's, what the section shows doll_view.js's.

import { $ } from './dom.js';
import { droppedFiles } from './dropped.js';
import { drawDoll, drawMerged } from './doll_draw.js';
import { mountCopy } from './doll_copy.js';
import { followSet, mountEditing, openInEditor } from './doll_editing.js';
import { mountSave } from './doll_save.js';
import { mountPlay } from './play.js';
import { configurations, leaf, paletteFiles } from './doll_names.js';
import { recall } from './doll_memory.js';
import { hideReadout } from './doll_readout.js';
import { render, state } from './state.js';
import { ask } from './worker-client.js';
import { readZip } from './zip.js';

export { drawDoll } from './doll_draw.js';
export { renderDoll } from './doll_view.js';

const doll = state.doll;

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
  doll.name = dollName(fileList, [...byName.values()]);
  await openDoll([...byName.values()]);
}

// The doll's name, for the archive it is saved as and the edits that
// belong to it: the archive's, the folder's, else the first configuration's.
function dollName(chosen, files) {
  const archive = chosen.find(f => /\.(zip|lzh|lha)$/i.test(f.name));
  const folder = chosen.find(f => f.webkitRelativePath?.includes('/'))?.webkitRelativePath.split('/')[0];
  return archive?.name ?? folder ?? files.find(f => /\.cnf$/i.test(f.name))?.name ?? '';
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
  recall(configurations());
  hideReadout();
  await ask('dollOpen', { files: files.map(f => ({ name: f.name, file: f.file })) });
  if (generation === doll.generation) await drawDoll();
}

// No doll.
export function clearDoll() {
  doll.error = '';
  doll.name = '';
  return openDoll([]);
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
    followSet();
    drawMerged();
  });
  $('doll-view').addEventListener('change', e => {
    doll.view = ['one', 'groups'].includes(e.target.value) ? e.target.value : 'all';
    drawMerged();
  });
  $('doll-group').addEventListener('change', e => {
    doll.group = e.target.value === '' ? null : Number(e.target.value);
    followSet();
    drawDoll();
  });
  mountEditing();
  mountCopy();
  mountSave();
  mountPlay();
  $('doll-edit-files').addEventListener('click', e => {
    const name = e.target.closest('button')?.dataset.name;
    if (name) openInEditor(name);
  });
  $('doll-highlight').addEventListener('change', e => {
    doll.highlight = e.target.checked;
    render();
  });
}
