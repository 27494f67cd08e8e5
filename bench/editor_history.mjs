// The palette editor's history, in Node: with a history of N edits (colours
// changed and runs of 16 shifted, on a palette of 32 groups of 256 colours),
// how long an undo, a redo, the store after each and a reload's restore
// take, and the size of the stored record. Prints medians and maxima in ms.
// Usage: node bench/editor_history.mjs [EDITS] [ROUNDS]   (run from the repository)

import { begin, edit, editor, redo, restore, store, undo } from '../web/page/editor.js';

const [editsText, roundsText] = process.argv.slice(2);
const count = Number(editsText) || 48000;
const rounds = Number(roundsText) || 20;

const groups = Array.from({ length: 32 }, (_, g) => Array.from({ length: 768 }, (_, i) => (g * 7 + i * 37) & 255));
begin({ name: 'big.kcf', bits: 24, colorCount: 256, groups });
for (let k = 0; k < count; k++) {
  const group = k % 32;
  if (k % 2) edit({ op: 'colour', group, index: k % 256, rgb: [k & 255, (k >> 8) & 255, 9] });
  else edit({ op: 'shift', group, indices: Array.from({ length: 16 }, (_, j) => (k + j) % 256), shift: { hue: 3 } });
}

const timed = action => {
  const times = [];
  for (let r = 0; r < rounds; r++) {
    const t0 = performance.now();
    action();
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  return `median ${times[times.length >> 1].toFixed(3)} ms, max ${times.at(-1).toFixed(3)} ms`;
};

console.log(`${count} edits`);
console.log(`undo: ${timed(undo)}`);
console.log(`redo: ${timed(redo)}`);
const kept = new Map();
const storage = { getItem: k => kept.get(k) ?? null, setItem: (k, v) => kept.set(k, v), removeItem: k => kept.delete(k) };
store(storage);
console.log(`stored record: ${([...kept.values()].reduce((n, v) => n + v.length, 0) / 1e6).toFixed(1)} million characters`);
console.log(`undo and its store: ${timed(() => { undo(); store(storage); })}`);
console.log(`edit and its store: ${timed(() => { edit({ op: 'colour', group: 0, index: 1, rgb: [1, 2, 3] }); store(storage); })}`);
console.log(`restore: ${timed(() => restore(storage))}`);
console.log(`undo after the restore: ${timed(undo)}`);
console.log(`edits held: ${editor.done}`);
