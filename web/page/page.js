// zova's page. Everything it knows is in `state`; render() draws the page
// from it. zova itself runs in a worker (worker.js with the API in front),
// which reads the files in pieces, so the page never holds a file's bytes.

const state = {
  files: [], // { id, name: as zova is given it, file: File, palette: null or the reader's result }
  filesVersion: 0, // changes whenever `files` does
  switches: { skip: '', bits: '', groups: '', colors: '', output: 'merged.kcf' },
  gloss: false,
  texts: null, // zova's fixed texts, decoded, by kind
  busy: 0, // requests the worker has not answered
  failure: '', // the worker's last failure, if any
  result: null, // { args, text, status, output: null or { name, bytes, palette } }
};

const $ = id => document.getElementById(id);

// A new element with its class and text, where given.
function element(tag, className = '', text = null) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== null) e.textContent = text;
  return e;
}

// The worker and its requests.

let worker;
let nextRequest = 0;
const pending = new Map();

function ask(type, message = {}) {
  const id = ++nextRequest;
  state.busy++;
  render();
  return new Promise(resolve => {
    pending.set(id, resolve);
    worker.postMessage({ id, type, ...message });
  });
}

function answered({ data }) {
  const resolve = pending.get(data.id);
  pending.delete(data.id);
  state.busy--;
  state.failure = data.failure ?? '';
  resolve(data);
  render();
}

function startWorker() {
  const source = $('zova-worker').textContent;
  worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
  worker.onmessage = answered;
  const base64 = $('zova-wasm').textContent.trim();
  const wasm = Uint8Array.from(atob(base64), c => c.charCodeAt(0));
  return ask('init', { wasm }).then(reply => {
    state.texts = reply.texts;
    render();
  });
}

// Files and switches.

let nextFile = 0;

// Two chosen files of one name would be one file to zova: the later ones get
// " (2)", " (3)"... before the extension.
function uniqueName(name, taken) {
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

async function addFiles(fileList) {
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

function moveFile(id, by) {
  const i = state.files.findIndex(f => f.id === id);
  const j = i + by;
  if (i < 0 || j < 0 || j >= state.files.length) return;
  [state.files[i], state.files[j]] = [state.files[j], state.files[i]];
  state.filesVersion++;
  render();
}

function removeFile(id) {
  state.files = state.files.filter(f => f.id !== id);
  worker.postMessage({ type: 'forget', ids: [id] });
  state.filesVersion++;
  render();
}

// A name that begins with "-" is given as "--name", since zova takes "-x" for
// a switch.
const fileArgument = name => (name.startsWith('-') ? '-' + name : name);

// The switches as typed, out-of-range values too, so that zova reports them.
// An empty field is a switch not given.
function argumentList() {
  const s = state.switches;
  const args = [];
  for (const [letter, value] of [['s', s.skip], ['b', s.bits], ['p', s.groups], ['c', s.colors]]) {
    if (value.trim() !== '') args.push(`/${letter}${value.trim()}`);
  }
  for (const f of state.files) args.push(fileArgument(f.name));
  if (s.output !== '') args.push(`/o${s.output}`);
  return args;
}

const shellWord = a => (/^[\w./+=-]+$/.test(a) ? a : `'${a.replace(/'/g, `'\\''`)}'`);

async function merge() {
  const args = argumentList();
  const output = state.switches.output === '' ? null : state.switches.output;
  const reply = await ask('run', {
    args,
    files: state.files.map(f => ({ name: f.name, id: f.id })),
    output,
  });
  if (reply.failure !== undefined) return;
  state.result = {
    args,
    text: reply.text,
    status: reply.status,
    output: reply.output && { name: output, ...reply.output },
  };
  show(true);
}

// English meanings of zova's lines, told apart by zova's own texts.

const usageGlosses = [
  line => `zova version 1.02, the ${line.split(' ').pop()} build.`,
  () => 'Usage: zova, then switches and file names.',
  () => '/oNAME: NAME is the output file.',
  () => '/bN: N bits per colour (12 or 24).',
  line => `/pN: N palette groups (at most ${line.match(/\d+/g).pop()}).`,
  line => `/cN: N colours a group (at most ${line.match(/\d+/g).pop()}).`,
  () => '/sN: N palette groups to skip in every file.',
];

const statusMeaning = {
  0: 'the run ended',
  1: 'the output file could not be opened or written',
  255: 'no arguments: zova printed its usage',
};

function between(line, before, after) {
  if (!line.startsWith(before) || !line.endsWith(after)) return null;
  return line.slice(before.length, line.length - after.length);
}

function summary(line, t) {
  const rest = between(line, t.InfoGroups, '');
  if (rest === null) return null;
  const c = rest.indexOf(t.InfoColors);
  const b = rest.indexOf(t.InfoBits);
  if (c < 0 || b < c) return null;
  return [rest.slice(0, c), rest.slice(c + t.InfoColors.length, b), rest.slice(b + t.InfoBits.length)];
}

const plural = (n, word) => (n === '1' ? word : word + 's');

function gloss(line, t) {
  const report = kind => t[kind].replace(/\n$/, '');
  let m;
  if (line === report('ErrorFatal')) return 'A fatal error occurred:';
  if (line === report('ErrorOpen')) return 'The file could not be opened.';
  if (line === report('ErrorRead')) return 'The file could not be read, or it ends before its colours do.';
  if (line === report('ErrorBadFile'))
    return 'Not a palette file zova can read (its mark, depth or colour count), or no depth to write with.';
  if (line === report('ErrorUndefined')) return 'An undefined error:';
  if ((m = /^type=(-?\d+) num=(-?\d+)$/.exec(line))) return `error type ${m[1]}, number ${m[2]}.`;
  if (line === t.LegacyFormat) return 'An old headerless file: read as 10 groups of 16 colours, 12 bits.';
  if (line === t.ReservedNotZero)
    return 'The reserved header bytes are not 0: the file may be of an unknown kind, but it is read on.';
  if ((m = between(line, t.ErrorTooManyGroupsBefore, report('ErrorTooManyGroupsAfter'))) !== null)
    return `The merged palette would have more than ${m} groups.`;
  if ((m = between(line, t.SkipCountBefore, t.SkipCountAfter)) !== null)
    return `The first ${m} ${plural(m, 'group')} of every file are skipped.`;
  if ((m = summary(line, t)) !== null)
    return `${m[0]} palette ${plural(m[0], 'group')}, ${m[1]} ${plural(m[1], 'colour')}, ${m[2]} bits per colour.`;
  if ((m = between(line, '', ' ' + report('ErrorBadSwitch'))) !== null)
    return `${m}: not a valid switch; it is ignored.`;
  if ((m = between(line, '', t.Analysing)) !== null) return `Analysing ${m}…`;
  if ((m = between(line, '', t.Skipping)) !== null) return `${m} is skipped: nothing of it is merged.`;
  if ((m = between(line, '', t.Writing)) !== null) return `Writing the merged palette to ${m}…`;
  return '';
}

// The lines of a console text, each with its meaning.
function glossedLines(text, usage) {
  const lines = text.split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  return lines.map((line, i) => [line, usage && usageGlosses[i] ? usageGlosses[i](line) : gloss(line, state.texts)]);
}

function consoleElement(text, usage, label) {
  const box = element('div', 'console');
  if (label) box.setAttribute('aria-label', label);
  for (const [line, meaning] of glossedLines(text, usage)) {
    const row = element('div', 'line');
    const jp = element('span', '', line);
    jp.lang = 'ja';
    row.append(jp, element('span', 'gloss', meaning));
    box.append(row);
  }
  return box;
}

// Swatches: a line of squares per group, with its number at the left; a
// group of more than 16 colours takes lines of 16, 32 or 64, as many as the
// width holds at 8 pixels or more a square. Each group is a canvas of one
// pixel a colour, scaled up by the browser without smoothing, so drawing a
// palette costs a few small putImageData calls whatever its size on screen.
// The canvas's dataset carries its number of columns.

const count = new Intl.NumberFormat('en');
const hex2 = v => v.toString(16).toUpperCase().padStart(2, '0');

function colorText(p, group, index) {
  const c = p.groups[group].subarray(3 * index, 3 * index + 3);
  let s = `group ${group}, colour ${index}: #${hex2(c[0])}${hex2(c[1])}${hex2(c[2])}`;
  if (p.bitsPerColor === 12) s += ` (0x${[...c].map(v => (v >> 4).toString(16).toUpperCase()).join('')})`;
  if (index === 0) s += ', shown as transparent';
  return s;
}

function layoutFor(p, width) {
  const label = 28;
  let columns = Math.max(1, Math.min(p.colorCount, 16));
  while (columns * 2 <= Math.min(p.colorCount, 64) && (width - label) / (columns * 2) >= 8) columns *= 2;
  const cell = Math.max(8, Math.min(24, Math.floor((width - label) / columns)));
  return { columns, lines: Math.ceil(p.colorCount / columns), cell };
}

function groupRow(p, l, g) {
  const row = element('div', 'group');
  const number = element('span', 'group-number', g);
  const squares = element('span', 'squares');
  const canvas = document.createElement('canvas');
  canvas.width = l.columns;
  canvas.height = l.lines;
  canvas.style.width = `${l.columns * l.cell}px`;
  canvas.dataset.columns = l.columns;
  const image = new ImageData(l.columns, l.lines);
  const group = p.groups[g];
  const pixels = image.data;
  for (let i = 0; i < p.colorCount; i++) {
    pixels[4 * i] = group[3 * i];
    pixels[4 * i + 1] = group[3 * i + 1];
    pixels[4 * i + 2] = group[3 * i + 2];
    pixels[4 * i + 3] = 255;
  }
  canvas.getContext('2d').putImageData(image, 0, 0);
  // Colour 0, the one KiSS shows as transparent: a corner triangle in a
  // shade that stands out from it.
  const mark = element('span', 'transparent');
  mark.style.width = `${45 / l.columns}%`;
  mark.style.height = `${45 / l.lines}%`;
  mark.style.background = group[0] * 299 + group[1] * 587 + group[2] * 114 > 128000 ? '#000' : '#fff';
  squares.append(canvas, mark);
  row.append(number, squares);
  return row;
}

function drawSwatch(view, width) {
  const p = view.palette;
  const l = (view.layout = layoutFor(p, width));
  view.rows.replaceChildren(...p.groups.map((_, g) => groupRow(p, l, g)));
}

function select(view, selected) {
  const old = view.selected;
  if (selected === old || (selected && old && selected.group === old.group && selected.index === old.index)) return;
  view.selected = selected;
  view.readout.textContent = selected ? colorText(view.palette, selected.group, selected.index) : '';
  const cursor = view.cursor;
  if (!selected) return cursor.remove();
  const l = view.layout;
  cursor.style.left = `${((selected.index % l.columns) * 100) / l.columns}%`;
  cursor.style.top = `${(Math.floor(selected.index / l.columns) * 100) / l.lines}%`;
  cursor.style.width = `${100 / l.columns}%`;
  cursor.style.height = `${100 / l.lines}%`;
  view.rows.children[selected.group].querySelector('.squares').append(cursor);
}

function cellUnder(view, event) {
  const canvas = event.target;
  if (canvas.localName !== 'canvas') return null;
  const l = view.layout;
  const box = canvas.getBoundingClientRect();
  const column = Math.floor(((event.clientX - box.left) / box.width) * l.columns);
  const line = Math.floor(((event.clientY - box.top) / box.height) * l.lines);
  const index = line * l.columns + column;
  const group = [...view.rows.children].indexOf(canvas.closest('.group'));
  return column >= 0 && column < l.columns && index >= 0 && index < view.palette.colorCount ? { group, index } : null;
}

function keyed(view, event) {
  const p = view.palette;
  const l = view.layout;
  if (!l) return;
  let { group, index } = view.selected || { group: 0, index: 0 };
  const last = p.colorCount - 1;
  switch (event.key) {
    case 'ArrowLeft': index = Math.max(0, index - 1); break;
    case 'ArrowRight': index = Math.min(last, index + 1); break;
    case 'ArrowUp':
      if (index >= l.columns) index -= l.columns;
      else if (group > 0) (group--, (index = Math.min(last, index + (l.lines - 1) * l.columns)));
      break;
    case 'ArrowDown':
      if (index + l.columns <= last) index += l.columns;
      else if (group < p.groups.length - 1) (group++, (index %= l.columns));
      break;
    case 'PageUp': group = Math.max(0, group - 1); break;
    case 'PageDown': group = Math.min(p.groups.length - 1, group + 1); break;
    case 'Home': index = 0; break;
    case 'End': index = last; break;
    default: return;
  }
  event.preventDefault();
  select(view, { group, index });
}

// A swatch and its readout, for one palette; drawn later by the draw queue.
function swatchView(name, p) {
  const box = element('div', 'swatch');
  const rows = element('div', 'rows');
  rows.tabIndex = 0;
  rows.setAttribute('role', 'group');
  rows.setAttribute(
    'aria-label',
    `Colours of ${name}: ${p.groups.length} groups of ${p.colorCount}. ` +
      'Arrow keys, Page Up and Page Down move between colours.',
  );
  const readout = element('output', 'readout');
  box.append(rows, readout);
  const cursor = element('span', 'cursor');
  const view = { box, rows, readout, cursor, palette: p, layout: null, selected: null };
  rows.addEventListener('mousemove', e => select(view, cellUnder(view, e) || (rows === document.activeElement ? view.selected : null)));
  rows.addEventListener('mouseleave', () => select(view, rows === document.activeElement ? view.selected : null));
  rows.addEventListener('focus', () => select(view, view.selected || { group: 0, index: 0 }));
  rows.addEventListener('blur', () => select(view, null));
  rows.addEventListener('keydown', e => keyed(view, e));
  if (p.groups.length && p.colorCount) drawQueue.push(view);
  return box;
}

// Swatches are drawn by show(), after the render that makes their places,
// within a budget a task, the rest in the frames that follow, so that a
// thousand files do not hold the page up. The work of showing what was read
// (the render, the draws and their layout) is recorded as the performance
// measure "zova:show".
const drawQueue = [];
let drawing = false; // whether a frame is asked for
let showing = null; // { start, work, longest, last: whether no more batches follow }

// The widths swatches are drawn for. #merged spans #outputs, which is laid
// out while the result is still hidden.
const swatchWidths = () => ({ inputs: $('files').clientWidth - 20, merged: $('outputs').clientWidth });

function drawSwatches(widths) {
  const start = performance.now();
  while (drawQueue.length && performance.now() - start < 8) {
    const view = drawQueue.shift();
    if (view.box.isConnected) drawSwatch(view, view.box.closest('#merged') ? widths.merged : widths.inputs);
  }
}

function measured(start) {
  const took = performance.now() - start;
  showing.work += took;
  showing.longest = Math.max(showing.longest, took);
}

function show(last) {
  const start = performance.now();
  showing ??= { start, work: 0, longest: 0 };
  showing.last = last;
  // Read before render() adds what they are for: the layout this costs is
  // of nothing new, and the new swatches are drawn in this same task.
  const widths = swatchWidths();
  render();
  drawSwatches(widths);
  laidOut(start);
  if (drawQueue.length) scheduleDraws();
  else shown();
}

// The layout that the next frame would do is done here, so that the measure
// holds it: done by the frame, it would come after the browser's own work
// (a hit test for the pointer) that may do it first, out of the measure.
function laidOut(start) {
  void document.body.offsetHeight;
  measured(start);
}

// The measure's duration is the page's work in all; its detail, the longest
// piece of it in one task, and the browser's own work on the frame that
// shows the result (paint and commit, one canvas at a time), from the page's
// last callback before that frame to the first task after it. `inFrame`:
// called from that callback.
function shown(inFrame = false) {
  if (!showing?.last) return;
  const { start, work, longest } = showing;
  showing = null;
  const painted = () => {
    const painting = performance.now();
    const after = new MessageChannel();
    after.port1.onmessage = () => {
      const frame = performance.now() - painting;
      performance.measure('zova:show', { start, duration: work, detail: { longest, frame } });
    };
    after.port2.postMessage(null);
  };
  if (inFrame) painted();
  else requestAnimationFrame(painted);
}

function drainDraws() {
  const start = performance.now();
  drawSwatches(swatchWidths());
  if (showing) laidOut(start);
  if (drawQueue.length) {
    requestAnimationFrame(drainDraws);
    return;
  }
  drawing = false;
  shown(true);
}

function scheduleDraws() {
  if (drawing) return;
  drawing = true;
  requestAnimationFrame(drainDraws);
}

// The page, drawn from the state.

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

function renderFiles() {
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

let drawnResult = null;
let downloadUrl = null;

function renderResult() {
  const r = state.result;
  $('result').hidden = !r;
  if (!r || drawnResult === r) return;
  drawnResult = r;
  const usage = r.status === 255;
  $('console').replaceChildren(...consoleElement(r.text, usage).childNodes);
  const status = $('status');
  status.textContent = `Exit status ${r.status}: ${statusMeaning[r.status] || 'unknown'}.`;
  status.className = r.status === 0 ? '' : 'status-bad';
  if (downloadUrl) URL.revokeObjectURL(downloadUrl);
  downloadUrl = null;
  $('download-line').hidden = !r.output;
  const merged = $('merged');
  merged.replaceChildren();
  if (r.output) {
    const { name, bytes, palette: p } = r.output;
    downloadUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = $('download');
    link.href = downloadUrl;
    link.download = name.split(/[\\/:]/).pop() || 'merged.kcf';
    link.textContent = `Download ${name} (${count.format(bytes.length)} bytes)`;
    merged.append(element('h3', '', `The merged palette, as zova reads ${name} back`));
    if (p.error) merged.append(consoleElement(p.lines, false));
    else merged.append(swatchView(name, p));
  }
}

function render() {
  renderFiles();
  const form = $('switches');
  for (const [key, value] of Object.entries(state.switches)) {
    if (form.elements[key].value !== value) form.elements[key].value = value;
  }
  $('command').textContent = ['zova', ...argumentList()].map(shellWord).join(' ');
  document.body.classList.toggle('glossed', state.gloss);
  $('gloss').checked = state.gloss;
  const busy = state.busy > 0;
  $('busy').textContent = busy ? 'Working…' : state.failure && `The web module failed: ${state.failure}`;
  $('run').disabled = busy || !state.texts;
  document.body.setAttribute('aria-busy', String(busy));
  renderResult();
}

// Wiring.

$('choose').addEventListener('change', e => {
  addFiles(e.target.files);
  e.target.value = '';
});
$('switches').addEventListener('input', e => {
  if (e.target.name in state.switches) state.switches[e.target.name] = e.target.value;
  render();
});
$('switches').addEventListener('submit', e => {
  e.preventDefault();
  if (!$('run').disabled) merge();
});
$('run').addEventListener('click', merge);
$('gloss').addEventListener('change', e => {
  state.gloss = e.target.checked;
  render();
});
const drop = $('drop');
document.addEventListener('dragover', e => {
  e.preventDefault();
  drop.classList.add('over');
});
document.addEventListener('dragleave', e => {
  if (!e.relatedTarget) drop.classList.remove('over');
});
document.addEventListener('drop', e => {
  e.preventDefault();
  drop.classList.remove('over');
  addFiles(e.dataTransfer.files);
});

render();
startWorker();
