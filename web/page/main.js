// zova's page. Everything it knows is in `state` (state.js); render() draws
// the page from it. zova itself runs in a worker (worker.js, with the API),
// which reads the files in pieces, so the page never holds a file's bytes.
// Each job of the page is a module of its own; this one wires them.

import { $ } from './dom.js';
import { drawDoll, mountDoll, renderDoll } from './doll.js';
import { addFiles, renderFiles } from './files.js';
import { merge, renderResult } from './result.js';
import { setRenderer, state } from './state.js';
import { argumentList, shellWord } from './switches.js';
import { startWorker } from './worker-client.js';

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
  renderDoll();
}
setRenderer(render);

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
  if (!$('run').disabled) mergeAndDraw();
});
// A new merge is tried on the doll at once.
const mergeAndDraw = () => merge().then(() => state.doll.files.length && drawDoll());
$('run').addEventListener('click', mergeAndDraw);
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

mountDoll();
render();
startWorker();
