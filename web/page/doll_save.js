// "Save the doll": the doll as an archive to share, as .zip or .lzh. Every
// file goes as it came, byte for byte, but the edited palette file (as the
// editor has it, in its place or under a new name, the configuration's "%"
// lines then naming it) and the configuration, with the sets' chosen groups.

import { $ } from './dom.js';
import { editor, hexList } from './editor.js';
import { withGroups } from './cnf_copy.js';
import { groupChanges } from './doll_copy.js';
import { leaf, sameName } from './doll_names.js';
import { writeLzh } from './lzh_writer.js';
import { save } from './save.js';
import { state } from './state.js';
import { words } from './words.js';
import { ask } from './worker-client.js';
import { writeZip } from './zip_writer.js';

const doll = state.doll;

const bytesOf = async file => (file instanceof Blob ? new Uint8Array(await file.arrayBuffer()) : file);

// The changes of the configuration's bytes (for withGroups) by which each
// "%" line that names palette file `from` (any case, any folder) names `to`
// instead: `palettes` as drawSet gives them, where the module read each name.
export const paletteRenames = (palettes, from, to) => palettes
  .filter(p => p.nameBytes.size && sameName(p.name, from))
  .map(p => ({ ...p.nameBytes, text: to }));

// The name the edited palette file goes under: the name field's, else its own.
function editedName(entry) {
  const given = $('doll-save-name').value.trim();
  return given || entry.name;
}

// A name that can stand in the archive beside the doll's other files, or
// the words of why it cannot.
function nameFault(name, entry) {
  const w = words();
  if (/[\\/:*?"<>|]/.test(name) || /^\.+$/.test(name) || name.length > 200) return w.studioBadName(name);
  if (doll.files.some(f => f !== entry && f.name.toLowerCase() === name.toLowerCase())) return w.studioNameTaken(name);
  return '';
}

// The archive's files, in the doll's order: { files } or { fault }.
export async function archiveFiles() {
  const cnf = doll.files.find(f => f.name === doll.cnf);
  const entry = doll.edited && editor.palette ? doll.files.find(f => sameName(f.name, doll.edited)) : null;
  let edited = null;
  if (entry) {
    const name = editedName(entry);
    const fault = nameFault(name, entry);
    if (fault) return { fault };
    const p = editor.palette;
    const built = await ask('build', { groups: p.groups.map(hexList), bits: p.bits, name: 'edited.kcf' });
    if (!built.bytes) return { fault: built.error || built.failure || '' };
    edited = { entry, name, bytes: built.bytes, renamed: name.toLowerCase() !== entry.name.toLowerCase() };
  }
  const changed = groupChanges();
  const files = [];
  for (const f of doll.files) {
    let bytes = await bytesOf(f.file);
    if (f === cnf) {
      const renames = edited?.renamed ? paletteRenames(doll.drawings?.[0]?.palettes ?? [], edited.entry.name, edited.name) : [];
      if (changed.length || renames.length) bytes = withGroups(bytes, [...changed, ...renames]);
    }
    if (edited && f === edited.entry) {
      if (edited.renamed) files.push({ name: f.name, bytes }, { name: edited.name, bytes: edited.bytes });
      else files.push({ name: f.name, bytes: edited.bytes });
    } else {
      files.push({ name: f.name, bytes });
    }
  }
  return { files };
}

// The archive's name: the doll's, without its own extension.
const archiveName = ext => `${leaf(doll.name || 'doll').replace(/\.[^.]*$/, '') || 'doll'}.${ext}`;

async function saveDoll(ext) {
  const note = $('doll-save-note');
  note.textContent = '';
  try {
    const { files, fault } = await archiveFiles();
    if (fault !== undefined) {
      note.textContent = fault;
      return;
    }
    save(archiveName(ext), ext === 'zip' ? await writeZip(files) : writeLzh(files));
    note.textContent = words().studioSaved(archiveName(ext), files.length);
  } catch (e) {
    // A file that can no longer be read (gone from the disk), or a name too long for the archive.
    note.textContent = String(e?.message ?? e);
  }
}

let drawnKey = null;
export function renderSave(w) {
  const entry = doll.edited && editor.palette ? doll.files.find(f => sameName(f.name, doll.edited)) : null;
  const key = [doll.files, doll.cnf, entry, state.language];
  if (drawnKey && key.every((k, i) => k === drawnKey[i])) return;
  const newDoll = drawnKey?.[0] !== doll.files || drawnKey?.[2] !== entry;
  drawnKey = key;
  $('doll-ship').hidden = !doll.cnf;
  $('doll-save-name-row').hidden = !entry;
  if (newDoll) $('doll-save-name').value = entry?.name ?? '';
  $('doll-ship-what').textContent = entry ? w.studioShipEdited(entry.name, doll.cnf) : w.studioShipPlain(doll.cnf);
}

export function mountSave() {
  $('doll-save-zip').addEventListener('click', () => saveDoll('zip'));
  $('doll-save-lzh').addEventListener('click', () => saveDoll('lzh'));
}
