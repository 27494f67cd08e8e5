// bench/doll_page.sh's measuring half: node bench/doll_page.mjs WEB_BUILD ROUNDS
// Times taken in the page itself: from the file input's change event to the
// last set's canvas in the page, and the page's long tasks (over 50 ms, as
// the browser reports them) while a replacement is drawn.

import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { largeDoll } from '../tests/web/doll_fixture.mjs';

const [webDir, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText) || 10;
const require = createRequire(path.resolve('tests/web/package.json'));
const { chromium } = require('playwright-core');

const doll = largeDoll(600, 400, 103);
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zova-doll-page-bench-'));
const folder = path.join(dir, 'doll');
fs.mkdirSync(folder);
for (const [name, bytes] of doll) fs.writeFileSync(path.join(folder, name), bytes);
const names = [...doll.keys()].map((n) => path.join(folder, n));
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const max = (list) => Math.max(...list);

const args = ['--no-first-run', '--disable-gpu'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: process.env.ZOVA_CHROMIUM || '/usr/bin/chromium', args });
const page = await (await browser.newContext({ viewport: { width: 1200, height: 900 } })).newPage();

// The page fresh, watching for the next change of a file input and the
// moment `count` canvases of the doll stand in the page.
async function fresh(count) {
  await page.goto(pathToFileURL(path.join(webDir, 'zova.html')).href);
  await page.waitForSelector('body[data-ready=true][aria-busy=false]');
  await page.evaluate((count) => {
    window.bench = { start: 0, done: 0, longest: 0 };
    document.addEventListener('change', () => { window.bench.start = performance.now(); }, true);
    new MutationObserver(() => {
      if (!window.bench.done && document.querySelectorAll('#doll-sets canvas').length === window.bench.want) {
        window.bench.done = performance.now();
      }
    }).observe(document.getElementById('doll-sets'), { childList: true, subtree: true });
    window.bench.want = count;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.bench.longest = Math.max(window.bench.longest, e.duration);
    }).observe({ type: 'longtask' });
  }, count);
}

// Waits for the canvases; the time from the change event, and the longest task.
async function measured(count) {
  await page.waitForFunction(() => window.bench.done > 0);
  const b = await page.evaluate(() => window.bench);
  if (b.want !== count) throw new Error('unexpected canvases');
  return { ms: b.done - b.start, longest: b.longest };
}

const results = { files: [], folder: [], replace: [], replaceLongest: [], chooseLongest: [], group: [], groupLongest: [] };
for (let r = 0; r < rounds + 1; ++r) {
  await fresh(10);
  await page.setInputFiles('#doll-choose', names);
  const files = await measured(10);
  await fresh(10);
  await page.setInputFiles('#doll-folder', folder);
  const inFolder = await measured(10);
  // The merged palette: the doll's own, merged alone.
  await page.setInputFiles('#choose', [path.join(folder, 'big.kcf')]);
  await page.waitForSelector('body[aria-busy=false]');
  await page.click('#run');
  await page.waitForSelector('#download-line:not([hidden])');
  await page.evaluate(() => Object.assign(window.bench, { done: 0, want: 20, longest: 0 }));
  await page.check('#doll-replace input[value="big.kcf"]');
  const replace = await measured(20);
  // Then every set in another group, with the replacement: both drawn
  // again, the comparison last. (No count of canvases is awaited here.)
  await page.evaluate(() => Object.assign(window.bench, { done: 0, want: -1, longest: 0, start: 0 }));
  await page.evaluate(() => {
    new MutationObserver((_, observer) => {
      if (document.querySelectorAll('#doll-sets canvas').length === 0) return;
      if (document.querySelectorAll('#doll-sets .doll-diff').length === 10) {
        window.bench.done = performance.now();
        observer.disconnect();
      }
    }).observe(document.getElementById('doll-sets'), { childList: true, subtree: true });
  });
  await page.selectOption('#doll-group', '1');
  await page.waitForFunction(() => window.bench.done > 0);
  const group = await page.evaluate(() => ({ ms: window.bench.done - window.bench.start, longest: window.bench.longest }));
  if (r === 0) continue; // warm-up
  results.files.push(files.ms);
  results.folder.push(inFolder.ms);
  results.replace.push(replace.ms);
  results.replaceLongest.push(replace.longest);
  results.chooseLongest.push(Math.max(files.longest, inFolder.longest));
  results.group.push(group.ms);
  results.groupLongest.push(group.longest);
}

// "Save the doll" of the 105 files, as .zip and as .lzh: from the click to
// the download's start.
const saves = { zip: [], lzh: [] };
await fresh(10);
await page.setInputFiles('#doll-folder', folder);
await measured(10);
for (let r = 0; r < rounds + 1; ++r) {
  for (const ext of ['zip', 'lzh']) {
    const start = performance.now();
    const download = page.waitForEvent('download');
    await page.click(`#doll-save-${ext}`);
    await (await download).path();
    if (r > 0) saves[ext].push(performance.now() - start);
  }
}

// A slider step with every set of a 10-set 1500 x 600 doll shown: the doll's
// own palette opened from the doll, a run of 40 colours chosen, then the
// hue slider moved; from the input event until all ten sets' canvases have
// their new pixels, and the longest the main thread was held meanwhile.
const wide = largeDoll(1500, 600, 100);
const wideFolder = path.join(dir, 'wide');
fs.mkdirSync(wideFolder);
for (const [name, bytes] of wide) fs.writeFileSync(path.join(wideFolder, name), bytes);
await fresh(10);
await page.evaluate(() => localStorage.clear());
await page.setInputFiles('#doll-folder', wideFolder);
await measured(10);
await page.click('#doll-edit-files button');
await page.waitForSelector('#editor-view:not([hidden]) canvas');
await page.waitForFunction(() => document.querySelectorAll('#doll-sets canvas').length === 20);
await page.click('#editor-c-1');
await page.click('#editor-c-40', { modifiers: ['Shift'] });
const steps = await page.evaluate(async (rounds) => {
  const slider = document.getElementById('editor-hue');
  const out = [];
  for (let r = 0; r < rounds + 1; ++r) {
    const edited = [...document.querySelectorAll('#doll-sets canvas')].filter((c) => c.getAttribute('aria-label').includes('replaced'));
    let longest = 0;
    let last = performance.now();
    let looping = true;
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      if (looping) channel.port2.postMessage(0);
    };
    channel.port2.postMessage(0);
    const start = performance.now();
    const painted = new Set();
    const put = CanvasRenderingContext2D.prototype.putImageData;
    const done = new Promise((resolve) => {
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        put.apply(this, args);
        if (edited.includes(this.canvas)) painted.add(this.canvas);
        if (painted.size === edited.length) resolve();
      };
    });
    slider.value = String(((r * 7) % 170) + 5);
    slider.dispatchEvent(new Event('input'));
    await done;
    const ms = performance.now() - start;
    CanvasRenderingContext2D.prototype.putImageData = put;
    looping = false;
    channel.port1.close();
    if (r > 0) out.push([ms, longest, edited.length]);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return out;
}, rounds);
await browser.close();
fs.rmSync(dir, { recursive: true, force: true });

console.log(`the page's doll: ${doll.size} files, 600 x 400, ten sets; ${rounds} rounds, chromium`);
console.log(`chosen as files, drawn:          median ${median(results.files).toFixed(1)} ms, worst ${max(results.files).toFixed(1)} ms`);
console.log(`chosen as a folder, drawn:       median ${median(results.folder).toFixed(1)} ms, worst ${max(results.folder).toFixed(1)} ms`);
console.log(`replacement chosen, drawn:       median ${median(results.replace).toFixed(1)} ms, worst ${max(results.replace).toFixed(1)} ms`);
console.log(`longest main-thread task choosing the doll: worst ${max(results.chooseLongest).toFixed(1)} ms`);
console.log(`longest main-thread task choosing the replacement: worst ${max(results.replaceLongest).toFixed(1)} ms (0: none over 50 ms)`);
console.log(`group chosen, both drawn again:  median ${median(results.group).toFixed(1)} ms, worst ${max(results.group).toFixed(1)} ms`);
console.log(`longest main-thread task choosing the group: worst ${max(results.groupLongest).toFixed(1)} ms`);
const stepMs = steps.map(([ms]) => ms);
const stepLongest = steps.map(([, l]) => l);
console.log(`slider step, every set of a 10-set 1500 x 600 doll shown (${steps[0]?.[2]} canvases): ` +
  `median ${median(stepMs).toFixed(1)} ms, worst ${max(stepMs).toFixed(1)} ms; longest main-thread task worst ${max(stepLongest).toFixed(1)} ms`);
for (const ext of ['zip', 'lzh']) {
  console.log(`"Save the doll" as .${ext}, to the download: median ${median(saves[ext]).toFixed(1)} ms, worst ${max(saves[ext]).toFixed(1)} ms`);
}
