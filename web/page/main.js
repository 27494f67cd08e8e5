// zova's page. Everything it knows is in `state` (state.js); render() draws
// the page from it. zova itself runs in a worker (worker.js, with the API),
// which reads the files in pieces, so the page never holds a file's bytes.
// Each job of the page is a module of its own; this one wires them.

import { $, element } from './dom.js';
import { drawDoll, mountDoll, renderDoll } from './doll.js';
import { droppedFiles } from './dropped.js';
import { mountEditor, renderEditor } from './editor_view.js';
import { importExtensions } from './exchange.js';
import { addFiles, isFileDrag, renderFiles, undo, undoText } from './files.js';
import { merge, renderResult } from './result.js';
import { inputsChanged, remember, restore, setRenderer, state } from './state.js';
import { show } from './show.js';
import { argumentList, leftOut, problems, shellWord } from './switches.js';
import { words } from './words.js';
import { startWorker } from './worker-client.js';

// Why Merge cannot run now, or ''.
// With no file, only the run of no arguments at all (zova's usage text) is
// worth making: any other writes nothing useful, or a palette of nothing.
function mergeBlocked() {
  if (state.files.length === 0) return argumentList().args.length ? words().noFiles : '';
  if (state.files.every(leftOut)) {
    // A palette of more than 256 colours waits for a way to convert it.
    return state.files.some(f => f.palette?.total > 256 && !f.palette.fit) ? words().allLeftOutLarge : words().allLeftOut;
  }
  return Object.values(problems()).some(Boolean) ? words().fixFields : '';
}

// A name the file chooser offers: from a dropped folder, only these are added.
const paletteName = name => ['.kcf', ...importExtensions].some(e => name.toLowerCase().endsWith(e));

let drawnLanguage = null;

function renderWords() {
  if (drawnLanguage === state.language) return;
  drawnLanguage = state.language;
  const w = words();
  document.documentElement.lang = state.language;
  document.title = w.title;
  for (const e of document.querySelectorAll('[data-w]')) e.textContent = w[e.dataset.w];
  $('language').value = state.language;
}

function renderSwitches() {
  const form = $('switches');
  const found = problems();
  for (const [key, value] of Object.entries(state.switches)) {
    const field = form.elements[key];
    if (field.value !== value) field.value = value;
    const problem = found[key] || '';
    if (key in found) {
      $(`${key}-problem`).textContent = problem;
      field.setAttribute('aria-invalid', String(Boolean(problem)));
    }
  }
  const parts = ['zova', ...argumentList().args].map(shellWord);
  const command = parts.join(' ');
  if (command === drawnCommand) return;
  drawnCommand = command;
  $('command').replaceChildren(...parts.flatMap((a, i) => [i ? ' ' : '', element('bdi', '', a)]));
}
let drawnCommand = null;

function render() {
  renderWords();
  renderFiles();
  renderSwitches();
  const w = words();
  const busy = state.busy > 0;
  const blocked = mergeBlocked();
  $('busy').textContent = busy ? w.working : state.failure ? w.moduleFailed(state.failure) : blocked;
  $('run').disabled = busy || !state.texts || blocked !== '';
  document.body.setAttribute('aria-busy', String(busy));
  if (state.texts) document.body.dataset.ready = 'true';
  $('undo-line').hidden = !state.undo;
  if (state.undo) $('undo').textContent = undoText();
  renderResult();
  renderEditor();
  renderDoll();
}
setRenderer(render);

// A new merge is tried on the doll at once.
function tryMerge() {
  render();
  if (!$('run').disabled) merge().then(() => state.doll.files.length && drawDoll());
}

$('choose').addEventListener('change', e => {
  addFiles(e.target.files);
  e.target.value = '';
});
$('switches').addEventListener('input', e => {
  if (!(e.target.name in state.switches)) return;
  state.switches[e.target.name] = e.target.value;
  inputsChanged();
  remember();
  render();
});
$('switches').addEventListener('submit', e => {
  e.preventDefault();
  tryMerge();
});
// Enter in a field merges, as the form has no submit button of its own.
$('switches').addEventListener('keydown', e => {
  if (e.key !== 'Enter' || e.target.localName !== 'input' || e.isComposing) return;
  e.preventDefault();
  tryMerge();
});
$('run').addEventListener('click', tryMerge);
$('undo').addEventListener('click', undo);
$('language').addEventListener('change', e => {
  state.language = e.target.value === 'ja' ? 'ja' : 'en';
  remember();
  show(true);
});
const drop = $('drop');
document.addEventListener('dragover', e => {
  if (isFileDrag(e)) return;
  e.preventDefault();
  drop.classList.add('over');
});
document.addEventListener('dragleave', e => {
  if (!e.relatedTarget) drop.classList.remove('over');
});
document.addEventListener('drop', e => {
  if (isFileDrag(e)) return;
  e.preventDefault();
  drop.classList.remove('over');
  droppedFiles(e.dataTransfer, paletteName).then(addFiles);
});
// A file input opens its chooser on Space; Enter should too.
$('choose').addEventListener('keydown', e => {
  if (e.key !== 'Enter' || e.isComposing) return;
  e.preventDefault();
  e.target.click();
});

restore();
mountEditor();
mountDoll();
render();
startWorker();
