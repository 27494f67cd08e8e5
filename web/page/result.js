// A run: asked of the worker, and its result as the page shows it: the
// outcome in plain words first, then zova's console text as zova printed
// it, the exit status, the download and the merged palette.

import { consoleLines } from './console-view.js';
import { $, element } from './dom.js';
import { exportControl } from './exchange.js';
import { rowSources, summaryList } from './outcome.js';
import { mayBegin, save } from './save.js';
import { pngButton } from './sheet-button.js';
import { state } from './state.js';
import { drawSoon, queueDraw, show } from './show.js';
import { argumentList, leftOut, notRead } from './switches.js';
import { fold, swatchView } from './swatches.js';
import { words } from './words.js';
import { ask } from './worker-client.js';

export async function merge() {
  const { args, files: argumentFiles } = argumentList();
  const output = state.switches.output === '' ? null : state.switches.output;
  const inputsVersion = state.inputsVersion;
  const merged = state.files.filter(f => !leftOut(f));
  const reply = await ask('run', {
    args,
    files: merged.map(f => ({ name: f.name, id: f.id })),
    output,
  });
  if (reply.failure !== undefined) return;
  const nothing = nothingMerged(reply);
  state.result = {
    inputsVersion,
    args,
    argumentFiles,
    names: [...args, ...merged.map(f => f.name)],
    // The files the page left out, and those read as they are at the user's asking.
    leftOut: state.files.filter(leftOut).map(f => ({ name: f.name, palette: f.palette })),
    // The editors' palettes of more than 256 colours, by the fit each was converted with.
    fits: new Map(merged.filter(f => f.palette?.fit && !f.palette.exchangeError).map(f => [f.id, f.palette])),
    asIs: new Set(merged.filter(f => f.readAsIs && notRead(f.palette)).map(f => f.id)),
    outputName: output,
    text: reply.text,
    status: reply.status,
    outcome: reply.outcome,
    output: reply.output && !nothing ? { name: output, ...reply.output } : null,
    nothingMerged: nothing,
  };
  focusSummary = true;
  show(true);
}

// Whether the run read no input and wrote the empty merge, its 32 zero
// bytes: a file not worth offering.
function nothingMerged({ outcome, output }) {
  if (!output || outcome.arguments.some(a => a?.merged)) return false;
  return output.bytes.length === 32 && output.bytes.every(b => b === 0);
}

let focusSummary = false;
let drawn = { result: null, language: null };
let downloadUrl = null;
let downloadBlob = null;

// The link downloads by its own default where it may; else in its turn.
$('download').addEventListener('click', e => {
  if (!downloadBlob || mayBegin()) return;
  e.preventDefault();
  save(e.currentTarget.download, downloadBlob);
});

function mergedPalette(r) {
  const w = words();
  const { name, palette: p } = r.output;
  const box = element('div', 'merged-palette');
  box.append(element('h3', '', w.mergedHeading(name)));
  if (p.error) {
    box.append(...consoleLines(p.lines));
    return box;
  }
  const sources = rowSources(r).map(s => ({
    own: s ? s.own : 0,
    label: () => {
      const span = element('span', 'group-source');
      if (!s) span.append(w.addedGroup);
      else {
        const [file, group] = w.fromFile(s.file, s.group);
        span.append(element('bdi', '', file), group);
        if (s.own < p.colorCount) span.append(w.paddedFrom(s.own));
      }
      return span;
    },
  }));
  const view = swatchView(name, p, sources);
  const tools = element('div', 'swatch-tools');
  const padding = sources.reduce((n, s) => n + Math.max(0, p.colorCount - s.own), 0);
  if (padding > 0) {
    const label = element('label', 'padding-toggle');
    const check = element('input');
    check.type = 'checkbox';
    check.checked = state.showPadding;
    const said = element('span', 'padding-count note');
    const say = () => (said.textContent = state.showPadding ? w.paddingShown(padding) : w.paddingFolded(padding));
    check.addEventListener('change', () => {
      state.showPadding = check.checked;
      say();
      fold(view, !check.checked);
    });
    view.folded = !state.showPadding;
    say();
    label.append(check, ' ', w.showPadding);
    tools.append(label, said);
  }
  tools.append(pngButton(name, p));
  if (p.groupCount > 0 && p.colorCount > 0) tools.append(exportControl({ bytes: r.output.bytes }, name, p.groupCount));
  box.append(tools, view.box);
  return box;
}

export function renderResult() {
  const r = state.result;
  $('result').hidden = !r;
  if (r) $('stale').hidden = r.inputsVersion === state.inputsVersion;
  $('result').classList.toggle('is-stale', Boolean(r) && r.inputsVersion !== state.inputsVersion);
  if (!r || (drawn.result === r && drawn.language === state.language)) return;
  drawn = { result: r, language: state.language };
  const w = words();
  $('summary').replaceChildren(summaryList(r));
  $('console').replaceChildren(...consoleLines(r.text, r.names));
  const status = $('status');
  status.textContent = w.status(r.status, w.statusMeaning[r.status] || w.unknown);
  status.className = r.status === 0 ? '' : 'status-bad';
  if (downloadUrl) URL.revokeObjectURL(downloadUrl);
  downloadUrl = null;
  downloadBlob = null;
  $('download-line').hidden = !r.output;
  const merged = $('merged');
  merged.replaceChildren();
  if (r.output) {
    const { name, bytes } = r.output;
    downloadBlob = new Blob([bytes], { type: 'application/octet-stream' });
    downloadUrl = URL.createObjectURL(downloadBlob);
    const link = $('download');
    link.href = downloadUrl;
    link.download = name.split(/[\\/:]/).pop() || 'merged.kcf';
    const text = element('span');
    text.append(...wordsWithName(w.download, name, bytes.length));
    link.replaceChildren(text);
    // The merged palette comes in a task of its own, after the summary and
    // the console text are laid out.
    const shown = drawn;
    queueDraw({ box: merged, draw: () => drawn === shown && merged.append(mergedPalette(r)) });
    drawSoon();
  }
  if (focusSummary) {
    focusSummary = false;
    $('summary-box').focus();
  }
}

// A text of the page's words with `name` in it isolated.
function wordsWithName(text, name, ...rest) {
  const marker = '\u0000';
  const [before, after] = text(marker, ...rest).split(marker);
  return [before, element('bdi', '', name), after];
}
