// The worker that runs zova, and the page's requests to it.

import { $ } from './dom.js';
import { render, state } from './state.js';

// The worker, once its script is unpacked; requests made before then wait
// for it, in order.
let worker;
let nextRequest = 0;
const pending = new Map();

// Sends a request; resolves with the worker's reply. A quiet request leaves
// the page as it is, busy or not: its caller shows the reply itself (a
// failure still shows). `transfer`: buffers of the message handed over.
export function ask(type, message = {}, { quiet = false, transfer = [] } = {}) {
  const id = ++nextRequest;
  if (!quiet) {
    state.busy++;
    render();
  }
  return new Promise(resolve => {
    pending.set(id, { resolve, quiet });
    worker.then(w => w.postMessage({ id, type, ...message }, transfer));
  });
}

// Sends a message that has no reply.
export function tell(type, message = {}) {
  worker.then(w => w.postMessage({ type, ...message }));
}

function answered({ data }) {
  const { resolve, quiet } = pending.get(data.id);
  pending.delete(data.id);
  if (quiet && data.failure === undefined) return resolve(data);
  if (!quiet) state.busy--;
  state.failure = data.failure ?? '';
  resolve(data);
  render();
}

// Starts the worker from the page's inline script and modules.
export function startWorker() {
  // The script and the modules are inline as base64 of their gzip-compressed bytes.
  const bytes = async id => {
    const packed = Uint8Array.from(atob($(id).textContent.trim()), c => c.charCodeAt(0));
    const unpacked = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Uint8Array(await new Response(unpacked).arrayBuffer());
  };
  worker = bytes('zova-worker').then(source => {
    const started = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
    started.onmessage = answered;
    return started;
  });
  // The LZH module, where the page was built with one.
  const hasLzh = document.getElementById('zova-lzh') !== null;
  state.doll.lzh = hasLzh;
  return Promise.all([bytes('zova-wasm'), hasLzh ? bytes('zova-lzh') : null])
    .then(([wasm, lzh]) => ask('init', { wasm, lzh }))
    .then(reply => {
      state.texts = reply.texts;
      state.usage = reply.usage;
      render();
    });
}
