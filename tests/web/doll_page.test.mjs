// "Try it on a doll" on zova's page in chromium: the sets it shows are the
// module's drawings pixel for pixel, from chosen files, a .zip and a .lzh, on
// playfields large and small, with the merged palette in place of one or more
// files beside the originals and what that does explained; one doll at a
// time; the pixel under the pointer, a tap or the keyboard cursor named
// beside it, inside the window.
//
// ZOVA_WEB_DIR  the web build, with zova.html and zova.js
// ZOVA_CHROMIUM the browser (default: chromium on PATH)

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { deflateRawSync } from 'node:zlib';
import { launchChromium, openPage as openPageOf } from './browser.mjs';

import { cel, kcf12, lzh, smallDoll, wideDoll } from './doll_fixture.mjs';
import { pngPixels } from './png.mjs';

const webDir = process.env.ZOVA_WEB_DIR || '.';
const pagePath = join(webDir, 'zova.html');
const { loadZova } = await import(join(webDir, 'zova.js'));
const zova = await loadZova(readFileSync(join(webDir, 'zova.wasm')));

// A page built without liblhasa's source holds no LZH module and refuses .lzh.
const pageHasLzh = readFileSync(pagePath, 'utf8').includes('id="zova-lzh"');
const refused = (name) => `${name}: this page cannot unpack .lzh archives; unpack it and choose its folder`;

let browser;
let work;

before(async () => {
  browser = await launchChromium();
  work = mkdtempSync(join(tmpdir(), 'zova-doll-page-'));
  for (const [name, bytes] of [...smallDoll(), ...wideDoll()]) writeFileSync(join(work, name), bytes);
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

const openPage = (t, options = {}) => openPageOf(browser, t, pagePath, options);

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

const doll = ['DOLL.CNF', 'BODY.KCF', 'a.cel', 'B.Cel', 'c.cel'];
const wide = [...wideDoll().keys()];

// The page's merge of merged.kcf alone, written as merged.kcf.
async function mergeOne(page) {
  await page.setInputFiles('#choose', [join(work, 'merged.kcf')]);
  await idle(page);
  await drawnAfter(page, () => page.click('#run'), '#summary');
}

// The canvases' labels, as screen readers have them.
const labelsOf = (page) => page.$$eval('#doll-sets canvas', (l) => l.map((c) => c.getAttribute('aria-label')));

// Canvas n's pixels as RGB bytes, through base64: large ones too.
const canvasRgb = (page, n) => page.evaluate((n) => {
    const c = document.querySelectorAll('#doll-sets canvas')[n];
    const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const rgb = new Uint8Array((rgba.length / 4) * 3);
    for (let i = 0, o = 0; i < rgba.length; i += 4, o += 3) rgb.set(rgba.subarray(i, i + 3), o);
    let text = '';
    for (let i = 0; i < rgb.length; i += 8192) text += String.fromCharCode(...rgb.subarray(i, i + 8192));
    return btoa(text);
  }, n).then((b64) => Buffer.from(b64, 'base64'));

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

test('the page, with its LZH module, stays within 256 KiB in all', () => {
  assert.ok(statSync(pagePath).size <= 256 * 1024, `${statSync(pagePath).size} bytes`);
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
  await page.check('#doll-replace input[value="body.kcf"]');
  await page.waitForSelector('#doll-sets .doll-diff');
  await idle(page);
  assert.equal(await page.isChecked('#doll-highlight'), false, 'no highlighting at first');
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
    'Set 1, group 1, original, 2,0: b.cel, body.kcf group 1, index 2 #FFFF00');
  await canvas.focus();
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.textContent('#doll-pixel'),
    'Set 1, group 1, original, 2,1: background, colour 0 of body.kcf group 1 #222222');
  // The cursor's mark, a white frame in a black one around pixel 2,1 (the
  // system's text colour in its background colour when forced, as painted:
  // within a few steps of their computed values), over the drawing.
  const rgb = (css) => css.match(/\d+/g).slice(0, 3).map(Number);
  const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 8);
  for (const [media, border, outline] of [[{ colorScheme: 'light' }, [255, 255, 255], [0, 0, 0]],
    [{ colorScheme: 'dark' }, [255, 255, 255], [0, 0, 0]], [{ forcedColors: 'active' }, null, null]]) {
    const label = JSON.stringify(media);
    await page.emulateMedia(media);
    const m = await page.$eval('#doll-sets .doll-canvas-box', () => {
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
    'Set 1, group 1, original, 3,1: c.cel (32-bit) #909090');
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
  // Entries of one 900-byte member: 3, and 65,003 (58 MB unpacked, within
  // the bounds); 4097 files, one past a doll's.
  const one = zip([['x.cel', Buffer.alloc(900, 1)]]);
  const entryAt = one.readUInt32LE(one.length - 6);
  const sameMember = (n) => {
    const entries = Buffer.concat(Array(n).fill(one.subarray(entryAt, -22)));
    const end = Buffer.from(one.subarray(-22));
    end.writeUInt16LE(n, 8);
    end.writeUInt16LE(n, 10);
    end.writeUInt32LE(entries.length, 12);
    return Buffer.concat([one.subarray(0, entryAt), entries, end]);
  };
  writeFileSync(join(work, 'same.zip'), sameMember(3));
  writeFileSync(join(work, 'same65003.zip'), sameMember(65003));
  writeFileSync(join(work, 'toomany.zip'), zip([...Array(4097).keys()].map((i) => [`f${i}.txt`, Buffer.from('x')])));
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
    { file: 'same.zip', error: 'same.zip: doll/x.cel: its data overlaps another entry\'s' },
    { file: 'same65003.zip', error: 'same65003.zip: more than the 4096 files a doll holds' },
    { file: 'toomany.zip', error: 'toomany.zip: more than the 4096 files a doll holds' },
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
  await page.check('#doll-replace input[value="body.kcf"]');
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
    ['views', () => page.$$eval('#doll-view option', (l) => l.map((o) => o.textContent)), ['全てのセット', '一つのセット', '一つのセットを各組で']],
    ['replace legend', () => text('#doll-replace legend'), '結合したパレットで置き換えるファイル'],
    ['archive', () => text('#doll-error'), 'junk.zip: ZIP 書庫ではありません'],
    ['count', () => text('#doll-count'), '人形のファイル 5 個'],
    ['labels', () => canvases(page).then((l) => l.map((c) => c.label)), ['セット 0、0 組目、元のまま',
      'セット 0、0 組目、body.kcf を置き換え', 'セット 1、1 組目、元のまま', 'セット 1、1 組目、body.kcf を置き換え']],
    ['differ', () => page.$$eval('.doll-diff', (l) => l.map((e) => e.textContent)), ['8 ピクセルが違います', '8 ピクセルが違います']],
    ['readout', () => text('#doll-pixel'),
      'セット 1、1 組目、元のまま、2,0: b.cel、body.kcf の 1 組目、インデックス 2 #FFFF00'],
    ['reports label', () => page.getAttribute('#doll-reports', 'aria-label'), '人形の問題点'],
  ];
  for (const [label, get, want] of rows) assert.deepEqual(await get(), want, label);

  // Every text and aria-label of the section, less file names, KiSS, the
  // archive kinds, the keys' names and FKiSS's words: no English word is left.
  const leftovers = await page.$eval('#doll', (section) => {
    const texts = [];
    const walk = document.createTreeWalker(section, NodeFilter.SHOW_TEXT);
    while (walk.nextNode()) {
      if (!walk.currentNode.parentElement.closest('#doll-reports li')) texts.push(walk.currentNode.data);
    }
    for (const e of section.querySelectorAll('[aria-label]')) texts.push(e.getAttribute('aria-label'));
    return texts.map((s) => s.replace(/#[0-9A-F]{6}/g, '').replace(/FKiSS|Alt|Enter|Space|Escape|\b(stillin|stillout|in|out|changeset|notify)\b/g, '').replace(/[\w-]+\.(cnf|kcf|cel|zip)\b/gi, '').replace(/KiSS|ZIP|LZH|\.zip|\.lzh|Shift|Page Up|Page Down|Home|End|Ctrl/g, ''))
      .filter((s) => /[A-Za-z]{2,}/.test(s));
  });
  assert.deepEqual(leftovers, []);

  await page.selectOption('#language', 'en');
  assert.equal(await text('#doll-heading'), 'Try it on a doll', 'back in English');
  assert.equal(await text('#doll-error'), 'junk.zip: not a zip archive', 'the archive, back in English');
  assert.equal((await canvases(page))[1].label, 'Set 0, group 0, with body.kcf replaced', 'a label, back in English');
});

test('a playfield of 1500 x 600 is drawn, and every set\'s reports are listed, in Japanese too', async (t) => {
  const page = await openPage(t);
  await chooseDoll(page, wide);
  assert.deepEqual(await labelsOf(page), ['Set 0, group 0, original', 'Set 1, group 1, original']);
  for (const set of [0, 1]) {
    assert.ok((await canvasRgb(page, set)).equals(Buffer.from(zova.drawSet(wideDoll(), 'WIDE.CNF', set).rgb)),
      `set ${set}, pixel for pixel`);
  }
  const reports = () => page.$$eval('#doll-reports li', (l) => l.map((e) => [e.textContent, e.lang]));
  assert.deepEqual(await reports(), [
    ['Set 1: WIDE.CNF:3: q.kcf has 1 group, the set uses group 1: its group 0 is drawn', ''],
    ['Set 1: WIDE.CNF:7: object 0 of set 1 lies past an edge of the playfield: moved to 1499,0', ''],
  ]);
  await page.selectOption('#language', 'ja');
  assert.deepEqual(await reports(), [
    ['セット 1: WIDE.CNF:3: q.kcf は 1 組で、セットは 1 組目を使います: その 0 組目で描画します', ''],
    ['セット 1: WIDE.CNF:7: セット 1 のオブジェクト 0 はプレイフィールドの端を越えています: 1499,0 に移します', ''],
  ]);
});

test('a new doll replaces the one before, and the clear button removes it', async (t) => {
  const page = await openPage(t);
  await chooseDoll(page, doll);
  await chooseDoll(page, wide);
  const shown = async () => ({
    count: await page.textContent('#doll-count'),
    cnfs: await page.$$eval('#doll-cnf option', (l) => l.map((o) => o.value)),
    labels: (await labelsOf(page)).length,
    replace: await page.$$eval('#doll-replace input', (l) => l.map((i) => i.value)),
  });
  assert.deepEqual(await shown(), { count: '5 files of the doll', cnfs: ['WIDE.CNF'], labels: 2,
    replace: ['p.kcf', 'q.kcf'] });
  assert.ok((await canvasRgb(page, 0)).equals(Buffer.from(zova.drawSet(wideDoll(), 'WIDE.CNF', 0).rgb)));
  await page.click('#doll-clear');
  await page.waitForFunction(() => document.getElementById('doll-count').textContent === '');
  await idle(page);
  assert.deepEqual(await shown(), { count: '', cnfs: [], labels: 0, replace: [] });
  assert.equal(await page.isDisabled('#doll-clear'), true, 'nothing left to clear');
  assert.equal(await page.$$eval('#doll-reports li', (l) => l.length), 0, 'no reports left');
});

test('several palette files replaced at once, each picture labelled where it shows', async (t) => {
  const page = await openPage(t);
  await mergeOne(page);
  await chooseDoll(page, wide);
  await page.check('#doll-replace input[value="p.kcf"]');
  await page.waitForSelector('.doll-diff');
  await idle(page);
  await page.check('#doll-replace input[value="q.kcf"]');
  await page.waitForFunction(() => document.querySelector('.doll-label:nth-of-type(1)') &&
    [...document.querySelectorAll('.doll-label')].some((e) => e.textContent.includes('q.kcf')));
  await idle(page);
  const visible = await page.$$eval('.doll-label', (l) => l.map((e) => [e.textContent, e.offsetHeight > 0]));
  assert.deepEqual(visible, [['original', true], ['with p.kcf and q.kcf replaced', true],
    ['original', true], ['with p.kcf and q.kcf replaced', true]]);
  assert.equal((await labelsOf(page))[3], 'Set 1, group 1, with p.kcf and q.kcf replaced');
  const files = wideDoll();
  files.set('merged.kcf', smallDoll().get('merged.kcf'));
  const both = { 'p.kcf': 'merged.kcf', 'q.kcf': 'merged.kcf' };
  for (const set of [0, 1]) {
    assert.ok((await canvasRgb(page, 2 * set + 1)).equals(Buffer.from(zova.drawSet(files, 'WIDE.CNF', set, both).rgb)),
      `set ${set} with both replaced`);
  }
  // Set 0: the background and the corner differ (900,000 pixels), and light
  // up in magenta once asked for.
  assert.deepEqual(await page.$$eval('.doll-diff', (l) => l.map((e) => e.textContent)),
    ['900000 pixels differ', '900000 pixels differ']);
  await page.check('#doll-highlight');
  await page.waitForFunction(() => {
    const c = document.querySelectorAll('#doll-sets canvas')[1];
    return [...c.getContext('2d').getImageData(0, 0, 1, 1).data].join() === '255,0,255,255';
  });
});

test('the readout names the pixel pointed at, tapped or under the cursor, and stays inside the window', async (t) => {
  const desktop = { viewport: { width: 1000, height: 900 } };
  const phone = { viewport: { width: 360, height: 640 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
  // Set 1's bottom right pixel and set 0's top left one, with the canvas at
  // the bottom and the top of the window.
  const corners = [
    { set: 1, x: 3, y: 1, block: 'end', text: 'Set 1, group 1, original, 3,1: c.cel (32-bit) #909090' },
    { set: 0, x: 0, y: 0, block: 'start', text: 'Set 0, group 0, original, 0,0: A.CEL, body.kcf group 0, index 1 #FF0000' },
  ];
  for (const [size, options] of [['desktop', desktop], ['phone', phone]]) {
    const page = await openPage(t, options);
    await chooseDoll(page, doll);
    for (const how of options.hasTouch ? ['tap', 'keyboard'] : ['pointer', 'keyboard']) {
      for (const c of corners) {
        const label = `${size}, ${how}, set ${c.set} at the ${c.block}`;
        const canvas = page.locator('#doll-sets canvas').nth(c.set);
        // Each step names another pixel than the one before, or the focus
        // leaving a canvas has cleared the readout.
        await page.locator('#doll-view').focus();
        await canvas.evaluate((e, block) => e.scrollIntoView({ block }), c.block);
        const box = await canvas.boundingBox();
        if (c.block === 'end') {
          assert.ok(box.y + box.height > options.viewport.height - 30, `${label}: the canvas at the window's foot`);
        }
        const at = [box.x + ((c.x + 0.5) * box.width) / 4, box.y + ((c.y + 0.5) * box.height) / 2];
        if (how === 'pointer') await page.mouse.move(...at);
        else if (how === 'tap') await page.touchscreen.tap(...at);
        else {
          await canvas.focus();
          for (const key of c.x ? ['Control+End'] : ['Control+Home']) await page.keyboard.press(key);
        }
        await page.waitForFunction((text) => document.getElementById('doll-pixel').textContent === text, c.text);
        const r = await page.$eval('#doll-pixel', (e) => {
          const b = e.getBoundingClientRect();
          return { left: b.left, top: b.top, right: b.right, bottom: b.bottom, hidden: e.hidden,
            width: document.documentElement.clientWidth, height: document.documentElement.clientHeight };
        });
        assert.equal(r.hidden, false, label);
        assert.ok(r.left >= 0 && r.top >= 0 && r.right <= r.width && r.bottom <= r.height,
          `${label}: ${JSON.stringify(r)}`);
        // Beside the pixel: within a few lines of it.
        assert.ok(Math.abs((r.top + r.bottom) / 2 - at[1]) < 160, `${label}: near the pixel, ${JSON.stringify(r)}`);
      }
    }
  }
});

test('the keyboard cursor moves by one, ten, a hundred pixels and to the edges', async (t) => {
  const page = await openPage(t);
  await chooseDoll(page, wide);
  await page.locator('#doll-sets canvas').first().focus();
  const at = async () => (await page.textContent('#doll-pixel')).match(/, (\d+),(\d+): /).slice(1).map(Number);
  const rows = [
    // keys pressed, in turn, and where the cursor is after them
    [['ArrowRight'], [1, 0]],
    [['Shift+ArrowRight', 'Shift+ArrowRight'], [21, 0]],
    [['Shift+ArrowDown'], [21, 10]],
    [['Shift+ArrowLeft', 'Shift+ArrowLeft', 'Shift+ArrowLeft'], [0, 10]],
    [['PageDown'], [0, 110]],
    [['PageUp', 'PageUp'], [0, 0]],
    [['End'], [1499, 0]],
    [['Home'], [0, 0]],
    [['Control+End'], [1499, 599]],
    [['Shift+ArrowRight', 'PageDown'], [1499, 599]],
    [['Control+Home'], [0, 0]],
  ];
  // A key's handler names the new pixel before the press returns.
  for (const [keys, want] of rows) {
    for (const key of keys) await page.keyboard.press(key);
    assert.deepEqual(await at(), want, keys.join(' '));
  }
  assert.equal(await page.textContent('#doll-pixel'),
    'Set 0, group 0, original, 0,0: b.cel, q.kcf group 0, index 1 #0000FF');
});

const axeSource = readFileSync(join(dirname(fileURLToPath(import.meta.url)), 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');

test('axe-core finds no violation in the doll section\'s states, at desktop and phone sizes', async (t) => {
  for (const viewport of [{ width: 1000, height: 900 }, { width: 360, height: 640 }]) {
    const page = await openPage(t, { viewport });
    const states = [
      ['a doll with reports', () => chooseDoll(page, wide)],
      ['a merged palette replacing two files, highlighted', async () => {
        await mergeOne(page);
        await page.check('#doll-replace input[value="p.kcf"]');
        await page.waitForSelector('.doll-diff');
        await page.check('#doll-replace input[value="q.kcf"]');
        await page.waitForFunction(() => document.querySelector('.doll-label')?.parentElement.parentElement
          .querySelectorAll('.doll-label')[1]?.textContent.includes('q.kcf'));
        await page.check('#doll-highlight');
        await idle(page);
      }],
      ['the readout shown', async () => {
        await page.locator('#doll-sets canvas').first().focus();
        await page.keyboard.press('Shift+ArrowRight');
        await page.waitForSelector('#doll-pixel:not([hidden])');
      }],
      ['in Japanese', () => page.selectOption('#language', 'ja')],
      ['cleared', async () => {
        await page.click('#doll-clear');
        await page.waitForFunction(() => !document.querySelector('#doll-sets canvas'));
      }],
    ];
    for (const [name, reach] of states) {
      await reach();
      if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ content: axeSource });
      const violations = await page.evaluate(async () => {
        const r = await axe.run(document.getElementById('doll'));
        return r.violations.flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')}`));
      });
      assert.deepEqual(violations, [], `${viewport.width} px, ${name}`);
    }
  }
});

test('the merge explained on the doll: where its groups came from, which each set shows, and what moved', async (t) => {
  // Three sets in groups 0-2 of lucca1.kcf; files of 3 and 10 groups to merge before it.
  const groups = (n, base) => [...Array(n).keys()].map((g) => [0x000, base + g]);
  const files = [['luc.cnf', new TextEncoder().encode('(2,1)\n%lucca1.kcf\n#0 a.cel :0 1 2\n$0 0,0\n$1 0,0\n$2 0,0\n')],
    ['lucca1.kcf', kcf12(groups(3, 0x100))], ['a.cel', cel(4, 1, 1, 0, 0, [1])],
    ['l2.kcf', kcf12(groups(3, 0x200))], ['ten.kcf', kcf12(groups(10, 0x300))]];
  for (const [name, bytes] of files) writeFileSync(join(work, name), bytes);
  const moved = (g, holder, own) => `lucca1.kcf's cels read group ${g}, which now holds ${holder}; ` +
    `lucca1.kcf's own group ${g} is group ${own} of the merged palette.`;
  const shows = 'Set 0 shows group 0; set 1 shows group 1; set 2 shows group 2.';
  const rows = [
    { merged: ['lucca1.kcf'], lines: ['Groups 0–2 of merged.kcf are lucca1.kcf\'s groups 0–2.', shows] },
    { merged: ['l2.kcf', 'lucca1.kcf'], lines: ['Groups 0–2 of merged.kcf are l2.kcf\'s groups 0–2.',
      'Groups 3–5 of merged.kcf are lucca1.kcf\'s groups 0–2.', shows,
      ...[0, 1, 2].map((g) => moved(g, `l2.kcf's group ${g}`, g + 3))] },
    { merged: ['ten.kcf', 'lucca1.kcf'], lines: ['Groups 0–9 of merged.kcf are ten.kcf\'s groups 0–9.',
      'Groups 10–12 of merged.kcf are lucca1.kcf\'s groups 0–2.', shows,
      'Groups 10–12 of merged.kcf (from lucca1.kcf) cannot be shown by any set: a set line names a group of 0–9 only.',
      ...[0, 1, 2].map((g) => moved(g, `ten.kcf's group ${g}`, g + 10))] },
    { merged: ['l2.kcf'], lines: ['Groups 0–2 of merged.kcf are l2.kcf\'s groups 0–2.', shows,
      'lucca1.kcf is not one of the files merged into merged.kcf: its cels read the merged palette\'s colours, not their own.'] },
  ];
  for (const r of rows) {
    const page = await openPage(t);
    await page.setInputFiles('#choose', r.merged.map((n) => join(work, n)));
    await idle(page);
    await drawnAfter(page, () => page.click('#run'), '#summary');
    await chooseDoll(page, ['luc.cnf', 'lucca1.kcf', 'a.cel']);
    assert.equal(await page.isHidden('#doll-explain'), true, `${r.merged}: nothing replaced, nothing to explain`);
    await page.check('#doll-replace input[value="lucca1.kcf"]');
    await page.waitForSelector('#doll-explain:not([hidden])');
    assert.deepEqual(await page.$$eval('#doll-explain li', (l) => l.map((e) => e.textContent)), r.lines, r.merged.join(' '));
  }
});

test('any set in any palette group, and one set in each group of the merged palette side by side', async (t) => {
  const page = await openPage(t);
  await chooseDoll(page, doll);
  const options = () => page.$$eval('#doll-group option', (l) => l.map((o) => o.textContent));
  const pictures = async () => ({ labels: await labelsOf(page),
    shown: await page.$$eval('.doll-label', (l) => l.map((e) => e.textContent)) });
  assert.deepEqual(await options(), ['as the set says', 'group 0', 'group 1']);
  await page.selectOption('#doll-group', '1');
  await page.waitForFunction(() => document.querySelector('#doll-sets canvas')?.getAttribute('aria-label') ===
    'Set 0, group 1, original');
  await idle(page);
  assert.deepEqual((await canvases(page)).map((c) => c.rgb), [0, 1].map((set) =>
    Array.from(zova.drawSet(smallDoll(), 'DOLL.CNF', set, {}, 1).rgb)));

  // The merged palette: merged.kcf's group, then BODY.KCF's two.
  await page.setInputFiles('#choose', ['merged.kcf', 'BODY.KCF'].map((n) => join(work, n)));
  await idle(page);
  await drawnAfter(page, () => page.click('#run'), '#summary');
  await page.check('#doll-replace input[value="body.kcf"]');
  await page.waitForSelector('.doll-diff');
  assert.deepEqual(await options(), ['as the set says', 'group 0', 'group 1', 'group 2']);
  await page.selectOption('#doll-group', '');
  await page.selectOption('#doll-view', 'groups');
  await page.waitForFunction(() => document.querySelectorAll('#doll-sets canvas').length === 3);
  await idle(page);
  assert.deepEqual(await pictures(), {
    labels: [0, 1, 2].map((g) => `Set 0, group ${g}, with body.kcf replaced`),
    shown: [0, 1, 2].map((g) => `group ${g}, with body.kcf replaced`),
  });
  const files = smallDoll();
  files.set('three.kcf', zova.run(['merged.kcf', 'BODY.KCF', '/othree.kcf'], smallDoll()).files.get('three.kcf'));
  assert.deepEqual((await canvases(page)).map((c) => c.rgb), [0, 1, 2].map((g) =>
    Array.from(zova.drawSet(files, 'DOLL.CNF', 0, { 'body.kcf': 'three.kcf' }, g).rgb)));
  await page.selectOption('#doll-set', '1');
  await page.waitForFunction(() => document.querySelector('#doll-sets canvas')?.getAttribute('aria-label') ===
    'Set 1, group 0, with body.kcf replaced');
});

test('the configuration copy of a doll with CR line ends changes the digit of the set chosen, and offers none where its line gives no group', async (t) => {
  const cnf = '(2,1)\r%p.kcf\r#0 a.cel\r$0 0,0\r$1 1,0\r$ 1 0,0\r';
  writeFileSync(join(work, 'cr.cnf'), cnf, 'latin1');
  writeFileSync(join(work, 'p.kcf'), kcf12([[0, 0xf00], [0, 0x0f0], [0, 0x00f]]));
  writeFileSync(join(work, 'a.cel'), cel(8, 1, 1, 0, 0, [1]));
  const page = await openPage(t, { acceptDownloads: true });
  await chooseDoll(page, ['cr.cnf', 'p.kcf', 'a.cel']);
  // The cel has no set list, so sets 3-9 are offered too; they have no "$" line to change.
  assert.deepEqual(await page.$$eval('#doll-copy-sets select', (l) => l.map((s) => s.disabled)),
    [false, false, ...Array(8).fill(true)]);
  assert.equal(await page.textContent('#doll-copy-sets label:nth-child(3) .note'), 'its line gives no group to change');
  await page.selectOption('#doll-copy-sets select[data-set="1"]', '2');
  const [copy] = await Promise.all([page.waitForEvent('download'), page.click('#doll-copy-save')]);
  assert.equal(copy.suggestedFilename(), 'cr.cnf');
  assert.equal(readFileSync(await copy.path(), 'latin1'), cnf.replace('$1 1,0', '$2 1,0'));
});
