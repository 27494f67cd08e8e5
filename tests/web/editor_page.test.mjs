// The palette editor of the page, in a real browser opened from file://: a
// sequence of edits saves the KiSS palette file that the native zova-pal and
// zova write for the same colours; the edits outlive a reload; any set of
// colours chosen and its operations; the save depth; edits thrown away and
// brought back; two tabs and a full storage; keyboard only; a phone's
// screen, the dark theme, Japanese, and axe-core.
//
// ZOVA_WEB_DIR  the web build, with zova.html
// ZOVA_NATIVE   the native zova binary; zova-pal stands beside it

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launchChromium, openPage as openPageOf } from './browser.mjs';
import { editDoll } from './doll_fixture.mjs';
import { pngPixels } from './png.mjs';
import { oklabRamp, shiftColour, snap12 } from '../../web/page/ramp.js';

const here = dirname(fileURLToPath(import.meta.url));
const pagePath = join(process.env.ZOVA_WEB_DIR || '.', 'zova.html');
const native = process.env.ZOVA_NATIVE;
const pal = native && join(dirname(native), 'zova-pal');
assert.ok(existsSync(pagePath), 'ZOVA_WEB_DIR names a web build with zova.html');
assert.ok(native && existsSync(native) && existsSync(pal), 'ZOVA_NATIVE names zova, with zova-pal beside it');

let browser;
let work;

// A 12-bit KiSS palette file of 2 groups of 16 colours: group g, colour i
// is (i, 15 - i, g * 5) in 4-bit steps.
function fixture() {
  const header = Buffer.alloc(32);
  header.write('KiSS', 0, 'latin1');
  header.set([0x10, 12], 4);
  header.writeUInt16LE(16, 8);
  header.writeUInt16LE(2, 10);
  const records = [];
  for (let g = 0; g < 2; g++) for (let i = 0; i < 16; i++) records.push((i << 4) | (g * 5), 15 - i);
  return Buffer.concat([header, Buffer.from(records)]);
}
const fixtureColours = () =>
  [0, 1].map(g => [...Array(16).keys()].map(i => [17 * i, 17 * (15 - i), 17 * g * 5]));

before(async () => {
  browser = await launchChromium();
  work = mkdtempSync(join(tmpdir(), 'zova-editor-page-'));
  writeFileSync(join(work, 'body.kcf'), fixture());
  writeFileSync(join(work, Named24), fixture24());
});

// A 24-bit KiSS palette file of 1 group of 16 colours: colour i is
// (16 i + 8, 255 - 16 i, 17 i); its name holds a right-to-left mark.
const Named24 = 'deep\u200f.kcf';
const fixture24Colours = () => [[...Array(16).keys()].map(i => [16 * i + 8, 255 - 16 * i, 17 * i])];
function fixture24() {
  const header = Buffer.alloc(32);
  header.write('KiSS', 0, 'latin1');
  header.set([0x10, 24], 4);
  header.writeUInt16LE(16, 8);
  header.writeUInt16LE(1, 10);
  return Buffer.concat([header, Buffer.from(fixture24Colours()[0].flat())]);
}

after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// The file zova writes at `bits` bits of these groups of [r, g, b]: each
// group a hex list converted by zova-pal, then merged by zova.
function zovaBytes(groups, bits) {
  const names = groups.map((colours, g) => {
    const list = colours.map(c => c.map(v => v.toString(16).padStart(2, '0')).join('')).join('\n');
    writeFileSync(join(work, `g${g}.hex`), `${list}\n`);
    const r = spawnSync(pal, [`g${g}.hex`, `g${g}.kcf`], { cwd: work });
    assert.equal(r.status, 0, `zova-pal g${g}.hex: ${r.stdout}`);
    return `g${g}.kcf`;
  });
  const r = spawnSync(native, [...names, `/b${bits}`, '/oexpected.kcf'], { cwd: work });
  assert.equal(r.status, 0, `zova: ${r.stdout}`);
  return readFileSync(join(work, 'expected.kcf'));
}

const openPage = (t, options = {}) => openPageOf(browser, t, pagePath, { acceptDownloads: true, viewport: { width: 1000, height: 900 }, ...options });

// Chooses the fixture and starts editing it; resolves when the grid shows it.
async function beginEditing(page, name = 'body.kcf') {
  await page.setInputFiles('#choose', [join(work, name)]);
  await page.waitForSelector('#editor-begin:not([disabled])');
  await page.click('#editor-begin');
  await page.waitForSelector('#editor-grid > :nth-child(16)');
}

async function saved(page) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('#editor-save')]);
  return { name: file.suggestedFilename(), bytes: readFileSync(await file.path()) };
}

const chosen = page => page.textContent('#editor-chosen');

// The colours after the test's sequence of edits, worked out here.
function expectedColours({ copied }) {
  const [g0, g1] = fixtureColours();
  g0[1] = [0x12, 0x34, 0x56].map(snap12);
  g0[7] = [0xfe, 0xdc, 0xba].map(snap12);
  for (let i = 2; i <= 5; i++) g0[i] = shiftColour(g0[i], { hue: 120, saturation: 0, lightness: -10 }, 12);
  const g2 = g0.map(c => c.slice());
  if (copied) for (let i = 2; i <= 5; i++) g2[i] = g1[i].slice();
  return [g0, g1, g2];
}

// The test's edits, by pointer and fields: a colour, a range recoloured, a
// group added as a copy of group 0, a range of group 1 copied into it at
// the same numbers, that copy undone (Ctrl+Z) and redone (the button).
async function editSequence(page) {
  await page.click('#editor-c-1');
  await page.fill('#editor-hex', '#123456');
  await page.press('#editor-hex', 'Enter');
  await page.waitForSelector('#editor-c-1[data-hex="#113355"]');
  assert.match(await page.textContent('#editor-snap'), /16 steps/);
  await page.click('#editor-c-7');
  await page.fill('#editor-picker', '#fedcba');
  await page.waitForSelector('#editor-c-7[data-hex="#FFDDBB"]');

  await page.click('#editor-c-2');
  await page.click('#editor-c-5', { modifiers: ['Shift'] });
  assert.equal(await chosen(page), 'Group 0, colours 2–5 (4 colours)');
  const before = await page.getAttribute('#editor-c-3', 'data-hex');
  await page.fill('#editor-hue', '120');
  await page.fill('#editor-lightness', '-10');
  const preview = await page.waitForFunction(old => document.querySelector('#editor-c-3').dataset.hex !== old, before);
  await preview.dispose();
  await page.click('#editor-recolour');
  await page.waitForSelector('#editor-recolour[disabled]');

  await page.click('#editor-add');
  await page.waitForSelector('#editor-group option:nth-child(3)', { state: 'attached' });
  assert.equal(await page.inputValue('#editor-group'), '2');
  await page.selectOption('#editor-group', '1');
  await page.click('#editor-c-2');
  await page.click('#editor-c-5', { modifiers: ['Shift'] });
  const copiedHex = await page.getAttribute('#editor-c-3', 'data-hex');
  await page.selectOption('#editor-copy-group', '2');
  await page.click('#editor-copy');

  await page.selectOption('#editor-group', '2');
  await page.waitForSelector(`#editor-c-3[data-hex="${copiedHex}"]`);
  await page.click('#editor-c-0');
  await page.keyboard.press('Control+z');
  await page.waitForSelector(`#editor-c-3:not([data-hex="${copiedHex}"])`);
  await page.click('#editor-redo');
  await page.waitForSelector(`#editor-c-3[data-hex="${copiedHex}"]`);
  // Outside the editor Ctrl+Z is not the editor's.
  await page.focus('#run');
  await page.keyboard.press('Control+z');
  assert.equal(await page.getAttribute('#editor-c-3', 'data-hex'), copiedHex, 'Ctrl+Z outside the editor');
}

test('a sequence of edits saves the bytes zova writes for those colours, also after a reload', async t => {
  const page = await openPage(t);
  await beginEditing(page);
  await editSequence(page);
  const expected = zovaBytes(expectedColours({ copied: true }), 12);
  const first = await saved(page);
  assert.equal(first.name, 'body.kcf');
  assert.deepEqual(first.bytes, expected, 'the saved file is zova\'s');

  // Every exchange format: zova-pal's bytes of the saved file.
  writeFileSync(join(work, 'saved.kcf'), first.bytes);
  for (const [format, extension] of [['gimp', '.gpl'], ['hex', '.hex']]) {
    await page.selectOption('#editor-format', format);
    await page.selectOption('#editor-save-group', '2');
    const file = await saved(page);
    assert.equal(file.name, `body-2${extension}`);
    const r = spawnSync(pal, ['-g2', `-f${format}`, 'saved.kcf', file.name], { cwd: work });
    assert.equal(r.status, 0, `zova-pal: ${r.stdout}`);
    assert.deepEqual(file.bytes, readFileSync(join(work, file.name)), format);
  }
  await page.selectOption('#editor-format', 'kcf');

  await page.reload();
  await page.waitForSelector('body[data-ready=true]');
  await page.waitForSelector('#editor-body:not([hidden])');
  assert.equal(await page.textContent('#editor-title'), 'body.kcf: 3 groups of 16, 12 bits');
  assert.deepEqual((await saved(page)).bytes, expected, 'the same file after a reload');
  // Undo still reaches back across the reload.
  await page.click('#editor-undo');
  await page.waitForSelector('#editor-redo:not([disabled])');
  assert.deepEqual((await saved(page)).bytes, zovaBytes(expectedColours({ copied: false }), 12));

  // Saved at 24 bits: the same colours in 3-byte records, none changed.
  await page.selectOption('#editor-bits', '24');
  await page.waitForSelector('#editor-depth-text:has-text("Saved at 24 bits")');
  assert.deepEqual((await saved(page)).bytes, zovaBytes(expectedColours({ copied: false }), 24));

  // Throwing the edits away asks once; "Keep them" keeps them, and after
  // they are thrown away they come back, with their undo.
  await page.click('#editor-discard');
  await page.waitForSelector('#editor-discard-ask:not([hidden])');
  assert.equal(await page.textContent('#editor-discard-text'), 'Throw away 5 edits of body.kcf? You can bring them back afterwards.');
  await page.click('#editor-discard-no');
  await page.waitForSelector('#editor-discard-ask[hidden]', { state: 'attached' });
  assert.equal(await page.isVisible('#editor-body'), true);
  await page.click('#editor-discard');
  await page.click('#editor-discard-yes');
  await page.waitForSelector('#editor-body[hidden]', { state: 'attached' });
  assert.equal(await page.textContent('#editor-thrown-text'), 'The edits of body.kcf were thrown away.');
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('zova-editor')).thrown), true, 'kept as thrown away');
  await page.click('#editor-bring-back');
  await page.waitForSelector('#editor-body:not([hidden])');
  assert.deepEqual((await saved(page)).bytes, zovaBytes(expectedColours({ copied: false }), 24), 'brought back');
  await page.click('#editor-redo');
  await page.waitForSelector('#editor-redo[disabled]');
  assert.deepEqual((await saved(page)).bytes, zovaBytes(expectedColours({ copied: true }), 24), 'and redone');

  await page.click('#editor-discard');
  await page.click('#editor-discard-yes');
  await page.waitForSelector('#editor-body[hidden]', { state: 'attached' });
  await page.reload();
  await page.waitForSelector('body[data-ready=true]');
  assert.equal(await page.isHidden('#editor-body'), true, 'no edits after a reload');
  // but the edits thrown away still come back.
  assert.equal(await page.textContent('#editor-thrown-text'), 'The edits of body.kcf were thrown away.');
  await page.click('#editor-bring-back');
  await page.waitForSelector('#editor-body:not([hidden])');
  assert.deepEqual((await saved(page)).bytes, zovaBytes(expectedColours({ copied: true }), 24), 'brought back after a reload');
});

test('keyboard only: choose, change, recolour a run, undo and redo', async t => {
  const page = await openPage(t);
  await page.setInputFiles('#choose', [join(work, 'body.kcf')]);
  await page.waitForSelector('#editor-begin:not([disabled])');
  await page.focus('#editor-source');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#editor-grid:focus');
  await page.keyboard.press('ArrowDown'); // 16 colours: nowhere below
  await page.keyboard.press('ArrowRight');
  assert.equal(await chosen(page), 'Group 0, colour 1: #11EE00');
  await page.keyboard.press('Shift+ArrowRight');
  await page.keyboard.press('Shift+ArrowRight');
  assert.equal(await chosen(page), 'Group 0, colours 1–3 (3 colours)');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Shift+Home');
  assert.equal(await chosen(page), 'Group 0, colours 0–2 (3 colours)');
  // Ctrl with an arrow moves alone; Space adds, and takes out again.
  await page.keyboard.press('Control+ArrowRight');
  await page.keyboard.press('Control+ArrowRight');
  await page.keyboard.press('Control+ArrowRight');
  await page.keyboard.press('Space');
  assert.equal(await chosen(page), 'Group 0, colours 0–3 (4 colours)');
  await page.keyboard.press('Control+ArrowLeft');
  await page.keyboard.press('Control+ArrowLeft');
  await page.keyboard.press('Space');
  assert.equal(await chosen(page), 'Group 0, colours 0, 2–3 (3 colours)');
  await page.keyboard.press('Control+a');
  assert.equal(await chosen(page), 'Group 0, colours 0–15 (16 colours)');
  await page.keyboard.press('Home');
  assert.equal(await chosen(page), 'Group 0, colour 0: #00FF00 (colour 0: transparent in KiSS)');

  // Colour 5 to #abc by its hex field, reached with Tab.
  await page.keyboard.press('End');
  await page.keyboard.press('Home');
  for (let i = 0; i < 5; i++) await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Tab'); // the colour picker
  await page.keyboard.press('Tab'); // the hex field
  await page.keyboard.press('Control+a');
  await page.keyboard.type('#abc');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#editor-c-5[data-hex="#AABBCC"]');

  // Back in the grid, Ctrl+Z undoes it and Ctrl+Shift+Z redoes it.
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Shift+Tab');
  await page.waitForSelector('#editor-grid:focus');
  await page.keyboard.press('Control+z');
  await page.waitForSelector('#editor-c-5[data-hex="#55AA00"]');
  await page.keyboard.press('Control+Shift+z');
  await page.waitForSelector('#editor-c-5[data-hex="#AABBCC"]');

  // The lightness slider, by its arrow keys, previews; the button applies.
  await page.focus('#editor-lightness');
  for (let i = 0; i < 20; i++) await page.keyboard.press('ArrowLeft');
  await page.waitForSelector('#editor-c-5:not([data-hex="#AABBCC"])');
  await page.focus('#editor-recolour');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#editor-recolour[disabled]');
  // Colours 0 and 1 swapped, reached from the grid.
  await page.focus('#editor-grid');
  await page.keyboard.press('Home');
  await page.keyboard.press('Shift+ArrowRight');
  await page.focus('#editor-swap');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#editor-c-0[data-hex="#11EE00"]');
  const expected = fixtureColours();
  expected[0][5] = shiftColour([0xaa, 0xbb, 0xcc], { hue: 0, saturation: 0, lightness: -20 }, 12);
  [expected[0][0], expected[0][1]] = [expected[0][1], expected[0][0]];
  assert.deepEqual((await saved(page)).bytes, zovaBytes(expected, 12));
});

test('any set of colours by pointer, and one undo step for each of swap, ramp and copy: zova\'s bytes', async t => {
  const page = await openPage(t);
  await beginEditing(page);
  await page.click('#editor-c-1');
  await page.click('#editor-c-3', { modifiers: ['Control'] });
  await page.click('#editor-c-4', { modifiers: ['Meta'] });
  await page.click('#editor-c-3', { modifiers: ['Control'] });
  await page.waitForSelector('#editor-c-3[aria-selected=false]');
  assert.equal(await chosen(page), 'Group 0, colours 1, 4 (2 colours)');
  const [c1, c4] = [await page.getAttribute('#editor-c-1', 'data-hex'), await page.getAttribute('#editor-c-4', 'data-hex')];
  await page.click('#editor-swap');
  await page.waitForSelector(`#editor-c-1[data-hex="${c4}"]`);
  assert.equal(await page.getAttribute('#editor-c-4', 'data-hex'), c1);

  await page.click('#editor-c-6');
  await page.click('#editor-c-10', { modifiers: ['Shift'] });
  await page.click('#editor-c-8', { modifiers: ['Control'] });
  assert.equal(await chosen(page), 'Group 0, colours 6–7, 9–10 (4 colours)');
  assert.equal(await page.isDisabled('#editor-swap'), true, 'a swap takes two');
  assert.equal(await page.inputValue('#editor-ramp-from'), '#669900');
  await page.fill('#editor-ramp-from', '#ff0000');
  await page.fill('#editor-ramp-to', '#0000ff');
  await page.click('#editor-ramp');
  await page.waitForSelector('#editor-c-10[data-hex="#0000FF"]');
  assert.equal(await page.getAttribute('#editor-c-6', 'data-hex'), '#FF0000');
  await page.selectOption('#editor-copy-group', '1');
  await page.click('#editor-copy');
  await page.selectOption('#editor-group', '1');
  await page.waitForSelector('#editor-c-10[data-hex="#0000FF"]');

  const expected = fixtureColours();
  [expected[0][1], expected[0][4]] = [expected[0][4], expected[0][1]];
  oklabRamp([255, 0, 0], [0, 0, 255], 4, 12).forEach((c, k) => { expected[0][[6, 7, 9, 10][k]] = c; });
  const steps = [structuredClone(expected)];
  for (const i of [6, 7, 9, 10]) expected[1][i] = expected[0][i].slice();
  assert.deepEqual((await saved(page)).bytes, zovaBytes(expected, 12));
  // Each operation one step back: the copy, the ramp, the swap.
  await page.click('#editor-undo');
  await page.waitForSelector('#editor-c-10:not([data-hex="#0000FF"])');
  assert.deepEqual((await saved(page)).bytes, zovaBytes(steps[0], 12), 'the copy undone');
  await page.click('#editor-undo');
  await page.click('#editor-undo');
  await page.waitForSelector('#editor-undo[disabled]');
  assert.deepEqual((await saved(page)).bytes, zovaBytes(fixtureColours(), 12), 'all undone');
});

test('the save depth: 12 bits lists the colours that would change, and changes nothing before the save', async t => {
  const page = await openPage(t);
  await beginEditing(page, Named24);
  assert.equal(await page.textContent('#editor-title'), `${Named24}: 1 group of 16, 24 bits`);
  assert.equal(await page.$eval('#editor-title bdi', e => e.textContent), Named24, 'the name isolated');
  assert.equal(await page.textContent('#editor-depth-text'), 'Saved at 24 bits, every colour is kept as it is.');
  await page.selectOption('#editor-bits', '12');
  await page.waitForSelector('#editor-depth-list li');
  assert.equal(await page.textContent('#editor-depth-text'),
    'Saved at 12 bits, 16 colours change (each channel keeps its high four bits); nothing changes before the save:');
  const items = await page.$$eval('#editor-depth-list li', l => l.map(e => e.textContent));
  assert.deepEqual([items.length, items[0], items[8], items.at(-1)],
    [13, 'Group 0, colour 0: #08FF00 becomes #00FF00', 'Group 0, colour 8: #887F88 becomes #887788', 'and 4 more']);
  assert.equal(await page.getAttribute('#editor-c-0', 'data-hex'), '#08FF00', 'the colours as they were');
  assert.equal(await page.isDisabled('#editor-undo'), true, 'no edit');
  assert.deepEqual((await saved(page)).bytes, zovaBytes(fixture24Colours(), 12));
  await page.selectOption('#editor-bits', '24');
  await page.waitForSelector('#editor-depth-list:empty', { state: 'attached' });
  assert.equal(await page.getAttribute('#editor-c-8', 'data-hex'), '#887F88');
  assert.deepEqual((await saved(page)).bytes, zovaBytes(fixture24Colours(), 24));
});

test('two tabs: each is told of the other\'s store and chooses; a full storage is said', async t => {
  const a = await openPage(t);
  const b = await a.context().newPage();
  await b.goto(a.url());
  await b.waitForSelector('body[data-ready=true]');
  await beginEditing(a);
  const setHex = async (page, i, hex) => {
    await page.click(`#editor-c-${i}`);
    await page.fill('#editor-hex', hex);
    await page.press('#editor-hex', 'Enter');
    await page.waitForSelector(`#editor-c-${i}[data-hex="${hex.toUpperCase()}"]`);
  };
  await setHex(a, 1, '#ff0000');
  // B, with nothing of its own, is told and loads A's edits.
  await b.waitForSelector('#editor-elsewhere:not([hidden])');
  assert.equal(await b.textContent('#editor-elsewhere-text'),
    'Another tab of this page has stored edits; this tab stores none over them unless you choose to.');
  assert.equal(await b.isHidden('#editor-keep-mine'), true);
  await b.click('#editor-load-other');
  await b.waitForSelector('#editor-c-1[data-hex="#FF0000"]');
  await setHex(b, 2, '#00ff00');
  await a.waitForSelector('#editor-elsewhere:not([hidden])');
  assert.deepEqual(await violations(a), [], 'told of the other tab: violations');
  // A's next edit does not overwrite B's.
  await setHex(a, 3, '#0000ff');
  const stored = () => b.evaluate(() => JSON.parse(localStorage.getItem('zova-editor-e-0')).edits
    .slice(0, JSON.parse(localStorage.getItem('zova-editor')).count).map(e => e.index));
  assert.deepEqual(await stored(), [1, 2]);
  await a.click('#editor-load-other');
  await a.waitForSelector('#editor-c-2[data-hex="#00FF00"]');
  assert.equal(await a.getAttribute('#editor-c-3', 'data-hex'), '#33CC00');
  assert.equal(await a.isHidden('#editor-elsewhere'), true);
  // B's edit; A keeps its own over it, and B is told.
  await setHex(b, 4, '#ffffff');
  await a.waitForSelector('#editor-elsewhere:not([hidden])');
  await a.click('#editor-keep-mine');
  await b.waitForSelector('#editor-elsewhere:not([hidden])');
  assert.deepEqual(await stored(), [1, 2]);

  // A storage that refuses the record: said, until a store goes through.
  await a.evaluate(() => {
    window.keptSetItem = Storage.prototype.setItem;
    Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
  });
  await setHex(a, 5, '#112233');
  await a.waitForSelector('#editor-store-failed:not([hidden])');
  assert.deepEqual(await violations(a), [], 'the store refused: violations');
  await a.evaluate(() => { Storage.prototype.setItem = window.keptSetItem; });
  await setHex(a, 6, '#445566');
  await a.waitForSelector('#editor-store-failed[hidden]', { state: 'attached' });
  assert.deepEqual(await stored(), [1, 2, 5, 6]);
});

const axeSource = readFileSync(join(here, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');

async function violations(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ content: axeSource });
  return page.evaluate(async () => {
    const r = await axe.run(document, { rules: { 'label-content-name-mismatch': { enabled: true } } });
    return r.violations.flatMap(i => i.nodes.map(n => `${i.id}: ${n.target.join(' ')}`));
  });
}

test('a phone\'s screen, dark or light, in English and Japanese: no sideways scrolling, 44 px targets, no axe violation', async t => {
  for (const [colorScheme, language] of [['light', 'en'], ['dark', 'ja']]) {
    const page = await openPage(t, { viewport: { width: 360, height: 740 }, colorScheme, hasTouch: true });
    await page.selectOption('#language', language);
    await beginEditing(page);
    const label = `${colorScheme}, ${language}`;
    const states = [
      ['editing', async () => {}],
      ['colours chosen by taps and by the field, previewed', async () => {
        // A tap chooses a colour; with the mode on, taps add and remove.
        await page.tap('#editor-c-2');
        await page.waitForSelector('#editor-c-2[aria-selected=true]');
        await page.tap('#editor-mode');
        await page.waitForSelector('#editor-mode[aria-pressed=true]');
        for (const i of [4, 6, 9, 4]) await page.tap(`#editor-c-${i}`);
        await page.waitForSelector('#editor-c-4[aria-selected=false]');
        assert.deepEqual(await page.$$eval('#editor-grid [aria-selected=true]', l => l.map(e => e.dataset.index)), ['2', '6', '9']);
        await page.tap('#editor-mode');
        await page.waitForSelector('#editor-mode[aria-pressed=false]');
        await page.fill('#editor-list', '1, 3-4');
        await page.press('#editor-list', 'Enter');
        await page.waitForSelector('#editor-c-3[aria-selected=true]');
        assert.deepEqual(await page.$$eval('#editor-grid [aria-selected=true]', l => l.map(e => e.dataset.index)), ['1', '3', '4']);
        await page.fill('#editor-hue', '40');
        await page.waitForSelector('#editor-recolour:not([disabled])');
      }],
      ['asked to throw the edits away, then thrown away', async () => {
        await page.tap('#editor-recolour');
        await page.waitForSelector('#editor-undo:not([disabled])');
        await page.tap('#editor-discard');
        await page.waitForSelector('#editor-discard-ask:not([hidden])');
        assert.deepEqual(await violations(page), [], `${label}, asked: violations`);
        await page.tap('#editor-discard-yes');
        await page.waitForSelector('#editor-thrown:not([hidden])');
        assert.deepEqual(await violations(page), [], `${label}, thrown: violations`);
        await page.tap('#editor-bring-back');
        await page.waitForSelector('#editor-body:not([hidden])');
      }],
      ['groups added', async () => {
        for (let g = 2; g < 12; g++) {
          await page.click('#editor-add');
          await page.waitForSelector(`#editor-group option:nth-child(${g + 1})`, { state: 'attached' });
        }
        await page.waitForSelector('#editor-set-note:not(:empty)');
      }],
    ];
    for (const [name, reach] of states) {
      await reach();
      assert.deepEqual(await violations(page), [], `${label}, ${name}: violations`);
      assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 360, `${label}, ${name}: no sideways scrolling`);
      const small = await page.$$eval('#editor button, #editor select, #editor input', els => els
        .filter(e => e.getClientRects().length && !e.closest('[hidden]'))
        .map(e => [e.id, e.getBoundingClientRect()])
        .filter(([, r]) => r.width < 44 || r.height < 44).map(([id, r]) => `${id}: ${r.width} x ${r.height}`));
      assert.deepEqual(small, [], `${label}, ${name}: targets of 44 px`);
    }
    if (language === 'ja') {
      assert.equal(await page.textContent('#editor-save'), '保存');
      const blanks = await page.$eval('#editor', e => e.innerText.match(/[\u3040-\u30ff\u4e00-\u9fff、。] +[\u3040-\u30ff\u4e00-\u9fff]/g));
      assert.equal(blanks, null, 'no blank between Japanese words');
    }
  }
});

const dollFiles = editDoll();

async function tryOnDoll(page, { keyboard = false } = {}) {
  const dir = join(work, 'doll');
  mkdirSync(dir, { recursive: true });
  for (const [name, bytes] of dollFiles) writeFileSync(join(dir, name), bytes);
  await page.setInputFiles('#choose', [join(dir, 'body.kcf')]);
  await page.waitForSelector('#editor-begin:not([disabled])');
  await page.click('#editor-begin');
  await page.waitForSelector('#editor-grid > :nth-child(5)');
  await page.setInputFiles('#doll-choose', ['DOLL.CNF', 'body.kcf', 'a.cel', 'b.cel'].map(n => join(dir, n)));
  await page.waitForSelector('#editor-doll option[value="body.kcf"]', { state: 'attached' });
  if (keyboard) {
    await page.focus('#editor-doll');
    await page.keyboard.press('ArrowDown');
  } else {
    await page.selectOption('#editor-doll', 'body.kcf');
  }
  // Each set beside its drawing with the edited palette.
  await page.waitForFunction(() => document.querySelectorAll('#doll-sets .doll-diff').length === 2);
  return dir;
}

// The canvases shown, by their label, as RGB bytes.
const canvases = page => page.$$eval('#doll-sets canvas', list => Object.fromEntries(list.map(c => {
  const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  return [c.getAttribute('aria-label'), Array.from(rgba).filter((_, i) => i % 4 !== 3)];
})));

// Does `action` and waits until set `set`'s replaced picture in group
// `group` is a new one, or shows other pixels than before.
async function redrawnAfter(page, set, action, group = set) {
  const label = `Set ${set}, group ${group}, with body.kcf replaced`;
  const old = await page.$(`canvas[aria-label="${label}"]`);
  const had = old && await old.evaluate(c => c.getContext('2d').getImageData(0, 0, c.width, c.height).data.join());
  await action();
  await page.waitForFunction(([label, old, had]) => {
    const now = document.querySelector(`canvas[aria-label="${label}"]`);
    return now !== null && (now !== old || now.getContext('2d').getImageData(0, 0, now.width, now.height).data.join() !== had);
  }, [label, old, had]);
  await old?.dispose();
}

test('on the doll: a changed colour changes exactly its pixels, as zova-doll draws the saved file; pixels and cels choose colours; a configuration copy', async t => {
  const page = await openPage(t);
  const dir = await tryOnDoll(page);
  assert.deepEqual(await page.$$eval('#editor-doll-reports li', l => l.map(e => e.textContent)),
    ['No cel of DOLL.CNF uses colours 3–4 of body.kcf, in any group.']);
  const before = await canvases(page);
  const original = before['Set 0, group 0, original'];
  assert.deepEqual(before['Set 0, group 0, with body.kcf replaced'], original, 'unedited: the same pixels');

  // Colour 2 of group 0 to #0000FF: in set 0 the one pixel of a.cel that reads it.
  await page.click('#editor-c-2');
  await redrawnAfter(page, 0, async () => {
    await page.fill('#editor-hex', '#0000ff');
    await page.press('#editor-hex', 'Enter');
  });
  const after = await canvases(page);
  const expected = original.slice();
  expected.splice(3 * 1, 3, 0, 0, 255);
  assert.deepEqual(after['Set 0, group 0, with body.kcf replaced'], expected, 'set 0: pixel (1,0) alone');
  assert.deepEqual(after['Set 1, group 1, with body.kcf replaced'], after['Set 1, group 1, original'], 'set 1: group 1 untouched');
  assert.deepEqual(await page.$$eval('.doll-diff', l => l.map(e => e.textContent)), ['1 pixel differs', '0 pixels differ']);

  // Highlighted, the pixel that differs is magenta; after an undo none is, after a redo it is again.
  const label0 = 'Set 0, group 0, with body.kcf replaced';
  const magenta = expected.slice();
  magenta.splice(3 * 1, 3, 255, 0, 255);
  await redrawnAfter(page, 0, () => page.check('#doll-highlight'));
  assert.deepEqual((await canvases(page))[label0], magenta, 'highlighted');
  await redrawnAfter(page, 0, () => page.click('#editor-undo'));
  assert.deepEqual((await canvases(page))[label0], original, 'undone');
  assert.deepEqual(await page.$$eval('.doll-diff', l => l.map(e => e.textContent)), ['0 pixels differ', '0 pixels differ']);
  await redrawnAfter(page, 0, () => page.click('#editor-redo'));
  assert.deepEqual((await canvases(page))[label0], magenta, 'redone');
  await redrawnAfter(page, 0, () => page.uncheck('#doll-highlight'));

  // The saved palette, drawn by the native zova-doll in place of body.kcf.
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('#editor-save')]);
  writeFileSync(join(dir, 'saved.kcf'), readFileSync(await file.path()));
  const run = spawnSync(join(dirname(native), 'zova-doll'), ['--set', '0', '--replace', 'body.kcf=saved.kcf', 'DOLL.CNF', 'out.png'], { cwd: dir });
  assert.equal(run.status, 0, `zova-doll: ${run.stdout}`);
  const at = pngPixels(readFileSync(join(dir, 'out.png')));
  const drawn = [];
  for (let y = 0; y < 2; y++) for (let x = 0; x < 4; x++) drawn.push(...at(x, y));
  assert.deepEqual(drawn, expected, 'zova-doll\'s pixels');

  // A click on a.cel in set 1 chooses colour 1 of group 1; on the background, colour 0.
  const set1 = page.locator('canvas[aria-label="Set 1, group 1, with body.kcf replaced"]');
  await set1.scrollIntoViewIfNeeded();
  const box = await set1.boundingBox();
  const point = (x, y) => ({ position: { x: ((x + 0.5) * box.width) / 4, y: ((y + 0.5) * box.height) / 2 } });
  await set1.click(point(1, 1));
  await page.waitForSelector('#editor-grid[aria-activedescendant="editor-c-1"]');
  assert.equal(await chosen(page), 'Group 1, colour 1: #00FFFF');
  assert.equal(await page.textContent('#editor-moved'), 'The editor shows group 1 now, not group 0.');
  await set1.click(point(3, 0));
  await page.waitForSelector('#editor-grid[aria-activedescendant="editor-c-0"]');
  assert.equal(await page.textContent('#editor-moved'), '', 'the same group: nothing to say');
  assert.equal(await chosen(page), 'Group 1, colour 0: #222222 (colour 0: transparent in KiSS)');

  // The colours a.cel uses, as the run.
  await page.selectOption('#editor-cel', { label: 'a.cel' });
  await page.click('#editor-cel-run');
  await page.waitForSelector('#editor-cel-note:not(:empty)');
  assert.equal(await page.textContent('#editor-cel-note'), 'a.cel uses colours 1–2.');
  assert.equal(await chosen(page), 'Group 1, colours 1–2 (2 colours)');

  // A copy of the configuration with set 1 in group 0: that digit alone differs.
  await page.selectOption('#doll-copy-sets select[data-set="1"]', '0');
  const [copy] = await Promise.all([page.waitForEvent('download'), page.click('#doll-copy-save')]);
  assert.equal(copy.suggestedFilename(), 'DOLL.CNF');
  const cnf = Buffer.from(dollFiles.get('DOLL.CNF'));
  const at1 = cnf.indexOf('$1') + 1;
  cnf[at1] = 0x30;
  assert.deepEqual(readFileSync(await copy.path()), cnf);

  // Every set in group 1, by the doll's group chooser: an edit of group 1's
  // colour 1 shows in set 0 at the pixels that read it.
  await redrawnAfter(page, 0, () => page.selectOption('#doll-group', '1'), 1);
  const inGroup1 = (await canvases(page))['Set 0, group 1, original'];
  await page.click('#editor-c-1');
  await redrawnAfter(page, 0, async () => {
    await page.fill('#editor-hex', '#ffffff');
    await page.press('#editor-hex', 'Enter');
  }, 1);
  const white = inGroup1.slice();
  for (const p of [0, 2, 7]) white.splice(3 * p, 3, 255, 255, 255);
  assert.deepEqual((await canvases(page))['Set 0, group 1, with body.kcf replaced'], white);
});

test('on the doll, keyboard only: Enter on a pixel chooses its colour, an edit redraws the set', async t => {
  const page = await openPage(t);
  await tryOnDoll(page, { keyboard: true });
  await page.focus('canvas[aria-label="Set 0, group 0, with body.kcf replaced"]');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#editor-grid[aria-activedescendant="editor-c-2"]');
  await page.focus('#editor-hex');
  await page.keyboard.press('Control+a');
  await page.keyboard.type('#fff');
  await redrawnAfter(page, 0, () => page.keyboard.press('Enter'));
  const shown = await canvases(page);
  assert.deepEqual(shown['Set 0, group 0, with body.kcf replaced'].slice(3, 6), [255, 255, 255]);
  // Undo puts the doll back.
  await page.focus('#editor-grid');
  await redrawnAfter(page, 0, () => page.keyboard.press('Control+z'));
  assert.deepEqual((await canvases(page))['Set 0, group 0, with body.kcf replaced'], shown['Set 0, group 0, original']);
});

test('on the doll on a phone\'s screen, dark or light, in English and Japanese: no sideways scrolling, 44 px targets, no axe violation', async t => {
  for (const [colorScheme, language] of [['light', 'en'], ['dark', 'ja']]) {
    const page = await openPage(t, { viewport: { width: 360, height: 740 }, colorScheme, hasTouch: true });
    await page.selectOption('#language', language);
    await tryOnDoll(page);
    const label = `${colorScheme}, ${language}`;
    const states = [
      ['on the doll', async () => {}],
      ['a pixel tapped, a cel\'s colours chosen', async () => {
        // Pixel (0, 0) of set 0 with the edited palette: a.cel's colour 1.
        await page.locator('#doll-sets canvas >> nth=1').tap({ position: { x: 3, y: 3 } });
        await page.waitForSelector('#editor-grid[aria-activedescendant="editor-c-1"]');
        await page.selectOption('#editor-cel', { label: 'b.cel' });
        await page.tap('#editor-cel-run');
        await page.waitForSelector('#editor-cel-note:not(:empty)');
      }],
      ['a set given another group in the copy', async () => {
        await page.selectOption('#doll-copy-sets select[data-set="0"]', '9');
      }],
    ];
    for (const [name, reach] of states) {
      await reach();
      assert.deepEqual(await violations(page), [], `${label}, ${name}: violations`);
      assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 360, `${label}, ${name}: no sideways scrolling`);
      const small = await page.$$eval('#editor button, #editor select, #editor input, #doll-copy select, #doll-copy button', els => els
        .filter(e => e.getClientRects().length && !e.closest('[hidden]'))
        .map(e => [e.id || e.dataset.set, e.getBoundingClientRect()])
        .filter(([, r]) => r.width < 44 || r.height < 44).map(([id, r]) => `${id}: ${r.width} x ${r.height}`));
      assert.deepEqual(small, [], `${label}, ${name}: targets of 44 px`);
    }
    const said = [await page.innerText('#editor-doll-reports li'), await page.innerText('#editor-cel-note')];
    if (language === 'ja') {
      assert.deepEqual(said, ['DOLL.CNF のどのセルも body.kcf の色 3～4 を使いません（どの組でも）。',
        'b.cel は色 1 を使います。']);
      const blanks = await page.$eval('body', e => [...e.querySelectorAll('#editor, #doll-copy')].map(x => x.innerText).join('\n')
        .match(/[\u3040-\u30ff\u4e00-\u9fff、。] +[\u3040-\u30ff\u4e00-\u9fff]/g));
      assert.equal(blanks, null, 'no blank between Japanese words');
    } else {
      assert.deepEqual(said, ['No cel of DOLL.CNF uses colours 3–4 of body.kcf, in any group.',
        'b.cel uses colour 1.']);
    }
  }
});
