// The page with palettes of image editors, in a real browser opened from
// file://: each format chosen is converted to the KiSS palette file the
// native zova-pal writes, shown with the format it came from, and merged by
// zova as that file; the merged palette and every chosen file download in
// each format with zova-pal's bytes.
//
// ZOVA_WEB_DIR  the web build, with zova.html
// ZOVA_NATIVE   the native zova binary; zova-pal stands beside it

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { launchChromium } from './browser.mjs';

const pagePath = join(process.env.ZOVA_WEB_DIR || '.', 'zova.html');
const native = process.env.ZOVA_NATIVE;
const pal = native && join(dirname(native), 'zova-pal');
assert.ok(existsSync(pagePath), 'ZOVA_WEB_DIR names a web build with zova.html');
assert.ok(pal && existsSync(pal), 'zova-pal stands beside ZOVA_NATIVE');

const text = s => Buffer.from(s, 'latin1');
const be16 = n => [n >> 8, n & 255];
const acoRgb = (r, g, b) => [0, 0, ...be16(r * 257), ...be16(g * 257), ...be16(b * 257), 0, 0];
const act = Buffer.alloc(772);
act.set([255, 0, 0, 0, 128, 255, 1, 2, 3]);
act.set([0, 3, 0xff, 0xff], 768);

// One file of each format, and the format the page is to tell.
const inputs = [
  ['skin.gpl', 'gimp', text('GIMP Palette\nName: Skin\n255 0 0\tRed\n0 128 255\n')],
  ['hair.pal', 'jasc', text('JASC-PAL\r\n0100\r\n2\r\n10 20 30\r\n40 50 60\r\n')],
  ['win.pal', 'riff', Buffer.from([...text('RIFF'), 20, 0, 0, 0, ...text('PAL data'), 8, 0, 0, 0, 0, 3, 1, 0, 7, 8, 9, 0])],
  ['table.act', 'act', act],
  ['swatch.aco', 'aco', Buffer.from([0, 1, 0, 2, ...acoRgb(255, 0, 0), ...acoRgb(0, 128, 255)])],
  ['paint.txt', 'paintnet', text('; a comment\r\nFFFF0000\r\n80112233\r\n')],
  ['list.hex', 'hex', text('ff0000\n#00ff80\n')],
];
const formatNames = {
  gimp: 'GIMP (.gpl)', jasc: 'JASC-PAL (.pal)', riff: 'RIFF (.pal)', act: 'Adobe colour table (.act)',
  aco: 'Adobe swatches (.aco)', paintnet: 'Paint.NET (.txt)', hex: 'hex list (.hex)',
};
const extensions = { gimp: '.gpl', jasc: '.pal', riff: '.pal', act: '.act', aco: '.aco', paintnet: '.txt', hex: '.hex' };

let browser;
let work;

before(async () => {
  browser = await launchChromium();
  work = mkdtempSync(join(tmpdir(), 'zova-exchange-page-'));
  // Where zova-pal writes a file of the input's own name.
  mkdirSync(join(work, 'out'));
  for (const [name, , bytes] of inputs) writeFileSync(join(work, name), bytes);
});

after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// Runs a native program in the scratch folder; the bytes of `out`.
function nativeFile(program, args, out) {
  const r = spawnSync(program, args, { cwd: work });
  assert.equal(r.status, 0, `${program} ${args.join(' ')}: ${r.stdout}`);
  const bytes = readFileSync(join(work, out));
  rmSync(join(work, out));
  return bytes;
}

async function openPage(t) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1000, height: 900 } });
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  t.after(() => assert.deepEqual(errors, [], 'no script errors'));
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForSelector('body[data-ready=true]');
  await page.fill('#output', 'merged.kcf');
  await choose(page, inputs.map(([name]) => name));
  return page;
}

// Chooses files and waits until this choice is listed and read: the list
// grows only by it, and the page is busy from the moment it does.
async function choose(page, names) {
  const listed = await page.locator('#files .file-name').count();
  await page.setInputFiles('#choose', names.map(name => join(work, name)));
  await page.waitForFunction(want => document.querySelectorAll('#files .file-name').length >= want
    && document.body.getAttribute('aria-busy') === 'false', listed + names.length);
}

// Merges; the download link appears with the result of this run.
async function merge(page) {
  await page.click('#run');
  await page.waitForSelector('#download-line:not([hidden])');
}

const item = name => `#files li:has(.file-name:text-is("${name}"))`;

async function download(page, box, format, group) {
  await page.selectOption(`${box} .export-format`, format);
  if (group !== undefined) await page.selectOption(`${box} .export-group`, String(group));
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(`${box} .export-button`)]);
  return { name: file.suggestedFilename(), bytes: readFileSync(await file.path()) };
}

test('each format chosen is shown converted and merged as zova-pal and zova do it', async t => {
  const page = await openPage(t);
  for (const [name, format] of inputs) {
    const note = await page.textContent(`${item(name)} .file-converted`);
    assert.equal(note, `Converted from ${formatNames[format]} to a KiSS palette file, which zova reads. ` +
      'Its first colour is colour 0, which KiSS shows as transparent.', name);
  }
  await merge(page);
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  // The companion converts them in the order chosen, as the page hands them to zova.
  const expected = nativeFile(pal, [...inputs.map(([name]) => name), 'all.kcf'], 'all.kcf');
  const kcfs = inputs.map(([name]) => {
    const out = name.replace(/\.[^.]*$/, '') + '.kcf';
    writeFileSync(join(work, out), nativeFile(pal, [name, out], out));
    return out;
  });
  const merged = nativeFile(native, [...kcfs, '/omerged.kcf'], 'merged.kcf');
  for (const k of kcfs) rmSync(join(work, k));
  assert.deepEqual(readFileSync(await file.path()), merged);
  assert.deepEqual(merged.subarray(32), expected.subarray(32), 'the same colours as zova-pal merges');
});

test('the merged palette and a chosen file download in each format with zova-pal\'s bytes', async t => {
  // A page a format: the browser drops a page's downloads past its tenth.
  for (const format of Object.keys(extensions)) {
    const page = await openPage(t);
    await merge(page);
    const [file] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    writeFileSync(join(work, 'merged.kcf'), readFileSync(await file.path()));
    for (const group of [0, 6]) {
      const got = await download(page, '.merged-palette', format, group);
      assert.equal(got.name, `merged-${group}${extensions[format]}`, format);
      const want = nativeFile(pal, [`-g${group}`, `-f${format}`, 'merged.kcf', got.name], got.name);
      assert.deepEqual(got.bytes, want, `merged group ${group} as ${format}`);
    }
    // A chosen editor's palette goes from the file as chosen, its names kept.
    const got = await download(page, item('skin.gpl'), format);
    assert.equal(got.name, `skin${extensions[format]}`, format);
    const want = nativeFile(pal, [`-f${format}`, 'skin.gpl', `out/${got.name}`], `out/${got.name}`);
    assert.deepEqual(got.bytes, want, `skin.gpl as ${format}`);
  }
});

test('every card downloads as a KiSS palette file under its own name, with zova-pal\'s bytes', async t => {
  const page = await openPage(t);
  writeFileSync(join(work, 'wheel.kcf'), Buffer.concat([
    Buffer.from([0x4b, 0x69, 0x53, 0x53, 0x10, 12, 0, 0, 2, 0, 3, 0]), Buffer.alloc(20), Buffer.from([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12])]));
  await page.setInputFiles('#choose', [join(work, 'wheel.kcf')]);
  await page.waitForSelector(`${item('wheel.kcf')} .export-format`);
  for (const [name, format] of [...inputs, ['wheel.kcf', 'kcf']]) {
    const box = item(name);
    assert.ok(await page.$eval(`${box} .export-format`, s => [...s.options].some(o => o.value === 'kcf')), `${name}: .kcf offered`);
    const got = await download(page, box, 'kcf');
    const own = name.replace(/\.[^.]*$/, '.kcf');
    assert.equal(got.name, own, name);
    assert.equal(await page.$eval(`${box} .export-group`, s => s.hidden), true, `${name}: a KiSS palette file holds every group`);
    const want = format === 'kcf' ? nativeFile(pal, ['-b12', name, `out/${own}`], `out/${own}`)
      : nativeFile(pal, [name, `out/${own}`], `out/${own}`);
    assert.deepEqual(got.bytes, want, name);
  }
});

test('names survive: a named palette downloads in its own format and another with its names, shown on hover', async t => {
  writeFileSync(join(work, 'tango.gpl'), 'GIMP Palette\nName: Tango\nColumns: 3\n252 233 79\tButter 1\n237 212 0\tButter 2\n196 160 0\n');
  const be = n => [n >> 8, n & 255];
  const acoName = n => [0, 0, ...be(n.length + 1), ...[...n].flatMap(c => [0, c.charCodeAt(0)]), 0, 0];
  const rgb = (r, g, b) => [0, 0, ...be(r * 257), ...be(g * 257), ...be(b * 257), 0, 0];
  writeFileSync(join(work, 'named.aco'), Buffer.from([0, 1, 0, 2, ...rgb(255, 0, 0), ...rgb(0, 128, 255),
    0, 2, 0, 2, ...rgb(255, 0, 0), ...acoName('Red'), ...rgb(0, 128, 255), ...acoName('Sky')]));
  const rows = [
    ['tango.gpl', 'gimp', 'Butter 2'], ['tango.gpl', 'aco', 'Butter 2'],
    ['named.aco', 'aco', 'Sky'], ['named.aco', 'gimp', 'Sky'],
  ];
  for (const viewport of [{ width: 1000, height: 900 }, { width: 360, height: 740 }]) {
    for (const [colorScheme, locale] of [['light', 'en-GB'], ['dark', 'ja-JP']]) {
      const context = await browser.newContext({ acceptDownloads: true, viewport, colorScheme, locale });
      t.after(() => context.close());
      const page = await context.newPage();
      await page.goto(pathToFileURL(pagePath).href);
      await page.waitForSelector('body[data-ready=true]');
      await page.setInputFiles('#choose', ['tango.gpl', 'named.aco'].map(n => join(work, n)));
      await page.waitForSelector(`${item('named.aco')} canvas[data-count="2"]`);
      for (const [name, format, second] of rows) {
        const got = await download(page, item(name), format);
        const want = nativeFile(pal, [`-f${format}`, name, `out/${got.name}`], `out/${got.name}`);
        assert.deepEqual(got.bytes, want, `${name} as ${format}`);
        // The second colour's name on hover, in the readout and as the tooltip.
        const canvas = page.locator(`${item(name)} canvas`);
        await canvas.scrollIntoViewIfNeeded();
        const box = await canvas.boundingBox();
        const pitch = Number(await canvas.getAttribute('data-pitch'));
        await page.mouse.move(box.x + 1.5 * pitch, box.y + pitch / 2);
        await page.waitForFunction(c => c.title !== '', await canvas.elementHandle());
        assert.equal(await canvas.getAttribute('title'), second, `${name}: the tooltip`);
        assert.ok((await page.textContent(`${item(name)} output`)).includes(second), `${name}: the readout`);
      }
    }
  }
});

test('an editor\'s palette that cannot be read is said so and left to zova as it is', async t => {
  writeFileSync(join(work, 'bad.gpl'), 'GIMP Palette\n1 2\n');
  const context = await browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForSelector('body[data-ready=true]');
  await choose(page, ['bad.gpl']);
  assert.equal(await page.textContent(`${item('bad.gpl')} .file-warning`),
    'Not converted: bad.gpl: line 2: not a colour. zova reads the file as it is.');
  assert.equal(await page.$(`${item('bad.gpl')} .file-converted`), null);
});
