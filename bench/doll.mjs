// Drawing one set of a 600 x 400 doll of 100 cels (tests/web/doll_fixture.mjs):
// in the web module from Node (the configuration read, the cels checked and
// the set drawn, as one drawSet call), and by the native drawer and the
// zova-doll program on the same files on disk. Prints medians in ms.
// Usage: node bench/doll.mjs WEB_BUILD NATIVE_BUILD ROUNDS

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';

import { largeDoll } from '../tests/web/doll_fixture.mjs';

const [webDir, nativeDir, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText) || 50;
const { loadZova } = await import(path.resolve(webDir, 'zova.js'));
const zova = await loadZova(fs.readFileSync(path.join(webDir, 'zova.wasm')));
const doll = largeDoll();
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

const module = [];
let drawing;
for (let r = 0; r < rounds; ++r) {
  const start = performance.now();
  drawing = zova.drawSet(doll, 'doll.cnf', 0);
  module.push(performance.now() - start);
}
if (!drawing.drawn || drawing.reports.length) throw new Error(`not drawn: ${drawing.reports}`);

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zova-doll-bench-'));
try {
  for (const [name, bytes] of doll) fs.writeFileSync(path.join(dir, name), bytes);
  const drawer = spawnSync(path.join(nativeDir, 'zova_doll_bench'), [path.join(dir, 'doll.cnf'), String(rounds)]);
  const [nativeMedian] = drawer.stdout.toString().split(' ').map(Number);
  const program = [];
  for (let r = 0; r < rounds; ++r) {
    // A new picture each round: replacing one is another job.
    fs.rmSync(path.join(dir, 'out.png'), { force: true });
    const start = performance.now();
    const run = spawnSync(path.join(nativeDir, 'zova-doll'), ['--set', '0', 'doll.cnf', 'out.png'], { cwd: dir });
    program.push(performance.now() - start);
    if (run.status !== 0) throw new Error(run.error ?? run.stdout.toString());
  }
  const cels = [...doll.keys()].filter((n) => n.endsWith('.cel')).length;
  console.log(`one set of ${drawing.width} x ${drawing.height}, ${cels} cels of 60 x 40, ${rounds} rounds (medians):`);
  console.log(`  web module in Node, drawSet:        ${median(module).toFixed(2)} ms ` +
    `(${median(module) < 16.7 ? 'within' : 'over'} a frame of 16.7 ms)`);
  console.log(`  native drawer (read, check, draw):  ${nativeMedian.toFixed(2)} ms`);
  console.log(`  zova-doll --set 0, whole process:   ${median(program).toFixed(2)} ms (with its PNG)`);
  console.log(`  zova.wasm: ${fs.statSync(path.join(webDir, 'zova.wasm')).size} bytes, ` +
    `zova.html: ${fs.statSync(path.join(webDir, 'zova.html')).size} bytes`);
} finally {
  fs.rmSync(dir, { recursive: true, force: true });
}
