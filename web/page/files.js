// The chosen files: adding, moving and removing them, and their list.

import { $, element } from './dom.js';
import { consoleElement, plural, summary } from './console-view.js';
import { render, state } from './state.js';
import { show } from './show.js';
import { swatchView } from './swatches.js';
import { ask, tell } from './worker-client.js';

let nextFile = 0;
const count = new Intl.NumberFormat('en');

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
  state.filesVersion++;
  render();
  for (let i = 0; i < added.length; i += ReadBatch) {
    const batch = added.slice(i, i + ReadBatch);
    const reply = await ask('read', { files: batch.map(f => ({ id: f.id, file: f.file })) });
    if (!reply.palettes) return;
    batch.forEach((entry, j) => (entry.palette = reply.palettes[j]));
    state.filesVersion++;
    show(i + ReadBatch >= added.length);
  }
}

export function moveFile(id, by) {
  const i = state.files.findIndex(f => f.id === id);
  const j = i + by;
  if (i < 0 || j < 0 || j >= state.files.length) return;
  [state.files[i], state.files[j]] = [state.files[j], state.files[i]];
  state.filesVersion++;
  render();
}

export function removeFile(id) {
  state.files = state.files.filter(f => f.id !== id);
  tell('forget', { ids: [id] });
  state.filesVersion++;
  render();
}

function fileItem(entry) {
  const li = document.createElement('li');
  const head = element('div', 'file-head');
  const name = element('span', 'file-name', entry.name);
  const size = element('span', 'note file-size');
  const button = (text, label, action) => {
    const b = element('button', 'small', text);
    b.type = 'button';
    b.setAttribute('aria-label', `${label} ${entry.name}`);
    b.addEventListener('click', action);
    return b;
  };
  head.append(
    name,
    size,
    button('↑', 'Move up:', () => moveFile(entry.id, -1)),
    button('↓', 'Move down:', () => moveFile(entry.id, 1)),
    button('✕', 'Remove:', () => removeFile(entry.id)),
  );
  li.append(head);
  li.dataset.id = entry.id;
  return li;
}

const itemCache = new Map(); // file id → { li, palette shown }
let drawnFilesVersion = -1;

export function renderFiles() {
  if (drawnFilesVersion === state.filesVersion) return;
  drawnFilesVersion = state.filesVersion;
  const list = $('files');
  const focused = document.activeElement;
  const ids = new Set(state.files.map(f => f.id));
  for (const [id, item] of itemCache) {
    if (!ids.has(id)) (item.li.remove(), itemCache.delete(id));
  }
  state.files.forEach((entry, i) => {
    let item = itemCache.get(entry.id);
    if (!item) {
      const li = fileItem(entry);
      const [up, down] = li.querySelectorAll('button');
      itemCache.set(entry.id, (item = { li, up, down, palette: null }));
    }
    if (item.palette !== entry.palette && entry.palette) {
      item.palette = entry.palette;
      const p = entry.palette;
      const size = `${count.format(p.size)} bytes`;
      item.li.querySelector('.file-size').textContent = p.error
        ? size
        : `${p.groupCount} ${plural(String(p.groupCount), 'group')} of ${p.colorCount}, ${p.bitsPerColor} bits; ${size}`;
      // The reader's warnings and its report, if any; the summary line is
      // the note above.
      const lines = p.lines.split('\n').filter(line => line && !summary(line, state.texts));
      const text = lines.map(line => line + '\n').join('');
      if (text) {
        const box = consoleElement(text, false, `zova's lines for ${entry.name}`);
        box.classList.add('file-lines');
        item.li.append(box);
      }
      if (!p.error) item.li.append(swatchView(entry.name, p));
    }
    item.up.disabled = i === 0;
    item.down.disabled = i === state.files.length - 1;
    if (list.children[i] !== item.li) list.insertBefore(item.li, list.children[i] || null);
  });
  if (focused && focused !== document.activeElement && focused.isConnected) {
    (focused.disabled ? focused.parentElement.querySelector('button:not(:disabled)') : focused)?.focus();
  }
}
