// "Try it on a doll" on zova's page in chromium: the sets it shows are the
// module's drawings pixel for pixel, from chosen files, a .zip and a .lzh, with
// the merged palette beside the originals, and the pixel under the pointer
// or the keyboard cursor named.
//
// ZOVA_WEB_DIR  the web build, with zova.html and zova.js
// ZOVA_CHROMIUM the browser (default: chromium on PATH)

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { deflateRawSync } from 'node:zlib';
import { chromium } from 'playwright-core';

import { lzh, smallDoll } from './doll_fixture.mjs';
import { pngPixels } from './png.mjs';

const webDir = process.env.ZOVA_WEB_DIR || '.';
const pagePath = join(webDir, 'zova.html');
const { loadZova } = await import(join(webDir, 'zova.js'));
const zova = await loadZova(readFileSync(join(webDir, 'zova.wasm')));

// A page built without liblhasa's source holds no LZH module and refuses .lzh.
const pageHasLzh = readFileSync(pagePath, 'utf8').includes('id="zova-lzh"');
const refused = (name) => `${name}: this page cannot unpack .lzh archives; unpack it and choose its folder`;

const onPath = (name) => (process.env.PATH || '').split(delimiter).map((d) => join(d, name)).find(existsSync);
let browser;
let work;

before(async () => {
  const executablePath = process.env.ZOVA_CHROMIUM || onPath('chromium') || onPath('chromium-browser');
  assert.ok(executablePath, 'chromium is on PATH');
  const args = ['--disable-background-networking', '--disable-component-update', '--no-first-run',
    '--disable-gpu', '--force-color-profile=srgb'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath, args });
  work = mkdtempSync(join(tmpdir(), 'zova-doll-page-'));
  for (const [name, bytes] of smallDoll()) writeFileSync(join(work, name), bytes);
  mkdirSync(join(work, 'folder'));
  for (const [name, bytes] of smallDoll()) {
    if (name !== 'bad.cnf') writeFileSync(join(work, 'folder', name), bytes);
  }
  writeFileSync(join(work, 'doll.zip'), zip([...smallDoll()].filter(([n]) => n !== 'bad.cnf')));
  writeFileSync(join(work, 'doll64.zip'), zip([...smallDoll()].filter(([n]) => n !== 'bad.cnf'), { zip64: true }));
  // The doll in a folder of an LZH archive, after a note.
  const archived = [['readme.txt', new TextEncoder().encode('hello')],
    ...[...smallDoll()].filter(([n]) => n !== 'bad.cnf').map(([n, b]) => [`doll\\${n}`, b])];
  writeFileSync(join(work, 'doll.lzh'), lzh(archived, true));
  writeFileSync(join(work, 'stored.LZH'), lzh(archived, false));
});

after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// A zip archive: the configuration stored, the other files deflated, in a
// folder. A file's third element, where given, sets the size its headers
// declare and their flags. As zip64, every size and offset is in the zip64
// records, its 32-bit field 0xffffffff.
function zip(files, { zip64 = false } = {}) {
  const crcTable = [...Array(256).keys()].map((n) => {
    for (let k = 0; k < 8; ++k) n = n & 1 ? 0xedb88320 ^ (n >>> 1) : n >>> 1;
    return n >>> 0;
  });
  const crc = (b) => ~b.reduce((c, x) => crcTable[(c ^ x) & 0xff] ^ (c >>> 8), ~0) >>> 0;
  const locals = [];
  const central = [];
  let offset = 0;
  for (const [name, bytes, { size = bytes.length, flags = 0 } = {}] of files) {
    const stored = /\.cnf$/i.test(name);
    const data = stored ? Buffer.from(bytes) : deflateRawSync(bytes);
    const path = Buffer.from(`doll/${name}`);
    const head = Buffer.alloc(30);
    head.writeUInt32LE(0x04034b50, 0);
    head.writeUInt16LE(20, 4);
    head.writeUInt16LE(stored ? 0 : 8, 8);
    head.writeUInt32LE(crc(bytes), 14);
    head.writeUInt32LE(data.length, 18);
    head.writeUInt32LE(size, 22);
    head.writeUInt16LE(flags, 6);
    head.writeUInt16LE(path.length, 26);
    const entry = Buffer.alloc(46);
    entry.writeUInt32LE(0x02014b50, 0);
    entry.writeUInt16LE(zip64 ? 45 : 20, 4);
    entry.writeUInt16LE(zip64 ? 45 : 20, 6);
    head.copy(entry, 8, 6, 30);
    entry.writeUInt32LE(offset, 42);
    // Extra field 1: the size, the packed size, then (the entry's only) the offset.
    const extra = Buffer.alloc(zip64 ? 28 : 0);
    if (zip64) {
      extra.writeUInt16LE(1, 0);
      extra.writeUInt16LE(24, 2);
      extra.writeBigUInt64LE(BigInt(size), 4);
      extra.writeBigUInt64LE(BigInt(data.length), 12);
      extra.writeBigUInt64LE(BigInt(offset), 20);
      for (const at of [20, 24, 42]) entry.writeUInt32LE(0xffffffff, at);
      entry.writeUInt16LE(extra.length, 30);
    }
    locals.push(head, path, data);
    central.push(entry, path, extra);
    offset += head.length + path.length + data.length;
  }
  const directory = Buffer.concat(central);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(files.length, 8);
  end.writeUInt16LE(files.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  if (!zip64) return Buffer.concat([...locals, directory, end]);
  const record = Buffer.alloc(56);
  record.writeUInt32LE(0x06064b50, 0);
  record.writeBigUInt64LE(44n, 4);
  record.writeUInt16LE(45, 12);
  record.writeUInt16LE(45, 14);
  record.writeBigUInt64LE(BigInt(files.length), 24);
  record.writeBigUInt64LE(BigInt(files.length), 32);
  record.writeBigUInt64LE(BigInt(directory.length), 40);
  record.writeBigUInt64LE(BigInt(offset), 48);
  const locator = Buffer.alloc(20);
  locator.writeUInt32LE(0x07064b50, 0);
  locator.writeBigUInt64LE(BigInt(offset + directory.length), 8);
  locator.writeUInt32LE(1, 16);
  end.fill(0xff, 8, 20);
  return Buffer.concat([...locals, directory, record, locator, end]);
}

async function openPage(t) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  t.after(() => assert.deepEqual(errors, [], 'no script errors'));
  await page.goto(pathToFileURL(pagePath).href);
  // Ready: the page has its module (Merge itself waits for a palette file).
  await page.waitForSelector('body[data-ready=true][aria-busy=false]');
  return page;
}

const idle = (page) => page.waitForSelector('body[aria-busy=false]');

// Does `action` and waits until `box` holds what it drew, not what it held
// before, and the page is idle.
async function drawnAfter(page, action, box = '#doll-sets') {
  const before = await page.$(`${box} > *`);
  await action();
  await page.waitForFunction(([box, old]) => {
    const now = document.querySelector(`${box} > *`);
    return now !== null && now !== old && document.body.getAttribute('aria-busy') === 'false';
  }, [box, before]);
  await before?.dispose();
}

// Chooses the doll's files and waits for the sets drawn of them.
const chooseDoll = (page, names) => drawnAfter(page, () => page.setInputFiles('#doll-choose', names.map((n) => join(work, n))));

// The canvases shown, by their label, as RGB bytes.
const canvases = (page) => page.$$eval('#doll-sets canvas', (list) => list.map((c) => {
  const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  return { label: c.getAttribute('aria-label'), rgb: Array.from(rgba).filter((_, i) => i % 4 !== 3) };
}));

const module = (cnf, set, replacements = {}) => Array.from(zova.drawSet(smallDoll(), cnf, set, replacements).rgb);

// Gives the page the doll's files: chosen, as a folder, or dropped.
async function give(page, how, names) {
  if (how === 'folder') return page.setInputFiles('#doll-folder', join(work, 'folder'));
  if (how === 'choose') return page.setInputFiles('#doll-choose', names.map((n) => join(work, n)));
  const files = names.map((n) => ({ name: n, bytes: Array.from(readFileSync(join(work, n))) }));
  return page.evaluate((files) => {
    const transfer = new DataTransfer();
    for (const f of files) transfer.items.add(new File([new Uint8Array(f.bytes)], f.name));
    document.getElementById('doll-drop').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
  }, files);
}

test('the page, with its LZH module, stays within 192 KiB', () => {
  assert.ok(statSync(pagePath).size <= 192 * 1024, `${statSync(pagePath).size} bytes`);
});

test('every set of the chosen files, a folder, a dropped .zip or .lzh, as the module draws it', async (t) => {
  const doll = ['DOLL.CNF', 'BODY.KCF', 'a.cel', 'B.Cel', 'c.cel'];
  for (const [how, files] of [['choose', doll], ['choose', ['doll.zip']], ['choose', ['doll64.zip']], ['folder', []],
    ['drop', doll], ['drop', ['doll.zip']],
    ...(pageHasLzh ? [['choose', ['doll.lzh']], ['drop', ['stored.LZH']]] : [])]) {
    await t.test(`${how} ${files.join(' ')}`, async (t) => {
      const page = await openPage(t);
      await drawnAfter(page, () => give(page, how, files));
      assert.equal(await page.$$eval('#files li', (l) => l.length), 0, 'no palette file to merge');
      assert.deepEqual(await canvases(page), [
        { label: 'Set 0, group 0, original', rgb: module('DOLL.CNF', 0) },
        { label: 'Set 1, group 1, original', rgb: module('DOLL.CNF', 1) },
      ]);
      await page.selectOption('#doll-view', 'one');
      await page.selectOption('#doll-set', '1');
      assert.deepEqual((await canvases(page)).map((c) => c.label), ['Set 1, group 1, original']);
    });
  }
});

test('the merged palette beside the originals, its differing pixels highlighted', async (t) => {
  const page = await openPage(t);
  // The merge of the page: merged.kcf alone, written as merged.kcf.
  await page.setInputFiles('#choose', [join(work, 'merged.kcf')]);
  await idle(page);
  await drawnAfter(page, () => page.click('#run'), '#summary');
  await chooseDoll(page, ['DOLL.CNF', 'BODY.KCF', 'a.cel', 'B.Cel', 'c.cel']);
  await page.selectOption('#doll-replace', 'body.kcf');
  await page.waitForSelector('#doll-sets .doll-diff');
  await idle(page);
  await page.uncheck('#doll-highlight');
  const shown = await canvases(page);
  assert.deepEqual(shown.map((c) => c.label), ['Set 0, group 0, original',
    'Set 0, group 0, with body.kcf replaced', 'Set 1, group 1, original', 'Set 1, group 1, with body.kcf replaced']);
  assert.deepEqual(shown[1].rgb, module('DOLL.CNF', 0, { 'body.kcf': 'merged.kcf' }));
  assert.deepEqual(shown[3].rgb, module('DOLL.CNF', 1, { 'body.kcf': 'merged.kcf' }));
  // Every pixel of this doll differs with the merged palette.
  assert.deepEqual(await page.$$eval('.doll-diff', (l) => l.map((e) => e.textContent)),
    ['8 pixels differ', '8 pixels differ']);
  await page.check('#doll-highlight');
  const lit = await canvases(page);
  assert.deepEqual(lit[1].rgb, new Array(8).fill([255, 0, 255]).flat());
});

test('the pixel under the pointer and the keyboard cursor is named', async (t) => {
  const page = await openPage(t);
  await chooseDoll(page, ['DOLL.CNF', 'BODY.KCF', 'a.cel', 'B.Cel', 'c.cel']);
  const canvas = page.locator('#doll-sets canvas').nth(1);
  await canvas.scrollIntoViewIfNeeded();
  const box = await canvas.boundingBox();
  // Set 1 is 4 x 2 pixels: the middle of pixel 2,0.
  await page.mouse.move(box.x + (2.5 * box.width) / 4, box.y + box.height / 4);
  assert.equal(await page.textContent('#doll-pixel'),
    'Set 1, group 1, original, 2,0: b.cel, body.kcf group 1, index 2 (255, 255, 0)');
  await canvas.focus();
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.textContent('#doll-pixel'),
    'Set 1, group 1, original, 2,1: background, colour 0 of body.kcf group 1 (34, 34, 34)');
  // The cursor's mark, a white frame in a black one around pixel 2,1 (the
  // system's text colour in its background colour when forced, as painted:
  // within a few steps of their computed values), over the drawing.
  const rgb = (css) => css.match(/\d+/g).slice(0, 3).map(Number);
  const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 8);
  for (const [media, border, outline] of [[{ colorScheme: 'light' }, [255, 255, 255], [0, 0, 0]],
    [{ colorScheme: 'dark' }, [255, 255, 255], [0, 0, 0]], [{ forcedColors: 'active' }, null, null]]) {
    const label = JSON.stringify(media);
    await page.emulateMedia(media);
    const m = await page.$eval('#doll-sets .doll-canvas-box:nth-child(1)', () => {
      const canvas = document.querySelectorAll('#doll-sets canvas')[1];
      const mark = canvas.parentElement.querySelector('.doll-cursor');
      const r = canvas.getBoundingClientRect();
      const style = getComputedStyle(mark);
      return { hidden: mark.hidden, x: r.left + canvas.clientLeft, y: r.top + canvas.clientTop,
        size: canvas.clientWidth / canvas.width, border: style.borderTopColor, outline: style.outlineColor };
    });
    assert.equal(m.hidden, false, label);
    const clip = { x: m.x - 8, y: m.y - 8, width: 4 * m.size + 16, height: 2 * m.size + 16 };
    const shot = pngPixels(await page.screenshot({ clip }));
    // Pixel 2,1's cell starts at (8 + 2 size, 8 + size) in the shot.
    const at = (dx, dy) => shot(8 + 2 * m.size + dx, 8 + m.size + dy);
    const ring = border ?? at(-1, m.size / 2);
    const outer = outline ?? at(-3, m.size / 2);
    assert.ok(near(ring, rgb(m.border)) && near(outer, rgb(m.outline)), `${label}: the mark's colours`);
    assert.notDeepEqual(ring, outer, `${label}: two colours`);
    assert.notDeepEqual(ring, [34, 34, 34], `${label}: not the pixel's colour`);
    assert.deepEqual(at(m.size / 2, m.size / 2), [34, 34, 34], `${label}: the pixel itself`);
    for (const [dx, dy] of [[-1, m.size / 2], [m.size, m.size / 2], [m.size / 2, -2], [m.size / 2, m.size + 1]]) {
      if (border) assert.deepEqual(at(dx, dy), ring, `${label}: the frame at ${dx},${dy}`);
      else assert.ok(near(at(dx, dy), ring), `${label}: the frame at ${dx},${dy}: ${at(dx, dy)}`);
    }
    for (const dx of [-3, m.size + 2]) {
      if (outline) assert.deepEqual(at(dx, m.size / 2), outer, `${label}: the outer frame at ${dx}`);
      else assert.ok(near(at(dx, m.size / 2), outer), `${label}: the outer frame at ${dx}: ${at(dx, m.size / 2)}`);
    }
  }
  await page.emulateMedia({ colorScheme: 'light', forcedColors: 'none' });
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.textContent('#doll-pixel'),
    'Set 1, group 1, original, 3,1: c.cel (32-bit) (144, 144, 144)');
  await page.locator('#doll-view').focus();
  assert.equal(await page.$$eval('#doll-sets .doll-cursor', (l) => l.filter((e) => !e.hidden).length), 0,
    'no mark without the focus');
});

test('what is wrong with a doll is listed, and the rest drawn', async (t) => {
  const page = await openPage(t);
  await chooseDoll(page, ['bad.cnf', 'BODY.KCF', 'a.cel']);
  assert.deepEqual(await page.$$eval('#doll-reports li', (l) => l.map((e) => e.textContent)),
    zova.drawSet(smallDoll(), 'bad.cnf', 0).reports);
  assert.deepEqual((await canvases(page))[0].rgb, module('bad.cnf', 0));
});

test('names in the reports, the archive error and the readout are isolated from the words around them', async (t) => {
  // Names that begin with a right-to-left override: unisolated, each turns around the rest of its line.
  const rlo = '\u202e';
  const files = new Map([
    ['rlo.cnf', new TextEncoder().encode(`(2,1)\n%body.kcf\n#0 ${rlo}a.cel\n#1 ${rlo}gone.cel\n$0 0,0 0,0\n`)],
    ['BODY.KCF', smallDoll().get('BODY.KCF')],
    [`${rlo}a.cel`, smallDoll().get('a.cel')],
  ]);
  for (const [name, bytes] of files) writeFileSync(join(work, name), bytes);
  writeFileSync(join(work, `${rlo}evil.zip`), zip([[`${rlo}x.kcf`, Buffer.alloc(64), { flags: 1 }]]));
  const page = await openPage(t);
  await chooseDoll(page, [...files.keys(), `${rlo}evil.zip`]);
  const isolates = (selector) => page.$$eval(selector, (l) => l.map((e) => [...e.querySelectorAll('bdi')].map((b) => b.textContent)));
  const reports = zova.drawSet(files, 'rlo.cnf', 0).reports;
  assert.deepEqual(await page.$$eval('#doll-reports li', (l) => l.map((e) => e.textContent)), reports);
  const gone = reports.findIndex((r) => r.includes('gone.cel'));
  assert.deepEqual((await isolates('#doll-reports li'))[gone], ['rlo.cnf', `${rlo}gone.cel`], reports[gone]);
  assert.deepEqual(await isolates('#doll-error'), [[`${rlo}evil.zip`, `doll/${rlo}x.kcf`]]);
  await page.locator('#doll-sets canvas').first().focus();
  assert.deepEqual((await isolates('#doll-pixel'))[0].slice(1), [`${rlo}a.cel`, 'body.kcf'], 'the readout');
});

test('an archive the page cannot read is named, and the files beside it still drawn', async (t) => {
  writeFileSync(join(work, 'junk.zip'), 'not an archive');
  writeFileSync(join(work, 'junk.lzh'), 'an lzh archive');
  const cut = readFileSync(join(work, 'doll.zip'));
  writeFileSync(join(work, 'cut.zip'), Buffer.concat([cut.subarray(0, 60), cut.subarray(cut.length - 200)]));
  // Hostile zips: zeros past the bounds (16 MiB a file, 64 MiB in all), as
  // declared and behind a declared size that lies; flagged as encrypted; a
  // zip64 locator that leads to no zip64 end record.
  const MiB = 1 << 20;
  const zeros = Buffer.alloc(17 * MiB);
  const five = lie => [...Array(5).keys()].map(i => [`z${i}.cel`, zeros.subarray(0, 15 * MiB), lie && i === 4 ? { size: 100 } : {}]);
  writeFileSync(join(work, 'big.zip'), zip([['big.cel', zeros]]));
  writeFileSync(join(work, 'bomb.zip'), zip([['big.cel', zeros, { size: 100 }]]));
  writeFileSync(join(work, 'many.zip'), zip(five(false)));
  writeFileSync(join(work, 'manybomb.zip'), zip(five(true)));
  writeFileSync(join(work, 'locked.zip'), zip([['x.kcf', Buffer.alloc(64), { flags: 1 }]]));
  const plain = zip([['x.kcf', Buffer.alloc(64)]]);
  const locator = Buffer.alloc(20);
  locator.writeUInt32LE(0x07064b50, 0);
  writeFileSync(join(work, 'z64.zip'), Buffer.concat([plain.subarray(0, -22), locator, plain.subarray(-22)]));
  // The last file's bytes changed (merged.kcf, which the doll does not use): its CRC no longer holds.
  const crc = Buffer.from(readFileSync(join(work, 'stored.LZH')));
  crc[crc.length - 3] ^= 1;
  writeFileSync(join(work, 'crc.lzh'), crc);
  writeFileSync(join(work, 'cut.lzh'), crc.subarray(0, crc.length - 10));
  const rows = [
    { file: 'junk.zip', error: 'junk.zip: not a zip archive' },
    { file: 'junk.lzh', error: pageHasLzh ? 'junk.lzh: not an LZH archive' : refused('junk.lzh') },
    { file: 'crc.lzh', error: pageHasLzh
      ? 'crc.lzh: doll/merged.kcf is damaged; it and the files after it are left out' : refused('crc.lzh') },
    { file: 'cut.lzh', error: pageHasLzh
      ? 'cut.lzh: doll/merged.kcf is damaged; it and the files after it are left out' : refused('cut.lzh') },
    { file: 'cut.zip', error: /^cut\.zip: / },
    { file: 'big.zip', error: 'big.zip: doll/big.cel: too large to unpack (over 16 MiB)' },
    { file: 'bomb.zip', error: 'bomb.zip: doll/big.cel: too large to unpack (over 16 MiB)' },
    { file: 'many.zip', error: 'many.zip: its files are too large to unpack together (over 64 MiB)' },
    { file: 'manybomb.zip', error: 'manybomb.zip: its files are too large to unpack together (over 64 MiB)' },
    { file: 'locked.zip', error: 'locked.zip: doll/x.kcf: encrypted, which this page cannot unpack' },
    { file: 'z64.zip', error: 'z64.zip: a damaged zip directory' },
  ];
  for (const r of rows) {
    const page = await openPage(t);
    await chooseDoll(page, ['DOLL.CNF', 'BODY.KCF', 'a.cel', 'B.Cel', 'c.cel', r.file]);
    const error = await page.textContent('#doll-error');
    if (r.error instanceof RegExp) assert.match(error, r.error, r.file);
    else assert.equal(error, r.error, r.file);
    assert.equal((await canvases(page)).length, 2, r.file);
  }
});

test('in Japanese, the doll section speaks Japanese, the core\'s reports aside, and switches back', async (t) => {
  writeFileSync(join(work, 'junk.zip'), 'not an archive');
  const page = await openPage(t);
  await page.selectOption('#language', 'ja');
  await page.setInputFiles('#choose', [join(work, 'merged.kcf')]);
  await idle(page);
  await drawnAfter(page, () => page.click('#run'), '#summary');
  await chooseDoll(page, ['DOLL.CNF', 'BODY.KCF', 'a.cel', 'B.Cel', 'c.cel', 'junk.zip']);
  await page.selectOption('#doll-replace', 'body.kcf');
  await page.waitForSelector('#doll-sets .doll-diff');
  await idle(page);
  const canvas = page.locator('#doll-sets canvas').nth(2);
  await canvas.scrollIntoViewIfNeeded();
  const box = await canvas.boundingBox();
  await page.mouse.move(box.x + (2.5 * box.width) / 4, box.y + box.height / 4);

  const text = (selector) => page.textContent(selector);
  const rows = [
    ['heading', () => text('#doll-heading'), '人形で試す'],
    ['choose', () => text('label[for=doll-choose]'), '人形のファイルを選ぶ…'],
    ['configuration', () => text('label[for=doll-cnf]'), '構成ファイル'],
    ['views', () => page.$$eval('#doll-view option', (l) => l.map((o) => o.textContent)), ['全てのセット', '一つのセット']],
    ['replace options', () => page.$$eval('#doll-replace option', (l) => l.map((o) => o.textContent)), ['なし', 'body.kcf']],
    ['archive', () => text('#doll-error'), 'junk.zip: ZIP 書庫ではありません'],
    ['count', () => text('#doll-count'), '人形のファイル 5 個'],
    ['labels', () => canvases(page).then((l) => l.map((c) => c.label)), ['セット 0、0 組目、元のまま',
      'セット 0、0 組目、body.kcf を置き換え', 'セット 1、1 組目、元のまま', 'セット 1、1 組目、body.kcf を置き換え']],
    ['differ', () => page.$$eval('.doll-diff', (l) => l.map((e) => e.textContent)), ['8 ピクセルが違います', '8 ピクセルが違います']],
    ['readout', () => text('#doll-pixel'),
      'セット 1、1 組目、元のまま、2,0: b.cel、body.kcf の 1 組目、インデックス 2 (255, 255, 0)'],
    ['reports label', () => page.getAttribute('#doll-reports', 'aria-label'), '人形の問題点'],
  ];
  for (const [label, get, want] of rows) assert.deepEqual(await get(), want, label);

  // Every text and aria-label of the section, less file names, KiSS and the
  // archive kinds: no English word is left.
  const leftovers = await page.$eval('#doll', (section) => {
    const texts = [];
    const walk = document.createTreeWalker(section, NodeFilter.SHOW_TEXT);
    while (walk.nextNode()) {
      if (!walk.currentNode.parentElement.closest('#doll-reports li')) texts.push(walk.currentNode.data);
    }
    for (const e of section.querySelectorAll('[aria-label]')) texts.push(e.getAttribute('aria-label'));
    return texts.map((s) => s.replace(/[\w-]+\.(cnf|kcf|cel|zip)\b/gi, '').replace(/KiSS|ZIP|LZH|\.zip|\.lzh/g, ''))
      .filter((s) => /[A-Za-z]{2,}/.test(s));
  });
  assert.deepEqual(leftovers, []);

  await page.selectOption('#language', 'en');
  assert.equal(await text('#doll-heading'), 'Try it on a doll', 'back in English');
  assert.equal(await text('#doll-error'), 'junk.zip: not a zip archive', 'the archive, back in English');
  assert.equal((await canvases(page))[1].label, 'Set 0, group 0, with body.kcf replaced', 'a label, back in English');
});
