// The doll in play on zova's page in chromium: handmade dolls of a few
// pixels played with the mouse, a finger and the keyboard, the canvas after
// every step the same as zova-doll --events draws for the same events and
// as the module gives; the timers in doll time; the merged palette in
// place while playing; the play controls for axe-core.
//
// ZOVA_WEB_DIR  the web build, with zova.html and zova.js
// ZOVA_NATIVE   the native zova binary; zova-doll stands beside it
// ZOVA_CHROMIUM the browser (default: chromium on PATH)

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launchChromium, openPage as openPageOf } from './browser.mjs';
import { cel, kcf12 } from './doll_fixture.mjs';
import { pngRows } from './png.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const webDir = process.env.ZOVA_WEB_DIR || '.';
const pagePath = join(webDir, 'zova.html');
const drawer = process.env.ZOVA_NATIVE && join(dirname(process.env.ZOVA_NATIVE), 'zova-doll');
const { loadZova } = await import(join(webDir, 'zova.js'));
const zova = await loadZova(readFileSync(join(webDir, 'zova.wasm')));
const axeSource = readFileSync(join(here, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
const text = (s) => new TextEncoder().encode(s);

// The files every doll here shares: a palette of red (the background),
// white, black and grey; cels of one pixel; one of two, the first 0.
const shared = [
  ['v.kcf', kcf12([[0xf00, 0xfff, 0x000, 0xccc]])],
  ['two.kcf', kcf12([[0xf00, 0xfff, 0x000, 0xccc], [0x00f, 0xfff, 0x000, 0xccc]])],
  ['one.cel', cel(8, 1, 1, 0, 0, [1])], ['black.cel', cel(8, 1, 1, 0, 0, [2])],
  ['grey.cel', cel(8, 1, 1, 0, 0, [3])], ['holed.cel', cel(8, 2, 1, 0, 0, [0, 3])],
  ['open.cel', cel(8, 2, 1, 0, 0, [1, 1])], ['shut.cel', cel(8, 2, 1, 0, 0, [2, 2])],
];
const holed = '(4,1)\n%v.kcf\n#0 holed.cel\n#1 black.cel\n$0 0,0 0,0\n';
const sets = '(4,1)\n%two.kcf\n#0 black.cel\n$0 0,0\n$0 1,0\n';
const R = 'f00', K = '000', G = 'ccc', B = '00f';
// Each rule of play: the configuration, the events, the set drawn at the
// end and its pixels then.
const rows = [
  ['a press through a 0 pixel takes the cel below', holed, 'drag 0,0 2,0', 0, [R, G, K, R]],
  ['by the pointer\'s displacement, and no raise', holed, 'drag 0,0 2,0\ndrag 1,0 2,0', 0, [R, R, G, R]],
  ['kept inside the playfield', holed, 'drag 1,0 9,0\ndrag 0,0 -3,0', 0, [K, R, R, G]],
  ['a fix of 2 moves on the second press', holed.replace('#0 ', '#0.2 '), 'click 1,0\ndrag 1,0 3,0', 0, [K, R, R, G]],
  ['and not on the first', holed.replace('#0 ', '#0.2 '), 'drag 1,0 3,0', 0, [K, G, R, R]],
  ['a fix of 3 on neither', '(4,1)\n%v.kcf\n#0.3 holed.cel\n#0.1 holed.cel\n$0 0,0\n', 'click 1,0\ndrag 1,0 3,0', 0, [R, G, R, R]],
  ['an invisible cel is hit', '(4,1)\n%v.kcf\n#0 one.cel ;%t255\n#1 black.cel\n$0 0,0 0,0\n', 'drag 0,0 2,0', 0, [K, R, R, R]],
  ['an unmapped one is not', '(4,1)\n%v.kcf\n#0 one.cel\n#1 black.cel\n$0 0,0 0,0\n;@EventHandler\n' +
    ';@initialize() unmap("one.cel")\n', 'drag 0,0 2,0', 0, [R, R, K, R]],
  ['a drag moves the shown set\'s position only', sets, 'drag 0,0 2,0', 1, [R, K, R, R]],
  ['changeset during a press: set N\'s own positions', `${sets};@EventHandler\n;@catch(#0) changeset(1)\n`,
    'drag 0,0 2,0', 1, [R, R, R, K]],
  ['and set 0 kept', `${sets};@EventHandler\n;@catch(#0) changeset(1)\n`, 'drag 0,0 2,0', 0, [K, R, R, R]],
  ['a set keeps its group', sets, 'group 1\nset 1\nset 0', 0, [K, B, B, B]],
  ['the other its own', sets, 'group 1\nset 1', 1, [R, K, R, R]],
  ['changecol and col', `${sets};@EventHandler\n;@press(#0) changecol(1)\n;@col(1) move(#0,1,0)\n`,
    'click 0,0', 0, [B, K, B, B]],
  ['a drop on a cel: collide', '(4,1)\n%v.kcf\n#0 black.cel\n#1 grey.cel\n$0 0,0 2,0\n;@EventHandler\n' +
    ';@collide("black.cel","grey.cel") unmap("grey.cel")\n', 'drag 0,0 1,0\nclick 1,0\ndrag 1,0 2,0', 0, [R, R, K, R]],
  ['notify says its text and play goes on', '(4,1)\n%v.kcf\n#0 black.cel\n$0 0,0\n;@EventHandler\n' +
    ';@release(#0) notify("Hello")\n', 'drag 0,0 3,0', 0, [R, R, R, K]],
];
const rgbOf = (hex) => [...hex].map((c) => parseInt(c, 16) * 17);

let browser;
let work;
before(async () => {
  browser = await launchChromium();
  work = mkdtempSync(join(tmpdir(), 'zova-play-'));
});
after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// The doll `cnf` (p.cnf) beside the shared files in a folder of its own.
let dolls = 0;
function dollOf(cnf) {
  const dir = join(work, `d${++dolls}`);
  mkdirSync(dir);
  const files = new Map([...shared, ['p.cnf', text(cnf)]]);
  for (const [name, bytes] of files) writeFileSync(join(dir, name), bytes);
  return { dir, files, paths: [...files.keys()].map((n) => join(dir, n)) };
}

// The lines of events as single events of play.
function eventsOf(line) {
  const [word, ...points] = line.split(' ');
  const [a, b] = points.map((p) => p.split(',').map(Number));
  if (word === 'click') return [['press', ...a], ['release', ...a]];
  if (word === 'drag') return [['press', ...a], ['move', ...b], ['release', ...b]];
  return [[word, Number(points[0]), 0]];
}

// What zova-doll draws of `doll` after `lines`, set `set` at the playfield's size: RGB bytes.
function native(doll, lines, set, after = null) {
  writeFileSync(join(doll.dir, 'ev.txt'), lines.map((l) => `${l}\n`).join(''));
  execFileSync(drawer, ['--events', join(doll.dir, 'ev.txt'), ...(after === null ? [] : ['--after', String(after)]),
    '--set', String(set), join(doll.dir, 'p.cnf'), join(doll.dir, 's.png')]);
  const { px, channels } = pngRows(readFileSync(join(doll.dir, 's.png')));
  return [...px].filter((_, i) => i % channels < 3);
}

const openPage = (t, options = {}) => openPageOf(browser, t, pagePath, { viewport: { width: 1000, height: 800 }, ...options });

// Gives the doll's files, then plays it with its timers paused.
async function play(page, doll, paused = true) {
  await page.setInputFiles('#doll-choose', doll.paths);
  await page.waitForSelector('#play:not([hidden])');
  if (paused !== (await page.getAttribute('#play-pause', 'aria-pressed') === 'true')) await page.click('#play-pause');
  await page.waitForSelector(`#play-pause[aria-pressed=${paused}]`);
  await shownAfter(page, () => page.click('#play-start'));
}

const shownState = (page) => page.evaluate(() => {
  const c = document.querySelector('#play-view canvas');
  return c ? Number(c.dataset.given) : -1;
});

// Does `action` and waits until the doll in play shows every event it gave.
async function shownAfter(page, action) {
  const before = await shownState(page);
  await action();
  await page.waitForFunction((before) => {
    const c = document.querySelector('#play-view canvas');
    return c && (c.dataset.given !== String(before) || before < 0) && c.dataset.shown === c.dataset.given;
  }, before);
}

const canvasRgb = (page) => page.$eval('#play-view canvas', (c) =>
  Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data).filter((_, i) => i % 4 !== 3));

// The point of the page at the middle of playfield pixel (x, y).
async function pointOf(page, [x, y]) {
  await page.locator('#play-view canvas').scrollIntoViewIfNeeded();
  const r = await page.$eval('#play-view canvas', (c) => {
    const b = c.getBoundingClientRect();
    return { left: b.left + c.clientLeft, top: b.top + c.clientTop, size: c.clientWidth / c.width };
  });
  // A point left of the window is taken at its edge, still left of the playfield.
  const at = { x: Math.max(0, r.left + (x + 0.5) * r.size), y: r.top + (y + 0.5) * r.size };
  assert.ok(at.y >= 0 && (x >= 0) === (at.x >= r.left), 'the point is in the window, on the same side of the playfield');
  return at;
}

// One line of events as the user gives it: by the mouse, a finger, or the keys
// (the cursor's steps, clamped to the playfield as the cursor is).
const sessions = new WeakMap();
async function give(page, way, line, cursor, size) {
  const [word, ...points] = line.split(' ');
  if (word === 'set' || word === 'group') {
    await page.locator('#play-view canvas').focus();
    // Ctrl and a digit, or Shift and a digit by the mouse's hand.
    return page.keyboard.press(`${word === 'group' ? (way === 'mouse' ? 'Shift+' : 'Control+') : ''}${points[0]}`);
  }
  const [a, b = a] = points.map((p) => p.split(',').map(Number));
  if (way === 'finger') {
    if (!sessions.has(page)) sessions.set(page, await page.context().newCDPSession(page));
    const cdp = sessions.get(page);
    const touch = async (type, at) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: at ? [at] : [] });
    await touch('touchStart', await pointOf(page, a));
    if (word === 'drag') await touch('touchMove', await pointOf(page, b));
    return touch('touchEnd');
  }
  if (way === 'mouse') {
    const p = await pointOf(page, a);
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    if (word === 'drag') {
      const q = await pointOf(page, b);
      await page.mouse.move(q.x, q.y);
    }
    return page.mouse.up();
  }
  await page.locator('#play-view canvas').focus();
  const to = async ([x, y]) => {
    x = Math.max(0, Math.min(size[0] - 1, x));
    y = Math.max(0, Math.min(size[1] - 1, y));
    for (; cursor.x !== x; cursor.x += Math.sign(x - cursor.x)) await page.keyboard.press(x > cursor.x ? 'ArrowRight' : 'ArrowLeft');
    for (; cursor.y !== y; cursor.y += Math.sign(y - cursor.y)) await page.keyboard.press(y > cursor.y ? 'ArrowDown' : 'ArrowUp');
  };
  await to(a);
  await page.keyboard.press('Enter');
  await to(b);
  await page.keyboard.press('Enter');
}

for (const way of ['mouse', 'finger', 'keys']) {
  test(`played with the ${way}: after every step, as zova-doll and the module draw it`, async (t) => {
    const page = await openPage(t, way === 'finger' ? { viewport: { width: 360, height: 640 }, hasTouch: true, isMobile: true } : {});
    for (const [name, cnf, events, set, expected] of rows) {
      const doll = dollOf(cnf);
      await play(page, doll);
      let d = zova.playOpen(doll.files, 'p.cnf');
      const lines = events.split('\n');
      const cursor = { x: 0, y: 0 };
      assert.deepEqual(await canvasRgb(page), [...d.rgb], `${name}: as opened`);
      // The set drawn at the end is shown by its key where the events left another.
      for (let n = 1; n <= lines.length; ++n) {
        const line = lines[n - 1];
        await shownAfter(page, () => give(page, way, line, cursor, [d.width, d.height]));
        for (const e of eventsOf(line)) d = zova.playStep(...e);
        const shown = await canvasRgb(page);
        assert.deepEqual(shown, [...d.rgb], `${name}, ${way}, step ${n}: the module's`);
        assert.deepEqual(shown, native(doll, lines.slice(0, n), d.set), `${name}, ${way}, step ${n}: zova-doll's`);
        if (n === lines.length && d.set !== set) lines.push(`set ${set}`);
      }
      assert.equal(d.set, set, name);
      assert.deepEqual(await canvasRgb(page), expected.flatMap(rgbOf), `${name}, ${way}: at the end`);
      if (name.startsWith('notify')) assert.equal(await page.textContent('#play-said'), 'p.cnf:6: notify: Hello');
    }
  });
}

// The eye of a real doll: the closed lid over the open eye, mapped by one
// timer and unmapped by the next.
const eye = '(4,1)\n%v.kcf\n#3 shut.cel\n#3 open.cel\n$0 * * * 1,0\n;@EventHandler\n' +
  ';@initialize() unmap("shut.cel")\n;@begin() timer(1,1000)\n' +
  ';@alarm(1) map("shut.cel") timer(2,150)\n;@alarm(2) unmap("shut.cel") timer(1,3000)\n';

test('the eye blinks in doll time: open, closed at 1.1 s, open at 1.2 s; the timers run and start again', async (t) => {
  const page = await openPage(t);
  const doll = dollOf(eye);
  await play(page, doll);
  const [W, K, R] = [rgbOf('fff'), rgbOf('000'), rgbOf('f00')];
  assert.deepEqual(await canvasRgb(page), [R, W, W, R].flat());
  for (const [ms, total, look] of [[1100, 1100, K], [100, 1200, W]]) {
    await shownAfter(page, () => page.evaluate((ms) => document.getElementById('play').wait(ms), ms));
    const shown = await canvasRgb(page);
    assert.deepEqual(shown, [R, look, look, R].flat(), `${total} ms`);
    assert.deepEqual(shown, native(doll, [], 0, total), `${total} ms: zova-doll's`);
    assert.equal(await page.textContent('#play-state'), `Set 0, group 0, ${(total / 1000).toFixed(1)} s of doll time.`);
  }
  // Running, doll time goes on by itself; starting again opens the doll anew.
  await page.click('#play-pause');
  await page.waitForFunction(() => !document.querySelector('#play-state').textContent.includes(' 1.2 s'));
  await page.click('#play-pause');
  await shownAfter(page, () => page.click('#play-reset'));
  assert.equal(await page.textContent('#play-state'), 'Set 0, group 0, 0.0 s of doll time.');
  assert.deepEqual(await canvasRgb(page), [R, W, W, R].flat());
});

test('a pick moves nothing; the merged palette stays in place while playing', async (t) => {
  const page = await openPage(t);
  const doll = dollOf(holed);
  writeFileSync(join(work, 'merged.kcf'), kcf12([[0x00f, 0x123, 0x456, 0x789]]));
  await page.setInputFiles('#choose', [join(work, 'merged.kcf')]);
  await page.waitForSelector('body[aria-busy=false]');
  await page.click('#run');
  await page.waitForSelector('#summary');
  await play(page, doll);
  const opened = await canvasRgb(page);
  // Alt and a drag: the pointer's readout, no press.
  const from = await pointOf(page, [1, 0]);
  const to = await pointOf(page, [3, 0]);
  await page.keyboard.down('Alt');
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y);
  await page.mouse.up();
  await page.keyboard.up('Alt');
  await page.waitForSelector('#doll-pixel:not([hidden])');
  assert.deepEqual(await canvasRgb(page), opened, 'nothing moved');
  assert.equal(await shownState(page), 1, 'no event given');
  await shownAfter(page, () => page.click('#doll-replace input[value="v.kcf"]'));
  const merged = new Map([...doll.files, ['m.kcf', readFileSync(join(work, 'merged.kcf'))]]);
  let d = zova.playOpen(merged, 'p.cnf', { 'v.kcf': 'm.kcf' });
  assert.notDeepEqual([...d.rgb], opened);
  assert.deepEqual(await canvasRgb(page), [...d.rgb]);
  await shownAfter(page, () => give(page, 'mouse', 'drag 1,0 3,0', null, null));
  d = zova.playStep('press', 1, 0);
  d = zova.playStep('move', 3, 0);
  d = zova.playStep('release', 3, 0);
  assert.deepEqual(await canvasRgb(page), [...d.rgb], 'dragged in the merged palette');
  // A new merge: the doll in play as it stands, in its colours.
  writeFileSync(join(work, 'merged.kcf'), kcf12([[0x0f0, 0x321, 0x654, 0x987]]));
  await page.setInputFiles('#choose', [join(work, 'merged.kcf')]);
  await page.waitForSelector('body[aria-busy=false]');
  await shownAfter(page, () => page.click('#run'));
  merged.set('m.kcf', readFileSync(join(work, 'merged.kcf')));
  zova.playOpen(merged, 'p.cnf', { 'v.kcf': 'm.kcf' });
  zova.playStep('press', 1, 0);
  d = zova.playStep('release', 3, 0);
  assert.deepEqual(await canvasRgb(page), [...d.rgb], 'merged again, still where it was dragged');
});

test('axe-core finds no violation in the play controls: desktop and phone, light and dark, English and Japanese', async (t) => {
  for (const [viewport, colorScheme] of [[{ width: 1000, height: 800 }, 'light'], [{ width: 360, height: 640 }, 'dark']]) {
    const page = await openPage(t, { viewport, colorScheme });
    await play(page, dollOf(eye), false);
    for (const language of ['en', 'ja']) {
      await page.selectOption('#language', language);
      await page.waitForFunction((l) => document.documentElement.lang === l, language);
      await page.locator('#play-view canvas').focus();
      await page.keyboard.press('Enter');
      if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ content: axeSource });
      const violations = await page.evaluate(async () => {
        const r = await axe.run(document.getElementById('play'));
        return r.violations.flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')}`));
      });
      assert.deepEqual(violations, [], `${viewport.width} px, ${colorScheme}, ${language}`);
      await page.keyboard.press('Escape');
    }
  }
});
