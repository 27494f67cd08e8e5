// A run: asked of the worker, and its result as the page shows it.

import { $, element } from './dom.js';
import { consoleElement } from './console-view.js';
import { state } from './state.js';
import { show } from './show.js';
import { argumentList } from './switches.js';
import { swatchView } from './swatches.js';
import { ask } from './worker-client.js';

const count = new Intl.NumberFormat('en');

const statusMeaning = {
  0: 'the run ended',
  1: 'the output file could not be opened or written',
  255: 'no arguments: zova printed its usage',
};

export async function merge() {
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

let drawnResult = null;
let downloadUrl = null;

export function renderResult() {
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
