// The worker that runs zova, and the page's requests to it.

import { $ } from './dom.js';
import { render, state } from './state.js';

let worker;
let nextRequest = 0;
const pending = new Map();

// Sends a request; resolves with the worker's reply.
export function ask(type, message = {}) {
  const id = ++nextRequest;
  state.busy++;
  render();
  return new Promise(resolve => {
    pending.set(id, resolve);
    worker.postMessage({ id, type, ...message });
  });
}

// Sends a message that has no reply.
export function tell(type, message = {}) {
  worker.postMessage({ type, ...message });
}

function answered({ data }) {
  const resolve = pending.get(data.id);
  pending.delete(data.id);
  state.busy--;
  state.failure = data.failure ?? '';
  resolve(data);
  render();
}

// Starts the worker from the page's inline script and module.
export function startWorker() {
  const source = $('zova-worker').textContent;
  worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
  worker.onmessage = answered;
  const bytes = id => Uint8Array.from(atob($(id).textContent.trim()), c => c.charCodeAt(0));
  const wasm = bytes('zova-wasm');
  // The LZH module, where the page was built with one.
  const lzh = document.getElementById('zova-lzh') ? bytes('zova-lzh') : null;
  state.doll.lzh = lzh !== null;
  return ask('init', { wasm, lzh }).then(reply => {
    state.texts = reply.texts;
    state.usage = reply.usage;
    render();
  });
}
