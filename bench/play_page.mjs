// bench/play_page.sh's measuring half: node bench/play_page.mjs WEB_BUILD ROUNDS
// Times taken in the page itself: from a pointer move (or a step of doll
// time) to the doll in play's canvas showing it; and the gaps between
// animation frames while the pointer drags with the timers running.

import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { largeDoll } from '../tests/web/doll_fixture.mjs';

const [webDir, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText) || 50;
const require = createRequire(path.resolve('tests/web/package.json'));
const { chromium } = require('playwright-core');

const doll = largeDoll(600, 400, 100);
// A timer that fires every frame or so: each one maps or unmaps a cel.
doll.set('doll.cnf', new TextEncoder().encode(new TextDecoder().decode(doll.get('doll.cnf')) +
  ';@EventHandler\n;@begin() timer(1,20)\n;@alarm(1) altmap("c50.cel") timer(1,20)\n'));
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zova-play-page-bench-'));
for (const [name, bytes] of doll) fs.writeFileSync(path.join(dir, name), bytes);
const sorted = (list) => [...list].sort((a, b) => a - b);
const at = (list, q) => sorted(list)[Math.min(list.length - 1, Math.floor(list.length * q))];

const args = ['--no-first-run', '--disable-gpu'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: process.env.ZOVA_CHROMIUM || '/usr/bin/chromium', args });
const page = await (await browser.newContext({ viewport: { width: 1200, height: 900 } })).newPage();
await page.goto(pathToFileURL(path.join(webDir, 'zova.html')).href);
await page.waitForSelector('body[data-ready=true][aria-busy=false]');
await page.setInputFiles('#doll-choose', [...doll.keys()].map((n) => path.join(dir, n)));
await page.waitForSelector('#play:not([hidden])');
await page.click('#play-pause');
await page.click('#play-start');
await page.waitForSelector('#play-view canvas');
const canvas = page.locator('#play-view canvas');
await canvas.scrollIntoViewIfNeeded();
const box = await canvas.boundingBox();
const scale = box.width / 600;

// From an event given (a pointer move's dispatch, a step of doll time
// asked) to the canvas showing it, in ms, timed in the page.
await page.evaluate(() => {
  const c = document.querySelector('#play-view canvas');
  window.mark = { t0: 0, t1: 0 };
  c.addEventListener('pointermove', () => { window.mark.t0 = performance.now(); }, true);
  new MutationObserver(() => {
    if (c.dataset.shown === c.dataset.given) window.mark.t1 = performance.now();
  }).observe(c, { attributes: true, attributeFilter: ['data-shown'] });
});
const shown = () => page.waitForFunction(() => {
  const c = document.querySelector('#play-view canvas');
  return c.dataset.shown === c.dataset.given && window.mark.t1 >= window.mark.t0;
});
const timed = async (act) => {
  await shown();
  await act();
  await shown();
  return page.evaluate(() => window.mark.t1 - window.mark.t0);
};

// A pixel of object 0's box in set 0 that is not 0 is at its top left corner area.
const start = { x: box.x + 2 * scale, y: box.y + 2 * scale };
const drag = [];
await page.mouse.move(start.x, start.y);
await page.mouse.down();
for (let i = 0; i < rounds; ++i) {
  drag.push(await timed(() => page.mouse.move(start.x + (i % 40) * 4 * scale, start.y + (i % 30) * 3 * scale)));
}
await page.mouse.up();
const time = [];
for (let i = 0; i < rounds; ++i) time.push(await timed(() => page.evaluate(() => {
    window.mark.t0 = performance.now();
    document.getElementById('play').wait(20);
  })));

// Frames while dragging with the timers running.
await page.click('#play-pause');
await page.evaluate(() => {
  window.gaps = [];
  let last = 0;
  const frame = (t) => {
    if (last) window.gaps.push(t - last);
    last = t;
    if (window.gaps.length < 400) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
});
await page.mouse.move(start.x, start.y);
await page.mouse.down();
for (let i = 0; i < 200; ++i) await page.mouse.move(start.x + (i % 50) * 3 * scale, start.y + (i % 40) * 2 * scale);
await page.mouse.up();
await page.waitForFunction(() => window.gaps.length >= 400);
const gaps = await page.evaluate(() => window.gaps);
await browser.close();
fs.rmSync(dir, { recursive: true, force: true });

const ms = (v) => v.toFixed(1);
console.log(`drag step, 600 x 400, 100 cels: median ${ms(at(drag, 0.5))} ms, 90% ${ms(at(drag, 0.9))} ms, max ${ms(Math.max(...drag))} ms`);
console.log(`timer step (20 ms of doll time): median ${ms(at(time, 0.5))} ms, 90% ${ms(at(time, 0.9))} ms, max ${ms(Math.max(...time))} ms`);
console.log(`frames while dragging with timers running: median gap ${ms(at(gaps, 0.5))} ms, 99% ${ms(at(gaps, 0.99))} ms, ` +
  `longest ${ms(Math.max(...gaps))} ms`);
