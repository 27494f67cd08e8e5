// bench/web.sh's measuring half: node bench/web.mjs BUILD NATIVE ROUNDS WORKLOAD...
// where a workload is "directory|label|switches" under BUILD/work.

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const [build, native, roundsText, ...workloads] = process.argv.slice(2);
const rounds = Number(roundsText);
const { loadZova } = await import(path.join(build, 'zova.js'));
const zova = await loadZova(fs.readFileSync(path.join(build, 'zova.wasm')));

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  return (v[(v.length - 1) >> 1] + v[v.length >> 1]) / 2;
};
const timed = (f) => {
  const start = process.hrtime.bigint();
  const result = f();
  return [Number(process.hrtime.bigint() - start) / 1e6, result];
};

console.log(`zova web benchmark: ${rounds} interleaved rounds, Node ${process.version}`);
console.log(`module ${fs.statSync(path.join(build, 'zova.wasm')).size} bytes of wasm` +
  (fs.existsSync(path.join(build, 'zova.html'))
    ? `; page ${fs.statSync(path.join(build, 'zova.html')).size} bytes` : ''));
console.log();
console.log(`${'workload'.padEnd(30)} ${'native ms'.padStart(10)} ${'module ms'.padStart(10)} ` +
  `${'spawn ms'.padStart(9)} ${'module/native'.padStart(14)}`);

for (const w of workloads) {
  const [dir, label, switches] = w.split('|');
  const cwd = path.join(build, 'work', dir);
  const names = fs.readdirSync(cwd).filter((n) => n.endsWith('.kcf')).sort();
  const args = [...names, ...switches.split(' ').filter(Boolean)];
  // The module's files in memory, read once before the runs.
  const files = new Map(names.map((n) => [n, new Uint8Array(fs.readFileSync(path.join(cwd, n)))]));

  const nativeMs = [];
  const moduleMs = [];
  const spawnMs = [];
  for (let r = 0; r < rounds + 2; ++r) {
    const [n, nr] = timed(() => spawnSync(native, args, { cwd, maxBuffer: 1 << 26 }));
    const [m, mr] = timed(() => zova.run(args, files));
    const [s] = timed(() => spawnSync('true'));
    if (!Buffer.from(mr.console).equals(nr.stdout) || mr.status !== nr.status) {
      throw new Error(`the module and the native build differ on ${label}`);
    }
    if (r < 2) continue;  // warm-up
    nativeMs.push(n);
    moduleMs.push(m);
    spawnMs.push(s);
  }
  const [n, m, s] = [median(nativeMs), median(moduleMs), median(spawnMs)];
  console.log(`${label.padEnd(30)} ${n.toFixed(2).padStart(10)} ${m.toFixed(2).padStart(10)} ` +
    `${s.toFixed(2).padStart(9)} ${(m / n).toFixed(2).padStart(14)}`);
}
console.log();
console.log('native: the static Linux zova started by Node on the files on disk, process start');
console.log('included (spawn ms: the same start of `true`); module: one run of the loaded module on');
console.log('the files already in memory.');
