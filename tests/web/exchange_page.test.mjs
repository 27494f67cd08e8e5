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
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { launchChromium } from './browser.mjs';
import { ase, aseBlock, aseColor, aseName, pngStrip } from './palette_images.mjs';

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
  // A palette site's strip of 8 pixels a colour, its GIF (a table of 4 and
  // a transparent index), and its swatch exchange file of two groups and
  // a colour outside them: the three dropped at once.
  ['strip.png', 'png', Buffer.from(pngStrip([[255, 0, 0], [0, 128, 255], [1, 2, 3]], 8))],
  ['site.gif', 'gif', Buffer.from([...text('GIF89a'), 1, 0, 1, 0, 0x81, 0, 0, 255, 0, 0, 0, 255, 0, 1, 2, 3, 4, 5, 6,
    0x21, 0xf9, 4, 1, 0, 0, 3, 0, 0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3b])],
  ['tones.ase', 'ase', Buffer.from(ase(8, aseColor('Paper', 'Gray', [0.8]), aseBlock(0xc001, aseName('Site')),
    aseColor('Red', 'RGB ', [1, 0, 0]), aseColor('Ink', 'CMYK', [0, 0, 0, 0.5]), aseBlock(0xc002, []),
    aseBlock(0xc001, aseName('Sea')), aseColor('Deep', 'RGB ', [0, 0.2, 0.6]), aseBlock(0xc002, [])))],
];
const dropped = ['strip.png', 'site.gif', 'tones.ase'];
const formatNames = {
  gimp: 'GIMP (.gpl)', jasc: 'JASC-PAL (.pal)', riff: 'RIFF (.pal)', act: 'Adobe colour table (.act)',
  aco: 'Adobe swatches (.aco)', paintnet: 'Paint.NET (.txt)', hex: 'hex list (.hex)',
  png: 'PNG image (.png)', gif: 'GIF image (.gif)', ase: 'Adobe swatch exchange (.ase)',
};
const extensions = {
  gimp: '.gpl', jasc: '.pal', riff: '.pal', act: '.act', aco: '.aco', paintnet: '.txt', hex: '.hex',
  png: '.png', gif: '.gif', ase: '.ase',
};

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
  await choose(page, inputs.map(([name]) => name).filter(name => !dropped.includes(name)));
  await drop(page, dropped);
  return page;
}

// Drops files on the page in one drop and waits until each is a card of
// its own, read.
async function drop(page, names) {
  const listed = await page.locator('#files .file-name').count();
  await page.evaluate(files => {
    const data = new DataTransfer();
    for (const [name, bytes] of files) data.items.add(new File([new Uint8Array(bytes)], name));
    document.getElementById('drop').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true }));
  }, names.map(name => [name, [...readFileSync(join(work, name))]]));
  await page.waitForFunction(want => document.querySelectorAll('#files .file-name').length >= want
    && document.body.getAttribute('aria-busy') === 'false', listed + names.length);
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
  assert.equal(await page.textContent(`${item('bad.gpl')} .file-size`), '17 bytes', 'no shape');
  assert.equal(await page.locator(`${item('bad.gpl')} :is(canvas, .export-button, .save-png)`).count(), 0);
});

// Editors' palettes of more than 256 colours, named ones: 448 colours, and
// 9000, more than 32 groups of 256 hold.
const largeGpl = n => `GIMP Palette\nName: Big ${n}\n${Array.from({ length: n },
  (_, i) => `${i & 255} ${(i >> 8) & 255} ${(i * 7) & 255}\tColour ${i}\n`).join('')}`;

// Chooses how the card of `name` converts it, by its label, and waits for
// the card to say what this choice made of it.
async function fit(page, name, option, said) {
  await page.click(`${item(name)} .fit-choice:has-text("${option}")`);
  await cardSays(page, name, said);
}

// Waits until the card of `name` says `said` of its conversion.
const cardSays = (page, name, said) => page.waitForFunction(([name, want]) => [...document.querySelectorAll('#files li')]
  .find(li => li.querySelector('.file-name').textContent === name)
  ?.querySelector('.file-fit, .file-warning')?.textContent === want, [name, said]);

test('a palette of more than 256 colours is split or cut as chosen, stated, and gives zova-pal\'s bytes', async t => {
  writeFileSync(join(work, 'big.gpl'), largeGpl(448));
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1000, height: 900 } });
  t.after(() => context.close());
  const page = await context.newPage();
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForSelector('body[data-ready=true]');
  await choose(page, ['big.gpl']);
  assert.equal(await page.textContent(`${item('big.gpl')} .file-warning`),
    'Not converted: 448 colours, more than the 256 a palette group holds.');
  // Not read as a palette until a way is chosen: its size alone, no colours, no download, no editing.
  const unread = async () => ({
    size: await page.textContent(`${item('big.gpl')} .file-size`),
    tools: await page.locator(`${item('big.gpl')} :is(canvas, .export-button, .save-png)`).count(),
    offered: await page.$$eval('#editor-source option', l => l.map(o => o.textContent).includes('big.gpl')),
  });
  const size = `${statSync(join(work, 'big.gpl')).size.toLocaleString('en')} bytes`;
  assert.deepEqual(await unread(), { size, tools: 0, offered: false });
  assert.equal(await page.isDisabled('#run'), true, 'left out until a way is chosen');
  assert.equal(await page.textContent('#busy'), 'None of the files is a palette to merge yet: choose how to convert one of more than 256 colours.');
  const rows = [
    // option, zova-pal's switch, the card's words, the summary's, a download in another format and its group
    ['groups of 16', '-s16', 'Split into 28 groups of 16.', 'split into 28 groups of 16', 'jasc', 27],
    ['groups of 256', '-s256', 'Split into 2 groups of 256.', 'split into 2 groups of 256', 'gimp', 1],
    ['first 256', '-k', 'The first 256 of 448 colours kept.', 'the first 256 of 448 colours kept', 'gimp'],
  ];
  for (const [option, swtch, said, summary, format, group] of rows) {
    await fit(page, 'big.gpl', option, said);
    const kcf = nativeFile(pal, [swtch, 'big.gpl', 'out/big.kcf'], 'out/big.kcf');
    const got = await download(page, item('big.gpl'), 'kcf');
    assert.equal(got.name, 'big.kcf', swtch);
    assert.deepEqual(got.bytes, kcf, `${swtch}: the card's .kcf`);
    // Another format: a group of the split, or the colours kept with their names.
    const other = await download(page, item('big.gpl'), format, group);
    writeFileSync(join(work, 'big.kcf'), kcf);
    const want = group === undefined ? nativeFile(pal, [swtch, `-f${format}`, 'big.gpl', `out/${other.name}`], `out/${other.name}`)
      : nativeFile(pal, [`-g${group}`, `-f${format}`, 'big.kcf', `out/${other.name}`], `out/${other.name}`);
    assert.deepEqual(other.bytes, want, `${swtch}: ${other.name}`);
    // Merged as that file, and said so in the summary.
    await page.click('#run');
    await page.waitForFunction(w => document.querySelector('#summary .merged')?.textContent.includes(w), summary);
    const [file] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    assert.deepEqual(readFileSync(await file.path()), nativeFile(native, ['big.kcf', '/omerged.kcf'], 'merged.kcf'), `${swtch}: merged`);
    rmSync(join(work, 'big.kcf'));
  }
});

test('a palette past 32 groups of 256 is refused for a split, said why, and its first 256 kept on asking', async t => {
  writeFileSync(join(work, 'huge.gpl'), largeGpl(9000));
  const context = await browser.newContext({ acceptDownloads: true });
  t.after(() => context.close());
  const page = await context.newPage();
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForSelector('body[data-ready=true]');
  await page.fill('#output', 'merged.kcf');
  await choose(page, ['huge.gpl', 'skin.gpl']);
  await fit(page, 'huge.gpl', 'groups of 256', 'Not converted: 9,000 colours make 36 groups of 256, more than the 32 a palette holds.');
  // Refused, it is not read as a palette: its size alone, no colours, no download, no editing.
  assert.equal(await page.textContent(`${item('huge.gpl')} .file-size`), `${statSync(join(work, 'huge.gpl')).size.toLocaleString('en')} bytes`);
  assert.equal(await page.locator(`${item('huge.gpl')} :is(canvas, .export-button, .save-png)`).count(), 0);
  assert.ok(!(await page.$$eval('#editor-source option', l => l.map(o => o.textContent))).includes('huge.gpl'));
  await page.click('#run');
  await page.waitForSelector('#summary .left-out');
  assert.equal(await page.textContent('#summary .left-out'),
    'huge.gpl: not merged: not converted (9,000 colours make 36 groups of 256, more than the 32 a palette holds)');
  await fit(page, 'huge.gpl', 'first 256', 'The first 256 of 9,000 colours kept.');
  const got = await download(page, item('huge.gpl'), 'kcf');
  assert.deepEqual(got.bytes, nativeFile(pal, ['-k', 'huge.gpl', 'out/huge.kcf'], 'out/huge.kcf'));
});

const axeSource = readFileSync(join(dirname(new URL(import.meta.url).pathname), 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');

test('the choice of a large palette by keyboard, on a phone, dark or light, in English and Japanese, with no axe violation', async t => {
  writeFileSync(join(work, 'big.gpl'), largeGpl(448));
  const cases = [
    [{ width: 1000, height: 900 }, 'light', 'en', 'Split into 2 groups of 256.', 'The first 256 of 448 colours kept.'],
    [{ width: 360, height: 740 }, 'dark', 'ja', '256 色ずつ 2 組に分けました。', '448 色のうち最初の 256 色を残しました。'],
  ];
  for (const [viewport, colorScheme, language, second, third] of cases) {
    const context = await browser.newContext({ viewport, colorScheme });
    t.after(() => context.close());
    const page = await context.newPage();
    await page.goto(pathToFileURL(pagePath).href);
    await page.waitForSelector('body[data-ready=true]');
    await page.selectOption('#language', language);
    await choose(page, ['big.gpl']);
    const label = `${colorScheme}, ${language}`;
    const check = async state => {
      if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ content: axeSource });
      const found = await page.evaluate(async () => (await axe.run(document)).violations.flatMap(i => i.nodes.map(n => `${i.id}: ${n.target.join(' ')}`)));
      assert.deepEqual(found, [], `${label}, ${state}: violations`);
      assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), viewport.width, `${label}, ${state}: no sideways scrolling`);
      const small = await page.$$eval(`${item('big.gpl')} .fit-choice`, ls => ls.filter(l => l.getBoundingClientRect().height < 44).length);
      assert.equal(small, 0, `${label}, ${state}: choices of 44 px`);
    };
    await check('no choice');
    // The first choice by Space, the next by the arrow key: each converts at once.
    await page.focus(`${item('big.gpl')} .fit input[value="-s16"]`);
    await page.keyboard.press('Space');
    await page.waitForSelector(`${item('big.gpl')} .file-fit`);
    await page.keyboard.press('ArrowDown');
    await cardSays(page, 'big.gpl', second);
    assert.equal(await page.evaluate(() => document.activeElement.value), '-s256', `${label}: focus stays on the choice`);
    await page.keyboard.press('ArrowDown');
    await cardSays(page, 'big.gpl', third);
    await check('the first 256 kept');
  }
});
