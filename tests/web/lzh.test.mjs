// The page's LZH module in Node: archives unpacked byte for byte, and what is
// wrong with one named. ZOVA_WEB_DIR is the web build's directory; the test
// is skipped where it was built without lzh.wasm.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';

import { lzh } from './doll_fixture.mjs';

const webDir = process.env.ZOVA_WEB_DIR;
const wasmPath = path.join(webDir, 'lzh.wasm');
const here = path.dirname(fileURLToPath(import.meta.url));
const { loadLzh } = await import(path.join(here, '..', '..', 'web', 'page', 'lzh.js'));
const skip = !fs.existsSync(wasmPath) && 'built without lzh.wasm';

test('archives unpacked, and their faults named', { skip }, async () => {
  const module = await loadLzh(fs.readFileSync(wasmPath));
  const big = new Uint8Array(200000).map((_, i) => (i * 31) & 0xff);
  const files = [['a.cnf', new TextEncoder().encode('(4,2)\n')], ['sub\\b.cel', new Uint8Array([1, 2, 3])],
    ['empty.kcf', new Uint8Array(0)], ['big.cel', big]];
  const named = files.map(([n, b]) => ({ name: n.replace('\\', '/'), bytes: b }));
  const stored = lzh(files, false);
  const badCrc = stored.slice();
  badCrc[badCrc.length - 2] ^= 1; // in big.cel's bytes
  // The second file's level 0 header, changed, its checksum made right again.
  const second = 24 + 5 + 6;
  const edited = (edit) => {
    const out = stored.slice();
    edit(out.subarray(second));
    out[second + 1] = out.subarray(second + 2, second + 2 + out[second]).reduce((s, b) => s + b, 0) & 0xff;
    return out;
  };
  const many = [...Array(4097).keys()].map((i) => [`f${i}.txt`, new Uint8Array([i & 0xff])]);
  const badHeader = stored.slice();
  badHeader[second + 1] ^= 1;
  const rows = [
    { label: 'stored', bytes: stored, files: named, error: '' },
    { label: 'coded', bytes: lzh(files, true), files: named, error: '' },
    { label: 'bad CRC', bytes: badCrc, files: named.slice(0, 3),
      error: 'big.cel is damaged; it and the files after it are left out' },
    { label: 'cut', bytes: stored.subarray(0, stored.length - 1000), files: named.slice(0, 3),
      error: 'big.cel is damaged; it and the files after it are left out' },
    { label: 'cut in a header', bytes: stored.subarray(0, second + 12), files: named.slice(0, 1),
      error: 'the archive ends early, inside a file header; the files from there on are left out' },
    { label: 'bad header', bytes: badHeader, files: named.slice(0, 1),
      error: 'a file header is damaged; the files from there on are left out' },
    { label: 'unknown method', bytes: edited((h) => h.set(new TextEncoder().encode('-lh9-'), 2)),
      files: named.slice(0, 1),
      error: 'sub/b.cel is packed with -lh9-, which this page cannot unpack; it and the files after it are left out' },
    { label: 'over 16 MiB', bytes: edited((h) => h.set([1, 0, 0, 1], 11)), files: named.slice(0, 1),
      error: 'sub/b.cel is too large to unpack; it and the files after it are left out' },
    { label: 'not one', bytes: new TextEncoder().encode('plain text, no archive'), files: [],
      error: 'not an LZH archive' },
    { label: 'nothing', bytes: new Uint8Array(0), files: [], error: 'not an LZH archive' },
    { label: 'one file past 4096', bytes: lzh(many, false), files: many.slice(0, 4096).map(([name, bytes]) => ({ name, bytes })),
      error: 'f4096.txt is past the 4096 files a doll holds; it and the files after it are left out' },
  ];
  for (const r of rows) {
    const out = module.unpack(r.bytes);
    assert.equal(out.error, r.error, r.label);
    assert.deepEqual(out.files.map((f) => f.name), r.files.map((f) => f.name), r.label);
    out.files.forEach((f, i) => assert.ok(Buffer.from(f.bytes).equals(Buffer.from(r.files[i].bytes)),
      `${r.label}: ${f.name}`));
  }
});
