// The page's palette editor in chromium: how long an edit holds the page's
// main thread (the edit, its storage and the redraw of the page it causes)
// and how long until the next frame, for a palette of 32 groups of 256
// colours: a colour changed by the hex field, a step of the lightness
// slider previewed on a run of 256, and an undo. Then, with the edited
// palette tried on a doll, one 600 x 400 set of 100 cels shown: how long
// from a colour changed until the set is redrawn, and the longest the main
// thread was held meanwhile. Prints medians and maxima in ms against one
// frame (16.7 ms).
// Usage: node bench/editor.mjs BUILD_WEB_DIR [ROUNDS]   (run from the repository;
//   tests/web's npm packages installed)

import { mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from '../tests/web/node_modules/playwright-core/index.mjs';
import { largeDoll } from '../tests/web/doll_fixture.mjs';

const [webDir, roundsText] = process.argv.slice(2);
if (!webDir) {
  console.error('usage: node bench/editor.mjs BUILD_WEB_DIR [ROUNDS]');
  process.exit(2);
}
const rounds = Number(roundsText) || 50;
const pagePath = resolve(webDir, 'zova.html');

const work = mkdtempSync(join(tmpdir(), 'zova-editor-bench-'));
const header = Buffer.alloc(32);
header.write('KiSS', 0, 'latin1');
header.set([0x10, 24], 4);
header.writeUInt16LE(256, 8);
header.writeUInt16LE(32, 10);
const colours = Buffer.alloc(32 * 256 * 3);
for (let i = 0; i < colours.length; i++) colours[i] = (i * 37) & 255;
writeFileSync(join(work, 'big.kcf'), Buffer.concat([header, colours]));
const dollDir = join(work, 'doll');
mkdirSync(dollDir);
const doll = largeDoll(600, 400, 100);
for (const [name, bytes] of doll) writeFileSync(join(dollDir, name), bytes);

const args = ['--disable-background-networking', '--no-first-run', '--disable-gpu'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: process.env.ZOVA_CHROMIUM || '/usr/bin/chromium', args });
try {
  const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForSelector('body[data-ready=true]');
  await page.evaluate(() => localStorage.clear());
  await page.setInputFiles('#choose', [join(work, 'big.kcf')]);
  await page.waitForSelector('#editor-begin:not([disabled])');
  await page.click('#editor-begin');
  await page.waitForSelector('#editor-grid > :nth-child(256)');
  await page.click('#editor-c-0');
  await page.click('#editor-c-255', { modifiers: ['Shift'] });

  // Each action in the page: [main thread held, until the next frame], in ms.
  const measured = await page.evaluate(async rounds => {
    const frame = () => new Promise(r => requestAnimationFrame(() => r()));
    const timed = async act => {
      await frame();
      const start = performance.now();
      act();
      const held = performance.now() - start;
      await frame();
      return [held, performance.now() - start];
    };
    const hex = document.getElementById('editor-hex');
    const slider = document.getElementById('editor-lightness');
    const cell = document.getElementById('editor-c-255');
    const out = { colour: [], preview: [], undo: [] };
    for (let r = 0; r < rounds; r++) {
      out.colour.push(await timed(() => {
        hex.value = `#${(r * 4099 & 0xffffff).toString(16).padStart(6, '0')}`;
        hex.dispatchEvent(new Event('change'));
      }));
      // The colour change chose one colour: the run again.
      document.getElementById('editor-c-0').dispatchEvent(new MouseEvent('click', { bubbles: true }));
      cell.dispatchEvent(new MouseEvent('click', { bubbles: true, shiftKey: true }));
      out.preview.push(await timed(() => {
        slider.value = String((r % 40) - 20 || 1);
        slider.dispatchEvent(new Event('input'));
      }));
      out.undo.push(await timed(() => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'z', ctrlKey: true }))));
    }
    return out;
  }, rounds);

  const median = list => [...list].sort((a, b) => a - b)[list.length >> 1];
  console.log(`zova page editor: ${rounds} rounds, a palette of 32 groups of 256 colours; page ${statSync(pagePath).size} bytes`);
  for (const [name, list] of Object.entries(measured)) {
    const held = list.map(([h]) => h);
    const framed = list.map(([, f]) => f);
    console.log(`${name.padEnd(8)} main thread held: median ${median(held).toFixed(2)} ms, max ${Math.max(...held).toFixed(2)} ms;` +
      ` next frame: median ${median(framed).toFixed(2)} ms, max ${Math.max(...framed).toFixed(2)} ms`);
  }

  // On the doll: the doll's own palette edited, one set shown.
  await page.click('#editor-discard');
  await page.click('#editor-discard-yes');
  await page.setInputFiles('#choose', []);
  await page.setInputFiles('#choose', [join(dollDir, 'big.kcf')]);
  await page.selectOption('#editor-source', { label: 'big.kcf' });
  await page.click('#editor-begin');
  await page.setInputFiles('#doll-choose', [...doll.keys()].map(n => join(dollDir, n)));
  await page.waitForSelector('#doll-sets canvas');
  await page.selectOption('#doll-view', 'one');
  await page.waitForSelector('#editor-doll option[value="big.kcf"]', { state: 'attached' });
  await page.selectOption('#editor-doll', 'big.kcf');
  const label = 'Set 0, group 0, with big.kcf replaced';
  await page.waitForSelector(`canvas[aria-label="${label}"]`);
  await page.click('#editor-c-1');
  const onDoll = await page.evaluate(async ([rounds, label]) => {
    const hex = document.getElementById('editor-hex');
    const out = [];
    for (let r = 0; r < rounds; r++) {
      const old = document.querySelector(`canvas[aria-label="${label}"]`);
      // The longest task between two turns of a message loop: the page's own.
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
      hex.value = `#${(r * 4099 & 0xffffff).toString(16).padStart(6, '0')}`;
      hex.dispatchEvent(new Event('change'));
      // Redrawn: a new canvas of the set shown, or new pixels put in the old one.
      await new Promise(resolve => {
        const done = () => {
          seen.disconnect();
          CanvasRenderingContext2D.prototype.putImageData = put;
          resolve();
        };
        const seen = new MutationObserver(() => {
          if (document.querySelector(`canvas[aria-label="${label}"]`) !== old) done();
        });
        seen.observe(document.getElementById('doll-sets'), { childList: true, subtree: true });
        const put = CanvasRenderingContext2D.prototype.putImageData;
        CanvasRenderingContext2D.prototype.putImageData = function (...args) {
          put.apply(this, args);
          if (this.canvas === old && old.isConnected) done();
        };
      });
      const redrawn = performance.now() - start;
      await new Promise(r => requestAnimationFrame(r));
      looping = false;
      channel.port1.close();
      out.push([redrawn, longest]);
    }
    return out;
  }, [rounds, label]);
  const redrawn = onDoll.map(([t]) => t);
  const longest = onDoll.map(([, t]) => t);
  console.log(`on the doll, one 600 x 400 set of 100 cels: redrawn after a colour change: median ${median(redrawn).toFixed(2)} ms, ` +
    `max ${Math.max(...redrawn).toFixed(2)} ms; longest main-thread task meanwhile: median ${median(longest).toFixed(2)} ms, ` +
    `max ${Math.max(...longest).toFixed(2)} ms`);
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
