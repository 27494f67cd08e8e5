// "Try it on a doll": a doll's files (chosen, a folder, a .zip or a .lzh), its
// sets drawn by the module in the worker, with the merged palette in place
// of one of the doll's palette files beside the originals, and what stands
// under the pointer or the keyboard cursor.

import { describePixel } from '../zova.js';
import { $, element, isolated } from './dom.js';
import { render, state } from './state.js';
import { words } from './words.js';
import { ask } from './worker-client.js';
import { readZip } from './zip.js';

const doll = state.doll;
const leaf = name => name.split(/[\\/]/).pop();

// What went wrong with an archive, kept as its fault so that it is told in
// the language shown: { file, fault, details, message (English, for a fault
// without words of its own) }.
const archiveError = (file, fault, details, message) => ({ file: file.name, fault, details, message });

// Adds files, unpacking archives; a later file of a name (any case)
// replaces an earlier one, as one folder holds one file of a name.
export async function addDollFiles(fileList) {
  doll.error = '';
  const byName = new Map(doll.files.map(f => [f.name.toLowerCase(), f]));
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
  doll.files = [...byName.values()];
  const cnfs = configurations();
  if (!cnfs.includes(doll.cnf)) doll.cnf = cnfs[0] ?? '';
  await drawDoll();
}

const configurations = () => doll.files.filter(f => /\.cnf$/i.test(f.name)).map(f => f.name);

// The merged palette offered to the doll: the page's merge, where it wrote one.
function mergedPalette() {
  const out = state.result?.output;
  return out && !out.palette.error ? { name: leaf(out.name), bytes: out.bytes } : null;
}

export async function drawDoll() {
  doll.drawings = doll.mergedDrawings = null;
  if (!doll.cnf) return render();
  const files = doll.files.map(f => ({ name: f.name, file: f.file }));
  const reply = await ask('doll', { files, cnf: doll.cnf, sets: null, replacements: {} });
  if (reply.failure !== undefined) return;
  doll.drawings = reply.drawings;
  const merged = mergedPalette();
  if (doll.replace && merged) {
    // The merged file under a name no doll file has.
    const name = `:merged:${merged.name}`;
    const withMerged = [...files, { name, file: merged.bytes }];
    const again = await ask('doll', { files: withMerged, cnf: doll.cnf, sets: null,
      replacements: { [doll.replace]: name } });
    if (again.failure === undefined) doll.mergedDrawings = again.drawings;
  }
  render();
}

// Pixels that differ between two drawings of one set.
function differing(a, b) {
  const out = new Uint8Array(a.width * a.height);
  let count = 0;
  for (let i = 0; i < out.length; ++i) {
    if (a.rgb[3 * i] !== b.rgb[3 * i] || a.rgb[3 * i + 1] !== b.rgb[3 * i + 1] ||
        a.rgb[3 * i + 2] !== b.rgb[3 * i + 2]) {
      out[i] = 1;
      ++count;
    }
  }
  return { mask: out, count };
}

// A drawing as a canvas of its own pixels, shown at a whole multiple, in a
// box with the keyboard cursor's mark.
function canvasOf(d, label, diff) {
  const canvas = element('canvas', 'doll-canvas');
  canvas.width = d.width;
  canvas.height = d.height;
  const scale = Math.max(1, Math.min(8, Math.floor(320 / Math.max(d.width, d.height))));
  canvas.style.width = `${d.width * scale}px`;
  canvas.tabIndex = 0;
  canvas.setAttribute('role', 'img');
  canvas.setAttribute('aria-label', label);
  const image = new ImageData(d.width, d.height);
  for (let i = 0; i < d.width * d.height; ++i) {
    const lit = diff && diff.mask[i];
    image.data[4 * i] = lit ? 255 : d.rgb[3 * i];
    image.data[4 * i + 1] = lit ? 0 : d.rgb[3 * i + 1];
    image.data[4 * i + 2] = lit ? 255 : d.rgb[3 * i + 2];
    image.data[4 * i + 3] = 255;
  }
  canvas.getContext('2d').putImageData(image, 0, 0);
  let cursor = { x: 0, y: 0 };
  // The keyboard cursor's mark: a frame around its pixel, over the canvas,
  // shown while the canvas has the focus.
  const box = element('span', 'doll-canvas-box');
  const mark = element('span', 'doll-cursor');
  mark.hidden = true;
  mark.setAttribute('aria-hidden', 'true');
  box.append(canvas, mark);
  const place = () => {
    const size = canvas.clientWidth / d.width;
    mark.style.left = `${canvas.clientLeft + cursor.x * size}px`;
    mark.style.top = `${canvas.clientTop + cursor.y * size}px`;
    mark.style.width = mark.style.height = `${size}px`;
    mark.hidden = document.activeElement !== canvas;
  };
  const tell = (x, y) => {
    const p = describePixel(d, x, y);
    if (!p) return;
    const w = words();
    const colour = `(${p.rgb.join(', ')})`;
    const at = { name: w.dollAt(label, x, y) };
    const name = n => (n === null ? n : { name: n });
    $('doll-pixel').replaceChildren(...(p.cel === null
      ? isolated(w.dollBackground, at, name(p.palette), p.group, colour)
      : p.index === null
        ? isolated(w.dollTrueColour, at, name(p.cel), colour)
        : isolated(w.dollIndexed, at, name(p.cel), name(p.palette), p.group, p.index, colour)));
  };
  canvas.addEventListener('pointermove', e => {
    const box = canvas.getBoundingClientRect();
    cursor = { x: Math.floor(((e.clientX - box.left) / box.width) * d.width),
      y: Math.floor(((e.clientY - box.top) / box.height) * d.height) };
    tell(cursor.x, cursor.y);
    place();
  });
  canvas.addEventListener('focus', () => {
    tell(cursor.x, cursor.y);
    place();
  });
  canvas.addEventListener('blur', () => { mark.hidden = true; });
  canvas.addEventListener('keydown', e => {
    const step = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[e.key];
    if (!step) return;
    e.preventDefault();
    cursor = { x: Math.min(d.width - 1, Math.max(0, cursor.x + step[0])),
      y: Math.min(d.height - 1, Math.max(0, cursor.y + step[1])) };
    tell(cursor.x, cursor.y);
    place();
  });
  return box;
}

function setFigure(d, merged) {
  const figure = element('figure', 'doll-set');
  figure.dataset.set = String(d.set);
  const w = words();
  const caption = w.dollCaption(d.set, d.group);
  figure.append(element('figcaption', '', caption));
  if (!d.drawn) {
    figure.append(element('p', 'note', w.dollNotDrawn));
    return figure;
  }
  const pair = element('div', 'doll-pair');
  pair.append(canvasOf(d, w.dollOriginal(caption), null));
  if (merged) {
    const diff = differing(d, merged);
    pair.append(canvasOf(merged, w.dollReplaced(caption, doll.replace), doll.highlight ? diff : null));
    figure.append(pair, element('p', 'note doll-diff', w.dollDiffer(diff.count)));
  } else {
    figure.append(pair);
  }
  return figure;
}

// The names in a report of the core: the configuration's at its start,
// and the file the text names, before the words that follow a name.
const NamedInReport = [
  /^(more than \d+ (?:cels|palette files): )(.*)( is ignored)$/s,
  new RegExp('^()(.*?)( cannot be opened| ends before its pixels do: not drawn| is not a cel: not drawn'
    + '| ends before its colours do| is not a palette file zova reads| uses palette file \\d+ of \\d+: .*'
    + '| has \\d+ groups?, the set uses group .*| lies (?:partly )?outside the playfield'
    + '| uses colour \\d+ beyond .*| is not a palette file of the configuration: .*|: a colon with no set after it: .*)$', 's'),
];

// A report line as nodes, its names isolated.
function reportParts(line) {
  const head = line.startsWith(doll.cnf) ? /^(:\d+)?: (.*)$/s.exec(line.slice(doll.cnf.length)) : null;
  if (!head) return [line];
  const parts = [element('bdi', '', doll.cnf), `${head[1] ?? ''}: `];
  const named = NamedInReport.map(r => r.exec(head[2])).find(Boolean);
  if (!named) return [...parts, head[2]];
  return [...parts, named[1], element('bdi', '', named[2]), named[3]];
}

let drawn = null;

export function renderDoll() {
  const key = [doll.drawings, doll.mergedDrawings, doll.view, doll.set, doll.highlight, doll.error,
    doll.files.length, state.result, state.language];
  if (drawn && key.every((k, i) => k === drawn[i])) return;
  // A readout in the language before is stale; the next pointer move or key tells it again.
  if (drawn && drawn.at(-1) !== state.language) $('doll-pixel').textContent = '';
  drawn = key;
  const w = words();
  $('doll-or-drop').replaceChildren(...w.dollOrDrop.map((part, i) => (i % 2 ? element('code', '', part) : part)));
  const fault = doll.error && w.dollFault[doll.error.fault];
  const details = doll.error ? doll.error.details.map(d => (typeof d === 'string' ? { name: d } : d)) : [];
  $('doll-error').replaceChildren(...(!doll.error ? []
    : [element('bdi', '', doll.error.file), ': ', ...(fault ? isolated(fault, ...details) : [doll.error.message])]));
  $('doll-count').textContent = doll.files.length === 0 ? '' : w.dollCount(doll.files.length);
  const cnf = $('doll-cnf');
  cnf.replaceChildren(...configurations().map(n => new Option(n, n, false, n === doll.cnf)));
  cnf.disabled = cnf.options.length === 0;
  const first = doll.drawings?.[0];
  const merged = mergedPalette();
  const replace = $('doll-replace');
  replace.replaceChildren(new Option(w.dollNone, ''),
    ...(first?.palettes ?? []).map(p => new Option(p.name, p.name, false, p.name === doll.replace)));
  replace.disabled = !merged || !first;
  $('doll-merged').textContent = merged ? w.dollMerged(merged.name) : w.dollNoMerged;
  const sets = doll.drawings?.length ?? 0;
  const setChoice = $('doll-set');
  setChoice.replaceChildren(...[...Array(sets).keys()].map(s => new Option(w.dollSetOption(s), String(s), false, s === doll.set)));
  setChoice.disabled = doll.view !== 'one' || sets === 0;
  $('doll-highlight').checked = doll.highlight;
  $('doll-view').value = doll.view;

  const reports = $('doll-reports');
  reports.setAttribute('aria-label', w.dollReports);
  // The core's own reports, in English whatever the page's language.
  reports.replaceChildren(...(first?.reports ?? []).map(line => {
    const item = element('li');
    item.append(...reportParts(line));
    item.lang = 'en';
    return item;
  }));
  reports.hidden = !first || first.reports.length === 0;
  const shown = (doll.drawings ?? []).filter(d => doll.view === 'all' || d.set === doll.set);
  $('doll-sets').replaceChildren(...shown.map(d =>
    setFigure(d, doll.mergedDrawings?.find(m => m.set === d.set) ?? null)));
}

// The files dropped, those in dropped folders too. The entries are taken
// at once: the drop's items are gone once the event has ended.
async function droppedFiles(transfer) {
  const entries = [...transfer.items].map(item => item.webkitGetAsEntry?.()).filter(Boolean);
  if (entries.length === 0) return [...transfer.files];
  const files = [];
  const walk = async entry => {
    if (entry.isFile) {
      files.push(await new Promise((resolve, reject) => entry.file(resolve, reject)));
    } else if (entry.isDirectory) {
      const reader = entry.createReader();
      for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (batch.length === 0) break;
        for (const e of batch) await walk(e);
      }
    }
  };
  for (const entry of entries) await walk(entry);
  return files;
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
    drawDoll();
  });
  $('doll-replace').addEventListener('change', e => {
    doll.replace = e.target.value;
    drawDoll();
  });
  $('doll-set').addEventListener('change', e => {
    doll.set = Number(e.target.value);
    render();
  });
  $('doll-view').addEventListener('change', e => {
    doll.view = e.target.value === 'one' ? 'one' : 'all';
    render();
  });
  $('doll-highlight').addEventListener('change', e => {
    doll.highlight = e.target.checked;
    render();
  });
}
