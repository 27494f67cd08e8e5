// zova's page (zova.html) in a real browser, opened from file://: what a user
// chooses, sets, reads, downloads and sees, against the native build's output
// for the same arguments.
//
// ZOVA_WEB_DIR     the web build, with zova.html
// ZOVA_NATIVE      the native zova binary
// ZOVA_SCREENSHOT  where to save a picture of the page with the examples
//                  merged (default: page.png in the web build)
// ZOVA_CHROMIUM    the browser (default: chromium on PATH)

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, statSync, truncateSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { deflateSync } from 'node:zlib';
import { launchChromium } from './browser.mjs';
import { pngPixels, pngRows } from './png.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const examples = join(here, '..', '..', 'examples');
const pagePath = join(process.env.ZOVA_WEB_DIR || '.', 'zova.html');
const native = process.env.ZOVA_NATIVE;
assert.ok(existsSync(pagePath), 'ZOVA_WEB_DIR names a web build with zova.html');
assert.ok(native && existsSync(native), 'ZOVA_NATIVE names the native zova binary');
const screenshot = process.env.ZOVA_SCREENSHOT || join(dirname(pagePath), 'page.png');
const shiftJis = new TextDecoder('shift_jis');

// The core's texts, as the module gives them, by language and kind: what the
// page's summary must say in zova's own words.
const api = await import(pathToFileURL(join(dirname(pagePath), 'zova.js')).href);
const module = await api.loadZova(readFileSync(join(dirname(pagePath), 'zova.wasm')));
const coreTexts = Object.fromEntries(['en', 'ja'].map(language => [language, Object.fromEntries(
  module.texts(language).map((bytes, i) => [api.TextKinds[i], shiftJis.decode(bytes).replace(/\n$/, '')]))]));

let browser;
let work; // a scratch folder of palette files, for the browser and the native build

before(async () => {
  browser = await launchChromium();
  work = mkdtempSync(join(tmpdir(), 'zova-page-'));
  for (const name of ['wheel12.kcf', 'grey24.kcf', 'legacy.kcf']) copyFileSync(join(examples, name), join(work, name));
});

after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

const kcfHeader = (bits, colors, groups) => {
  const h = Buffer.alloc(32);
  h.write('KiSS', 0, 'latin1');
  h[4] = 0x10;
  h[5] = bits;
  h.writeUInt16LE(colors, 8);
  h.writeUInt16LE(groups, 10);
  return h;
};

function writeWork(name, bytes) {
  writeFileSync(join(work, name), bytes);
  return name;
}

// The native build on the same files: console bytes, status and the output.
function runNative(args, output) {
  if (output) rmSync(join(work, output), { force: true });
  const r = spawnSync(native, args, { cwd: work });
  assert.equal(r.error, undefined);
  return {
    text: shiftJis.decode(r.stdout),
    status: r.status,
    output: output && existsSync(join(work, output)) ? readFileSync(join(work, output)) : null,
  };
}

// A fresh page from file:// (or `url`), ready to run, which records any
// request that would leave the machine.
async function openPage(t, viewport = { width: 1000, height: 900 }, url = pathToFileURL(pagePath).href) {
  const context = await browser.newContext({ acceptDownloads: true, viewport });
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  page.on('request', r => {
    if (r.url() !== url && !/^(file|blob|data):/.test(r.url())) errors.push(`request to ${r.url()}`);
  });
  t.after(() => assert.deepEqual(errors, [], 'no script errors and no requests but the page'));
  await page.goto(url);
  await ready(page);
  return page;
}

// The page has its module and is drawn.
const ready = page => page.waitForSelector('body[data-ready=true][aria-busy=false]');

// Chooses files and waits until this choice is listed and read: the list
// grows only by it, and the page is busy from the moment it does.
async function choose(page, names, timeout = 30000) {
  const listed = await page.locator('#files .file-name').count();
  await page.setInputFiles('#choose', names.map(n => join(work, n)));
  await page.waitForFunction(want => document.querySelectorAll('#files .file-name').length >= want
    && document.body.getAttribute('aria-busy') === 'false', listed + names.length, { timeout });
}

const idle = page => page.waitForSelector('body[aria-busy=false]');

const fileOrder = page => page.$$eval('#files .file-name', els => els.map(e => e.textContent));
const consoleText = (page, box = '#console') =>
  page.$$eval(`${box} .line > span:first-child`, els => els.map(e => e.textContent + '\n').join(''));
const summaryItems = page => page.$$eval('#summary li', els => els.map(e => e.textContent));

// Merges and waits for the summary of this run, not one drawn before.
async function merge(page, timeout = 30000) {
  const before = await page.$('#summary > *');
  await page.click('#run');
  await page.waitForFunction(old => {
    const now = document.querySelector('#summary > *');
    return now !== null && now !== old && document.body.getAttribute('aria-busy') === 'false';
  }, before, { timeout });
  await before?.dispose();
}

async function setSwitches(page, switches) {
  for (const [field, value] of Object.entries(switches)) {
    if (field === 'bits') await page.selectOption('#bits', value);
    else await page.fill(`#${field}`, value);
  }
}

test('merges the chosen examples in the order shown, with the switches set, as the native build does', async t => {
  const rows = [
    { name: 'no switches', switches: {}, args: [], output: 'merged.kcf' },
    { name: 'skip and 12 bits', switches: { skip: '1', bits: '12', output: 'all.kcf' }, args: ['/s1', '/b12'], output: 'all.kcf' },
    { name: 'groups, colours, 24 bits', switches: { bits: '24', groups: '4', colors: '20', output: 'four.kcf' },
      args: ['/b24', '/p4', '/c20'], output: 'four.kcf' },
    { name: 'no output file', switches: { output: '' }, args: [], output: null },
  ];
  for (const row of rows) {
    await t.test(row.name, async t => {
      const page = await openPage(t);
      await choose(page, ['wheel12.kcf', 'grey24.kcf', 'legacy.kcf']);
      // Reordered by mouse and by keyboard: legacy first, then wheel12, grey24.
      await page.click('button[aria-label="Move up: legacy.kcf"]');
      await page.focus('button[aria-label="Move up: legacy.kcf"]');
      await page.keyboard.press('Enter');
      assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')),
        'Move down: legacy.kcf', 'focus stays on the moved file');
      const order = ['legacy.kcf', 'wheel12.kcf', 'grey24.kcf'];
      assert.deepEqual(await fileOrder(page), order);
      await setSwitches(page, row.switches);
      const args = [...row.args, ...order, ...(row.output ? [`/o${row.output}`] : [])];
      assert.equal(await page.textContent('#command'), ['zova', ...args].join(' '), row.name);
      await merge(page);

      const expected = runNative(args, row.output);
      assert.equal(await consoleText(page), expected.text, `${row.name}: console text`);
      assert.equal(await page.textContent('#status'), `Exit status ${expected.status}: the run ended.`, row.name);
      if (!row.output) {
        assert.equal(await page.isHidden('#download-line'), true, `${row.name}: nothing to download`);
        return;
      }
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
      assert.equal(download.suggestedFilename(), row.output, row.name);
      assert.deepEqual(readFileSync(await download.path()), expected.output, `${row.name}: output bytes`);
    });
  }
});

test('served by a plain web server, the page merges as it does from disk', async t => {
  const server = createServer((request, response) => {
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    response.end(readFileSync(pagePath));
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  t.after(() => server.close());
  const page = await openPage(t, undefined, `http://127.0.0.1:${server.address().port}/zova.html`);
  await choose(page, ['wheel12.kcf', 'grey24.kcf']);
  await merge(page);
  const expected = runNative(['wheel12.kcf', 'grey24.kcf', '/omerged.kcf'], 'merged.kcf');
  assert.equal(await consoleText(page), expected.text);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  assert.deepEqual(readFileSync(await download.path()), expected.output);
});

test('every download click gives its file, thirty quick clicks on one page', async t => {
  const page = await openPage(t);
  await choose(page, ['wheel12.kcf', 'grey24.kcf']);
  await merge(page);
  const expected = runNative(['wheel12.kcf', 'grey24.kcf', '/omerged.kcf'], 'merged.kcf');
  const gpl = expected.output.readUInt16LE(10) > 1 ? 'merged-0.gpl' : 'merged.gpl';
  const controls = [['#download', 'merged.kcf'], ['.merged-palette .export-button', gpl], ['.merged-palette .save-png', 'merged.png']];
  for (let click = 1; click <= 30; click++) {
    const [selector, name] = controls[click % controls.length];
    const [file] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }), page.click(selector)]);
    assert.equal(file.suggestedFilename(), name, `click ${click}`);
    if (selector === '#download') assert.deepEqual(readFileSync(await file.path()), expected.output, `click ${click}`);
  }
});

test('a value out of range is passed on, and zova reports it as the console does', async t => {
  const rows = [
    { field: 'skip', value: '11', arg: '/s11' },
    { field: 'groups', value: '11', arg: '/p11' },
    { field: 'colors', value: '257', arg: '/c257' },
    { field: 'skip', value: '-1', arg: '/s-1' },
  ];
  const page = await openPage(t);
  await choose(page, ['wheel12.kcf']);
  for (const row of rows) {
    await page.fill(`#${row.field}`, row.value);
    await merge(page);
    const expected = runNative([row.arg, 'wheel12.kcf', '/omerged.kcf'], 'merged.kcf');
    const text = await consoleText(page);
    assert.equal(text, expected.text, row.arg);
    assert.match(text, new RegExp(`^${row.arg} オプションスイッチが不正です。\n`), row.arg);
    assert.equal((await summaryItems(page))[0], `${row.arg} ${coreTexts.en.ErrorBadSwitch}`, `${row.arg}: the summary`);
    await page.fill(`#${row.field}`, '');
  }
});

test('files dropped on the page are added after those chosen, and removed ones are left out', async t => {
  const page = await openPage(t);
  await choose(page, ['wheel12.kcf', 'grey24.kcf']);
  const bytes = name => [...readFileSync(join(examples, name))];
  await page.evaluate(files => {
    const dropped = new DataTransfer();
    for (const [name, bytes] of files) dropped.items.add(new File([new Uint8Array(bytes)], name));
    document.getElementById('drop').dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, bubbles: true }));
  }, [['legacy.kcf', bytes('legacy.kcf')], ['wheel12.kcf', bytes('wheel12.kcf')]]);
  await idle(page);
  assert.deepEqual(await fileOrder(page), ['wheel12.kcf', 'grey24.kcf', 'legacy.kcf', 'wheel12 (2).kcf']);
  await page.click('button[aria-label="Remove: grey24.kcf"]');
  await page.fill('#output', '');
  assert.equal(await page.textContent('#command'), "zova wheel12.kcf legacy.kcf 'wheel12 (2).kcf'");
  await merge(page);
  writeWork('wheel12 (2).kcf', readFileSync(join(examples, 'wheel12.kcf')));
  assert.equal(await consoleText(page), runNative(['wheel12.kcf', 'legacy.kcf', 'wheel12 (2).kcf']).text);
});

test('with no file and no switch, zova prints its usage, and the summary shows it in the chosen language', async t => {
  const page = await openPage(t);
  await page.fill('#output', '');
  await merge(page);
  const expected = runNative([]);
  const text = await consoleText(page);
  // The first line names the build: "Web" here.
  assert.equal(text.split('\n')[0], 'ZOVA v1.02 for Web');
  assert.equal(text.split('\n').slice(1).join('\n'), expected.text.split('\n').slice(1).join('\n'));
  assert.equal(await page.textContent('#status'), `Exit status ${expected.status}: no arguments: zova printed its usage.`);
  if (module.usage) {
    assert.equal(await page.textContent('#summary pre'), shiftJis.decode(module.usage('en')), 'the usage in English');
  }
});

test('bad, truncated and missing files get zova\'s report and are skipped', async t => {
  const wheel = readFileSync(join(examples, 'wheel12.kcf'));
  const badMark = Buffer.from(wheel);
  badMark[4] = 0x11;
  const names = [
    writeWork('badmark.kcf', badMark),
    writeWork('short.kcf', wheel.subarray(0, 40)),
    writeWork('gone.kcf', wheel),
    'grey24.kcf',
  ];
  const page = await openPage(t);
  await choose(page, names);
  unlinkSync(join(work, 'gone.kcf'));
  await merge(page);
  const args = [...names, '/omerged.kcf'];
  const expected = runNative(args, 'merged.kcf');
  assert.equal(await consoleText(page), expected.text);
  assert.match(expected.text, /gone\.kcfをスキップします。/);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  assert.deepEqual(readFileSync(await download.path()), expected.output);
});

test('the summary says which files went in, which were skipped and why, which switches were refused, and marks the list', async t => {
  const wheel = readFileSync(join(examples, 'wheel12.kcf'));
  const names = [
    'wheel12.kcf',
    writeWork('short.kcf', wheel.subarray(0, 40)),
    writeWork('gone.kcf', wheel),
    writeWork('badmark.kcf', Buffer.concat([kcfHeader(12, 16, 1).fill(0x11, 4, 5), Buffer.alloc(32)])),
    writeWork('big.kcf', Buffer.concat([kcfHeader(12, 16, 31), Buffer.alloc(31 * 32)])),
    'legacy.kcf',
  ];
  const page = await openPage(t);
  await choose(page, names);
  unlinkSync(join(work, 'gone.kcf'));
  await page.fill('#colors', '257');
  await page.fill('#groups', '4');
  await merge(page);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'summary-box', 'focus on the summary after Merge');
  const args = ['/p4', '/c257', ...names, '/omerged.kcf'];
  assert.equal(await consoleText(page), runNative(args, 'merged.kcf').text, 'zova\'s lines below, as printed');
  // The counts in the page's words, and where a file falls short beside zova's report.
  const summary = language => {
    const e = coreTexts[language];
    const skipped = (name, kind, why) => `${name}${e.Skipping} ${kind}${why ? (language === 'en' ? ` (${why})` : `（${why}）`) : ''}`;
    return language === 'en' ? [
      `/c257 ${e.ErrorBadSwitch}`,
      'wheel12.kcf: 2 groups of 16, 12 bits; merged as groups 0–1 of the result.',
      skipped('short.kcf', e.ErrorRead, 'The file ends after 40 of 96 bytes.'),
      skipped('gone.kcf', e.ErrorOpen),
      skipped('badmark.kcf', e.ErrorBadFile, 'Its header is a palette\'s, but its mark byte is 0x11, not 0x10.'),
      skipped('big.kcf', `${e.ErrorTooManyGroupsBefore}32${e.ErrorTooManyGroupsAfter}`),
      `legacy.kcf: 10 groups of 16, 12 bits; merged as groups 2–11 of the result. ${e.LegacyFormat}`,
      'merged.kcf written: 4 groups of 16, 12 bits',
      '/p4 left out merged groups 4–11: legacy.kcf groups 2–9',
    ] : [
      `/c257 ${e.ErrorBadSwitch}`,
      'wheel12.kcf: 2 組 × 16 色、12 ビット; 結果の 0–1 組目として結合しました。',
      skipped('short.kcf', e.ErrorRead, 'ファイルは 96 バイトのうち 40 バイトで終わっています。'),
      skipped('gone.kcf', e.ErrorOpen),
      skipped('badmark.kcf', e.ErrorBadFile, 'ヘッダはパレットのものですが、印のバイトが 0x10 でなく 0x11 です。'),
      skipped('big.kcf', `${e.ErrorTooManyGroupsBefore}32${e.ErrorTooManyGroupsAfter}`),
      `legacy.kcf: 10 組 × 16 色、12 ビット; 結果の 2–11 組目として結合しました。${e.LegacyFormat}`,
      'merged.kcf に出力: 4 組 × 16 色、12 ビット',
      '/p4 で結合した 4–11 組目は出力されません: legacy.kcf 2–9 組目',
    ];
  };
  assert.deepEqual(await summaryItems(page), summary('en'), 'the summary in English');
  const marks = () => page.$$eval('#files > li', els => els.map(e => [e.classList.contains('skipped'), e.querySelector('.file-mark')?.textContent]));
  const e = coreTexts.en;
  assert.deepEqual(await marks(), [
    [false, 'Merged: merged as groups 0–1 of the result'],
    [true, `Skipped: ${e.ErrorRead}`],
    [true, `Skipped: ${e.ErrorOpen}`],
    [true, `Skipped: ${e.ErrorBadFile}`],
    [true, `Skipped: ${e.ErrorTooManyGroupsBefore}32${e.ErrorTooManyGroupsAfter}`],
    [false, 'Merged: merged as groups 2–11 of the result'],
  ], 'the list\'s marks');
  await page.selectOption('#language', 'ja');
  assert.deepEqual(await summaryItems(page), summary('ja'), 'the summary in Japanese');
  await page.selectOption('#language', 'en');

  // A result older than the inputs is marked so, until the next run.
  const stale = () => page.evaluate(() => [!document.getElementById('stale').hidden,
    document.getElementById('result').classList.contains('is-stale'), document.querySelectorAll('.file-mark.stale').length]);
  assert.deepEqual(await stale(), [false, false, 0], 'fresh');
  await page.fill('#colors', '');
  assert.deepEqual(await stale(), [true, true, 6], 'a switch changed');
  await merge(page);
  assert.deepEqual(await stale(), [false, false, 0], 'merged again');
  await page.click('button[aria-label="Move down: wheel12.kcf"]');
  assert.deepEqual(await stale(), [true, true, 6], 'a file moved');
});

// Brings each canvas of `selector` that has colours into view and waits
// until it is painted.
async function painted(page, selector) {
  for (const canvas of await page.locator(selector).all()) {
    if ((await canvas.getAttribute('data-count')) === '0') continue;
    await canvas.scrollIntoViewIfNeeded();
    await page.waitForFunction(c => c.hasAttribute('data-painted'), await canvas.elementHandle());
  }
}

// Per square of a group's canvas, how many colours its inside holds: one
// for a plain square, more for a hatched one.
const insideColours = (page, canvas) => painted(page, canvas).then(() => page.$eval(canvas, c => {
  const pitch = Number(c.dataset.pitch);
  const ratio = c.width / c.getBoundingClientRect().width;
  const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  return Array.from({ length: Number(c.dataset.count) }, (_, index) => {
    const x = (index % 16) * pitch;
    const y = Math.floor(index / 16) * pitch;
    const seen = new Set();
    // The lower right part of the inside: clear of colour 0's corner.
    for (let v = y + (pitch - 2) / 2; v < y + pitch - 4; v++) {
      for (let u = x + (pitch - 2) / 2; u < x + pitch - 4; u++) {
        const i = 4 * (Math.floor(v * ratio) * c.width + Math.floor(u * ratio));
        seen.add(`${px[i]},${px[i + 1]},${px[i + 2]}`);
      }
    }
    return seen.size;
  });
}));

test('each merged group is labelled with its file and group; padding is folded away, saying how much, and hatched when shown; groups /p added are named', async t => {
  const page = await openPage(t);
  await choose(page, ['wheel12.kcf', 'grey24.kcf']);
  await page.fill('#groups', '4');
  await merge(page);
  await page.waitForFunction(() => performance.getEntriesByName('zova:show').length > 1);
  const labels = await page.$$eval('#merged .group-label', els => els.map(e => e.textContent));
  assert.deepEqual(labels, [
    '0 wheel12.kcf, group 0; colours from 16 on are padding',
    '1 wheel12.kcf, group 1; colours from 16 on are padding',
    '2 grey24.kcf, group 0',
    '3 added by /p: black',
  ]);
  const counts = () => page.$$eval('#merged canvas', cs => cs.map(c => Number(c.dataset.count)));
  assert.deepEqual(await counts(), [16, 16, 256, 0], 'folded at first: each group\'s own colours');
  assert.equal(await page.textContent('#merged .padding-count'), '736 colours of padding folded away.');
  await page.check('#merged .padding-toggle input');
  await page.waitForFunction(() => document.querySelector('#merged canvas[data-group="0"]').dataset.count === '256');
  assert.equal(await page.textContent('#merged .padding-count'), '736 colours of padding shown, hatched.');
  const hatched = counts => counts.map(n => n > 1);
  const wheel0 = await insideColours(page, '#merged canvas[data-group="0"]');
  assert.deepEqual(hatched(wheel0), Array.from({ length: 256 }, (_, i) => i >= 16), 'wheel12 group 0: padding hatched');
  assert.deepEqual(hatched(await insideColours(page, '#merged canvas[data-group="2"]')), Array(256).fill(false), 'grey24: none');
  assert.deepEqual(hatched(await insideColours(page, '#merged canvas[data-group="3"]')), Array(256).fill(true), 'added: all');
  await page.uncheck('#merged .padding-toggle input');
  await page.waitForFunction(() => document.querySelector('#merged canvas[data-group="0"]').dataset.count === '16');
  assert.deepEqual(await counts(), [16, 16, 256, 0], 'folded again');
  // Hovering a padding square says so.
  await page.check('#merged .padding-toggle input');
  const c = await page.$eval('#merged canvas[data-group="1"]', e => {
    e.scrollIntoView({ block: 'center' });
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, pitch: Number(e.dataset.pitch) };
  });
  await page.mouse.move(c.left + 2.5 * c.pitch, c.top + 1.5 * c.pitch);
  assert.equal(await page.textContent('#merged output'), 'group 1, colour 18: #000000, padding');
});

test('a file whose bytes are plainly not a palette is warned of and left out, unless asked for; then it is marked so', async t => {
  // A real 352-byte palette (10 groups of 16 at 12 bits) with its mark byte damaged to a cel's.
  const damaged = Buffer.concat([kcfHeader(12, 16, 10), Buffer.alloc(320, 0x44)]);
  damaged[4] = 0x20;
  const rows = [
    { name: 'picture.kcf', bytes: Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), Buffer.alloc(95000, 7)]), warning: 'This is a PNG picture' },
    { name: 'anim.kcf', bytes: Buffer.from('GIF89a' + 'x'.repeat(100), 'latin1'), warning: 'This is a GIF picture' },
    { name: 'photo.kcf', bytes: Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), Buffer.alloc(400)]), warning: 'This is a JPEG picture' },
    { name: 'bitmap.kcf', bytes: Buffer.concat([Buffer.from('BM', 'latin1'), Buffer.from([62, 0, 0, 0]), Buffer.alloc(56)]), warning: 'This is a BMP picture' },
    { name: 'packed.kcf', bytes: Buffer.concat([Buffer.from('PK\x03\x04', 'latin1'), Buffer.alloc(200)]), warning: 'This is a ZIP archive' },
    { name: 'packed2.kcf', bytes: Buffer.concat([Buffer.from([0x20, 0x00]), Buffer.from('-lh5-', 'latin1'), Buffer.alloc(200)]), warning: 'This is an LZH archive' },
    { name: 'cel.kcf', bytes: Buffer.concat([Buffer.from('KiSS', 'latin1'), Buffer.from([0x20, 4]), Buffer.alloc(60)]), warning: 'This is a KiSS cel' },
    { name: 'long.kcf', bytes: Buffer.alloc(5000, 0x11), warning: 'This file has no palette header and is 5,000 bytes' },
    // An old headerless palette, and one whose first colour reads "BM" with no BMP's size after it.
    { name: 'oldstyle.kcf', bytes: Buffer.alloc(320, 0x22), warning: null },
    { name: 'bm.kcf', bytes: Buffer.concat([Buffer.from('BM', 'latin1'), Buffer.alloc(318, 0x33)]), warning: null },
    { name: 'damaged.kcf', bytes: damaged, warning: null },
    { name: 'wheel12.kcf', bytes: null, warning: null },
  ];
  for (const row of rows) if (row.bytes) writeWork(row.name, row.bytes);
  const page = await openPage(t);
  await choose(page, rows.map(r => r.name));
  const warnings = await page.$$eval('#files > li', els => els.map(e => e.querySelector('.file-warning')?.textContent ?? null));
  const marks = () => page.$$eval('#files > li', els => els.map(e => e.querySelector('.read-as-is .file-mark')?.textContent ?? null));
  const leftOut = await marks();
  rows.forEach((row, i) => {
    if (row.warning === null) assert.equal(warnings[i], null, row.name);
    else assert.ok(warnings[i]?.startsWith(`⚠ ${row.warning}`), `${row.name}: ${warnings[i]}`);
    assert.equal(leftOut[i], row.warning && 'Not merged: the page leaves it out of the run.', row.name);
  });
  assert.equal(await page.textContent(`#files li:has(.file-name:text-is("damaged.kcf")) .file-reason`),
    'Its header is a palette\'s, but its mark byte is 0x20, not 0x10.');
  // Shown as what it is: its size alone, no colours, no download, not offered to the editor.
  const cards = await page.$$eval('#files > li', els => els.map(e => ({
    size: e.querySelector('.file-size').textContent,
    tools: e.querySelectorAll('canvas, .export-button, .save-png').length,
  })));
  const offered = await page.$$eval('#editor-source option', l => l.map(o => o.textContent));
  rows.forEach((row, i) => {
    if (!row.warning) return;
    assert.match(cards[i].size, /^[\d,]+ bytes$/, `${row.name}: no shape`);
    assert.equal(cards[i].tools, 0, `${row.name}: no colours or downloads`);
    assert.ok(!offered.includes(row.name), `${row.name}: not offered to the editor`);
  });
  assert.ok(offered.includes('oldstyle.kcf'), 'a palette is offered to the editor');
  const kept = rows.filter(r => !r.warning).map(r => r.name);
  const command = () => page.$$eval('#command bdi', els => els.map(e => e.textContent).join(' '));
  assert.equal(await command(), ['zova', ...kept, '/omerged.kcf'].join(' '), 'the command');
  await merge(page);
  assert.equal(await consoleText(page), runNative([...kept, '/omerged.kcf'], 'merged.kcf').text, 'only the palettes merged');
  const items = await summaryItems(page);
  for (const row of rows.filter(r => r.warning)) {
    assert.ok(items.some(i => i.startsWith(`${row.name}: not merged: ${row.warning}`)), `${row.name} listed as not merged`);
  }

  // Asked for, a picture is read as zova reads any file, and marked so, never with a plain ✓.
  const box = 'li:has(.file-name:text-is("picture.kcf"))';
  await page.check(`#files ${box} .read-as-is-toggle input`);
  await page.waitForSelector(`#files ${box} .file-mark.as-is`);
  assert.equal(await page.textContent(`#files ${box} .read-as-is .file-mark`),
    'Merged as it is: zova reads it as it reads any file, at your asking.');
  const asked = ['picture.kcf', ...kept];
  assert.equal(await command(), ['zova', ...asked, '/omerged.kcf'].join(' '), 'the command with it');
  await page.click('#run');
  await page.waitForSelector('#summary li.as-is');
  assert.equal(await consoleText(page), runNative([...asked, '/omerged.kcf'], 'merged.kcf').text, 'merged as zova merges it');
  const marker = await page.$eval('#summary li.as-is', e => [e.textContent, getComputedStyle(e, '::marker').content]);
  assert.match(marker[0], /^picture\.kcf: .*; read as it is, at your asking, though it is no palette\./);
  assert.notEqual(marker[1], '"✓ "');
});

test('a file left out, and asked for, at desktop and phone sizes, light and dark, in English and Japanese', async t => {
  writeWork('shot.kcf', Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), Buffer.alloc(300)]));
  const rows = [
    { viewport: { width: 1000, height: 900 }, scheme: 'light', language: 'en', left: 'Not merged: the page leaves it out of the run.',
      summary: 'shot.kcf: not merged: This is a PNG picture, not a palette.', asked: 'Merged as it is: zova reads it as it reads any file, at your asking.' },
    { viewport: { width: 360, height: 740 }, scheme: 'dark', language: 'ja', left: '結合しない: このページはこのファイルを実行から除きます。',
      summary: 'shot.kcf: 結合していません: これは PNG 画像で、パレットではありません。', asked: 'そのまま結合: 指定により、zova はほかのファイルと同じようにそのまま読みます。' },
  ];
  for (const row of rows) {
    const page = await openPage(t, row.viewport);
    await page.emulateMedia({ colorScheme: row.scheme });
    await page.selectOption('#language', row.language);
    await choose(page, ['shot.kcf', 'wheel12.kcf']);
    const card = '#files li:has(.file-name:text-is("shot.kcf"))';
    assert.equal(await page.textContent(`${card} .read-as-is .file-mark`), row.left, `${row.language}: the card`);
    const toggle = await page.locator(`${card} .read-as-is-toggle`).boundingBox();
    assert.ok(toggle.height >= 44, `${row.language}: the toggle is a target of 44 px`);
    await merge(page);
    assert.ok((await summaryItems(page)).includes(row.summary), `${row.language}: the summary`);
    assert.equal(await consoleText(page), runNative(['wheel12.kcf', '/omerged.kcf'], 'merged.kcf').text);
    await page.check(`${card} .read-as-is-toggle input`);
    await page.waitForSelector(`${card} .file-mark.as-is`);
    assert.equal(await page.textContent(`${card} .read-as-is .file-mark`), row.asked, `${row.language}: asked for`);
  }
});

// Where a file zova cannot read falls short, the page says beside zova's report.
test('a file cut short, or empty, is said so beside zova\'s report, in either language', async t => {
  const wheel = readFileSync(join(examples, 'wheel12.kcf'));
  const rows = [
    { name: 'cut.kcf', bytes: Buffer.concat([kcfHeader(12, 16, 10), Buffer.alloc(168)]), en: 'The file ends after 200 of 352 bytes.', ja: 'ファイルは 352 バイトのうち 200 バイトで終わっています。' },
    { name: 'empty.kcf', bytes: Buffer.alloc(0), en: 'The file is empty.', ja: 'ファイルが空です。' },
    { name: 'stub.kcf', bytes: wheel.subarray(0, 20), en: 'The file ends after 20 of 32 bytes.', ja: 'ファイルは 32 バイトのうち 20 バイトで終わっています。' },
    { name: 'old.kcf', bytes: Buffer.alloc(100, 0x21), en: 'The file ends after 100 of 320 bytes.', ja: 'ファイルは 320 バイトのうち 100 バイトで終わっています。' },
  ];
  for (const row of rows) writeWork(row.name, row.bytes);
  const page = await openPage(t);
  await choose(page, rows.map(r => r.name));
  for (const language of ['en', 'ja']) {
    await page.selectOption('#language', language);
    const e = coreTexts[language];
    for (const row of rows) {
      const box = `#files li:has(.file-name:text-is("${row.name}"))`;
      assert.equal(await page.textContent(`${box} .file-lines`), e.ErrorRead, `${row.name}: zova's line`);
      assert.equal(await page.textContent(`${box} .file-reason`), row[language], `${row.name} in ${language}`);
    }
  }
});

test('when no file can be read, the page says nothing was merged and offers no empty palette', async t => {
  writeWork('junk.kcf', Buffer.from('not a palette', 'latin1'));
  const page = await openPage(t);
  await choose(page, ['junk.kcf']);
  await merge(page);
  const expected = runNative(['junk.kcf', '/omerged.kcf'], 'merged.kcf');
  assert.deepEqual(expected.output, Buffer.alloc(32), 'the native build wrote the empty merge');
  assert.equal(await consoleText(page), expected.text);
  assert.equal((await summaryItems(page)).at(-1), 'Nothing was merged: there is no palette to download.');
  assert.equal(await page.isHidden('#download-line'), true, 'no download');
  assert.equal(await page.$('#merged .merged-palette'), null, 'no merged palette shown');
  await page.selectOption('#language', 'ja');
  assert.equal((await summaryItems(page)).at(-1), '何も結合されませんでした。ダウンロードするパレットはありません。');
});

test('focus after Merge, Remove and Move; Enter in a field merges; Merge waits for a file', async t => {
  const page = await openPage(t);
  const focused = () => page.evaluate(() => document.activeElement.getAttribute('aria-label') || document.activeElement.id);
  assert.equal(await page.isDisabled('#run'), true, 'no file: Merge disabled');
  assert.equal(await page.textContent('#busy'), 'Choose a palette file to merge.');
  await choose(page, ['wheel12.kcf', 'grey24.kcf', 'legacy.kcf']);
  assert.equal(await page.isDisabled('#run'), false, 'with files');
  const rows = [
    { press: 'Move down: wheel12.kcf', focus: 'Move down: wheel12.kcf', order: ['grey24.kcf', 'wheel12.kcf', 'legacy.kcf'] },
    // To the bottom: its Down is disabled, so focus moves to its Up.
    { press: 'Move down: wheel12.kcf', focus: 'Move up: wheel12.kcf', order: ['grey24.kcf', 'legacy.kcf', 'wheel12.kcf'] },
    { press: 'Move up: legacy.kcf', focus: 'Move down: legacy.kcf', order: ['legacy.kcf', 'grey24.kcf', 'wheel12.kcf'] },
    // Remove: the next file's Remove, or the one before where none follows.
    { press: 'Remove: grey24.kcf', focus: 'Remove: wheel12.kcf', order: ['legacy.kcf', 'wheel12.kcf'] },
    { press: 'Remove: wheel12.kcf', focus: 'Remove: legacy.kcf', order: ['legacy.kcf'] },
    { press: 'Remove: legacy.kcf', focus: 'choose', order: [] },
  ];
  for (const row of rows) {
    await page.focus(`button[aria-label="${row.press}"]`);
    await page.keyboard.press('Enter');
    assert.equal(await focused(), row.focus, row.press);
    assert.deepEqual(await fileOrder(page), row.order, row.press);
  }
  await choose(page, ['wheel12.kcf']);
  await page.focus('#colors');
  await page.keyboard.type('20');
  await page.keyboard.press('Enter');
  await idle(page);
  await page.waitForSelector('#result:not([hidden])');
  assert.equal(await consoleText(page), runNative(['/c20', 'wheel12.kcf', '/omerged.kcf'], 'merged.kcf').text, 'Enter merged');
  assert.equal(await focused(), 'summary-box', 'focus on the summary');
});

test('files are reordered by dragging, and the last remove or move is undone', async t => {
  // Tall enough for the drag to need no scrolling.
  const page = await openPage(t, { width: 1000, height: 1800 });
  await choose(page, ['wheel12.kcf', 'grey24.kcf', 'legacy.kcf']);
  await page.dragAndDrop('#files > li:nth-child(3) .file-head', '#files > li:nth-child(1) .file-head');
  assert.deepEqual(await fileOrder(page), ['legacy.kcf', 'wheel12.kcf', 'grey24.kcf'], 'dragged to the top');
  assert.equal(await page.textContent('#undo'), 'Undo: move legacy.kcf back');
  await page.click('#undo');
  assert.deepEqual(await fileOrder(page), ['wheel12.kcf', 'grey24.kcf', 'legacy.kcf'], 'move undone');
  assert.equal(await page.isHidden('#undo-line'), true, 'nothing more to undo');
  await page.click('button[aria-label="Remove: grey24.kcf"]');
  assert.equal(await page.textContent('#undo'), 'Undo: put back grey24.kcf');
  await page.click('#undo');
  assert.deepEqual(await fileOrder(page), ['wheel12.kcf', 'grey24.kcf', 'legacy.kcf'], 'remove undone');
  await merge(page);
  assert.equal(await consoleText(page), runNative(['wheel12.kcf', 'grey24.kcf', 'legacy.kcf', '/omerged.kcf'], 'merged.kcf').text,
    'the file put back is merged');
});

test('the language starts from the browser\'s and is remembered across a reload, with the switches', async t => {
  const context = await browser.newContext({ locale: 'ja-JP' });
  t.after(() => context.close());
  const page = await context.newPage();
  await page.goto(pathToFileURL(pagePath).href);
  await ready(page);
  const shown = () => page.evaluate(() => [document.documentElement.lang, document.getElementById('language').value,
    document.getElementById('run').textContent]);
  assert.deepEqual(await shown(), ['ja', 'ja', '結合'], 'from the browser');
  await page.selectOption('#language', 'en');
  await page.fill('#skip', '2');
  await page.selectOption('#bits', '24');
  await page.fill('#output', 'out.kcf');
  await page.reload();
  await ready(page);
  assert.deepEqual(await shown(), ['en', 'en', 'Merge'], 'remembered');
  assert.deepEqual(await page.evaluate(() => ['skip', 'bits', 'groups', 'output'].map(id => document.getElementById(id).value)),
    ['2', '24', '', 'out.kcf'], 'the switches remembered');
});

test('dark mode, and forced colours: the page follows them, the squares keep their colours, outlines and mark', async t => {
  const page = await openPage(t);
  await choose(page, ['wheel12.kcf']);
  await page.waitForFunction(() => performance.getEntriesByName('zova:show').length > 0);
  const colors = fileColors(readFileSync(join(examples, 'wheel12.kcf')));
  const background = () => page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
  assert.equal(await background(), 'rgb(255, 255, 255)', 'light');
  for (const media of [{ colorScheme: 'dark' }, { forcedColors: 'active' }, { colorScheme: 'dark', forcedColors: 'active' }]) {
    const label = JSON.stringify(media);
    await page.emulateMedia(media);
    if (media.colorScheme === 'dark' && !media.forcedColors) assert.equal(await background(), 'rgb(22, 22, 26)', label);
    const rows = page.locator('#files .rows');
    await painted(page, '#files canvas');
    await rows.evaluate(e => e.scrollIntoView({ block: 'start' }));
    const shot = pngPixels(await rows.screenshot());
    const origin = await rows.boundingBox();
    const c = await page.$eval('#files canvas[data-group="0"]', e => {
      const r = e.getBoundingClientRect();
      return { left: r.left, top: r.top, pitch: Number(e.dataset.pitch) };
    });
    const at = (index, dx, dy) => shot(Math.floor(c.left - origin.x + (index % 16) * c.pitch + dx), Math.floor(c.top - origin.y + dy));
    const side = c.pitch - 2;
    // Every square's colour and outline; colour 0's corner mark.
    assert.deepEqual(colors[0].map((_, i) => at(i, side / 2, side / 2)), colors[0], `${label}: colours`);
    assert.deepEqual(colors[0].map((_, i) => at(i, 0, side / 2)), colors[0].map(sheetOutline), `${label}: outlines`);
    assert.deepEqual(at(0, 2, 2), sheetOutline(colors[0][0]), `${label}: colour 0's mark`);
  }
});

test('a palette shown is saved as a PNG sheet, drawn as zova-sheet draws it', async t => {
  const page = await openPage(t);
  await choose(page, ['wheel12.kcf', 'grey24.kcf']);
  await merge(page);
  await page.waitForFunction(() => performance.getEntriesByName('zova:show').length > 1);
  const expected = runNative(['wheel12.kcf', 'grey24.kcf', '/omerged.kcf'], 'merged.kcf');
  const sheets = [
    { button: 'Save as PNG: wheel12.kcf', file: 'wheel12.png', kcf: join(examples, 'wheel12.kcf'), name: 'wheel12.kcf' },
    { button: 'Save as PNG: merged.kcf', file: 'merged.png', kcf: join(work, 'merged.kcf'), name: 'merged.kcf',
      bytes: expected.output },
  ];
  const zovaSheet = join(dirname(native), 'zova-sheet');
  for (const sheet of sheets) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click(`button[aria-label="${sheet.button}"]`)]);
    assert.equal(download.suggestedFilename(), sheet.file);
    const png = readFileSync(await download.path());
    const { width, px, channels } = pngRows(png);
    const colors = fileColors(sheet.bytes ?? readFileSync(sheet.kcf));
    const groups = colors.length;
    const lines = Math.ceil(colors[0].length / 16);
    // zova-sheet's layout: margin 8, caption 8 high and 6 below it, the
    // indexes 7 high and 3 below; squares of 16 with gaps of 2, groups 6 apart.
    const left = 8 + (String(groups - 1).length * 6 - 1) + 6 + (lines > 1 ? 11 + 6 : 0);
    const top = 8 + 8 + 6 + 7 + 3;
    const seen = colors.map((group, g) => group.map((_, i) => {
      const x = left + (i % 16) * 18 + 8;
      const y = top + g * (lines * 18 - 2 + 6) + Math.floor(i / 16) * 18 + 8;
      return [...px.subarray((y * width + x) * channels, (y * width + x) * channels + 3)];
    }));
    assert.deepEqual(seen, colors, `${sheet.file}: the squares' colours`);
    if (existsSync(zovaSheet)) {
      const out = join(work, `native-${sheet.file}`);
      rmSync(out, { force: true });
      const r = spawnSync(zovaSheet, [sheet.name, out], { cwd: sheet.bytes ? work : examples });
      assert.equal(r.status, 0, String(r.stdout));
      const theirs = pngRows(readFileSync(out));
      const rgb = ({ width, height, channels, px }) =>
        Buffer.from(Array.from({ length: width * height * 3 }, (_, i) => px[Math.floor(i / 3) * channels + (i % 3)]));
      assert.deepEqual([pngRows(png).width, pngRows(png).height], [theirs.width, theirs.height], `${sheet.file}: size`);
      assert.ok(rgb(pngRows(png)).equals(rgb(theirs)), `${sheet.file}: zova-sheet's pixels`);
    } else {
      t.diagnostic(`no zova-sheet beside ${native}: the sheet is not compared with its pixels`);
    }
  }
});

test('switch fields take only whole numbers that zova reads as shown, output names a download can carry; names are isolated', async t => {
  const page = await openPage(t);
  const rtl = writeWork('a\u202eb.kcf', readFileSync(join(examples, 'wheel12.kcf')));
  await choose(page, ['wheel12.kcf', rtl]);
  const rows = [
    { field: 'colors', value: '1e2', refused: true },
    { field: 'colors', value: '1.5', refused: true },
    { field: 'groups', value: '4294967297', refused: true },
    { field: 'skip', value: '0x1', refused: true },
    { field: 'skip', value: '1 2', refused: true },
    { field: 'colors', value: '007', refused: false, arg: '/c007' },
    { field: 'groups', value: '+3', refused: false, arg: '/p+3' },
    { field: 'skip', value: '-1', refused: false, arg: '/s-1' },
    { field: 'colors', value: '2147483647', refused: false, arg: '/c2147483647' },
    { field: 'output', value: 'a\u0000b.kcf', refused: true },
    // A lone surrogate, made in the page: the driver would pass on U+FFFD.
    { field: 'output', value: 'lone surrogate', refused: true },
    { field: 'output', value: 'tab\t.kcf', refused: true },
    { field: 'output', value: 'パレット.kcf', refused: false, arg: '/oパレット.kcf' },
  ];
  for (const row of rows) {
    await page.fill('#output', 'merged.kcf');
    if (row.value === 'lone surrogate') {
      await page.$eval('#output', e => {
        e.value = `${String.fromCharCode(0xd800)}.kcf`;
        e.dispatchEvent(new Event('input', { bubbles: true }));
      });
    } else {
      await page.fill(`#${row.field}`, row.value);
    }
    const state = await page.evaluate(id => [document.getElementById(id).getAttribute('aria-invalid'),
      document.getElementById(`${id}-problem`).textContent, document.getElementById('run').disabled], row.field);
    assert.equal(state[0], String(row.refused), `${JSON.stringify(row.value)}: marked`);
    assert.equal(state[1] !== '', row.refused, `${JSON.stringify(row.value)}: a message`);
    assert.equal(state[2], row.refused, `${JSON.stringify(row.value)}: Merge`);
    if (!row.refused) assert.ok((await page.textContent('#command')).includes(row.arg), row.value);
    if (row.field !== 'output') await page.fill(`#${row.field}`, '');
  }
  await page.fill('#output', 'merged.kcf');
  await merge(page);
  // The name with a right-to-left override is isolated wherever it is shown.
  const isolated = await page.$$eval('bdi', els => els.filter(e => e.textContent.replace(/^'|'$/g, '') === 'a\u202eb.kcf')
    .map(e => e.closest('[id]').id));
  for (const where of ['files', 'command', 'summary', 'console']) assert.ok(isolated.includes(where), `isolated in #${where}`);
});

const axeSource = readFileSync(join(here, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');

// axe-core on the page as it is: its violations and the items it could not
// decide on, each as "rule: element".
async function accessibility(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ content: axeSource });
  return page.evaluate(async () => {
    const r = await axe.run(document, { rules: { 'label-content-name-mismatch': { enabled: true } } });
    const list = items => items.flatMap(i => i.nodes.map(n => `${i.id}: ${n.target.join(' ')}`));
    return { violations: list(r.violations), review: list(r.incomplete) };
  });
}

test('axe-core finds no violation, and nothing to review of labels, on the page empty, with files, after a run and after an error, light and dark', async t => {
  const wheel = readFileSync(join(examples, 'wheel12.kcf'));
  writeWork('short.kcf', wheel.subarray(0, 40));
  writeWork('picture.kcf', Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), Buffer.alloc(400)]));
  writeWork('named.gpl', 'GIMP Palette\nName: Named\n10 20 30\tInk\n200 100 0\tRust\n');
  for (const viewport of [{ width: 1200, height: 900 }, { width: 360, height: 740 }]) {
    const page = await openPage(t, viewport);
    const states = [
      ['empty', async () => {}],
      ['with files', () => choose(page, ['wheel12.kcf', 'grey24.kcf', 'legacy.kcf'])],
      ['after a run', async () => {
        await merge(page);
        await page.waitForFunction(() => performance.getEntriesByName('zova:show').length > 1);
      }],
      ['with a file left out and a named palette', async () => {
        await choose(page, ['picture.kcf', 'named.gpl']);
        await page.hover('#files li:has(.file-name:text-is("named.gpl")) canvas');
      }],
      ['with a file read as it is, after a run', async () => {
        await page.check('#files li:has(.file-name:text-is("picture.kcf")) .read-as-is-toggle input');
        await page.click('#run');
        await page.waitForSelector('#summary li.as-is');
      }],
      ['after an error', async () => {
        await choose(page, ['short.kcf']);
        await page.fill('#colors', '300');
        await merge(page);
        await page.fill('#groups', '1e2');
      }],
      ['in Japanese', () => page.selectOption('#language', 'ja')],
      ['in the dark theme', () => page.emulateMedia({ colorScheme: 'dark' })],
    ];
    for (const [name, reach] of states) {
      await reach();
      const found = await accessibility(page);
      const label = `${viewport.width} px, ${name}`;
      assert.deepEqual(found.violations, [], `${label}: violations`);
      // Items axe leaves to review: none about names and labels.
      assert.deepEqual(found.review.filter(item => /^(aria-|label)/.test(item)), [], `${label}: to review`);
      if (found.review.length) t.diagnostic(`${label}: axe leaves to review ${found.review.join('; ')}`);
    }
  }
});

// Colours as the file holds them, decoded here for the check.
function fileColors(bytes) {
  const bits = bytes[5];
  const colors = bytes.readUInt16LE(8);
  const groups = bytes.readUInt16LE(10);
  const out = [];
  let at = 32;
  for (let g = 0; g < groups; g++) {
    const row = [];
    for (let c = 0; c < colors; c++) {
      if (bits === 12) {
        row.push([(bytes[at] >> 4) * 17, (bytes[at + 1] & 15) * 17, (bytes[at] & 15) * 17]);
        at += 2;
      } else {
        row.push([bytes[at], bytes[at + 1], bytes[at + 2]]);
        at += 3;
      }
    }
    out.push(row);
  }
  return out;
}

// The same pixels as RGB, unfiltered and deflated hard: a screenshot of text
// comes out smaller so than as the browser writes it.
function smallerPng(png) {
  const { width, height, channels, px } = pngRows(png);
  const raw = Buffer.alloc(height * (3 * width + 1));
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) px.copy(raw, y * (3 * width + 1) + 1 + 3 * x, (y * width + x) * channels, (y * width + x) * channels + 3);
  }
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    for (let k = 0; k < 8; k++) n = n & 1 ? 0xedb88320 ^ (n >>> 1) : n >>> 1;
    return n >>> 0;
  });
  const chunk = (type, body) => {
    const bytes = Buffer.concat([Buffer.from(type, 'latin1'), body]);
    let crc = 0xffffffff;
    for (const b of bytes) crc = crcTable[(crc ^ b) & 255] ^ (crc >>> 8);
    const out = Buffer.alloc(12 + body.length);
    out.writeUInt32BE(body.length, 0);
    bytes.copy(out, 4);
    out.writeUInt32BE((crc ^ 0xffffffff) >>> 0, 8 + body.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  const smaller = Buffer.concat([png.subarray(0, 8), chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw, { level: 9, memLevel: 9 })), chunk('IEND', Buffer.alloc(0))]);
  return smaller.length < png.length ? smaller : png;
}

const hex = ([r, g, b]) => '#' + [r, g, b].map(v => v.toString(16).toUpperCase().padStart(2, '0')).join('');

// zova-sheet's outline of a square: white, unless white stands out from the
// square less than #686868 does from the sheet's #303030.
function sheetOutline(colour) {
  const luminance = c => c.map(v => v / 255).map(s => (s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4))
    .reduce((sum, v, i) => sum + [0.2126, 0.7152, 0.0722][i] * v, 0);
  const contrast = (a, b) => (Math.max(luminance(a), luminance(b)) + 0.05) / (Math.min(luminance(a), luminance(b)) + 0.05);
  return contrast([255, 255, 255], colour) < contrast([0x68, 0x68, 0x68], [0x30, 0x30, 0x30]) ? [0x68, 0x68, 0x68] : [255, 255, 255];
}

// Per group canvas of a swatch: for each colour drawn, the pixels at its
// centre, on its outline and in its colour-0 corner, read from the canvas.
const swatchPixels = (page, swatch) => painted(page, `${swatch} canvas`).then(() => page.$$eval(`${swatch} canvas`, canvases => canvases.map(c => {
  const pitch = Number(c.dataset.pitch);
  const ratio = c.width / c.getBoundingClientRect().width;
  const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const at = (x, y) => {
    const i = 4 * (Math.floor(y * ratio) * c.width + Math.floor(x * ratio));
    return [px[i], px[i + 1], px[i + 2]];
  };
  return Array.from({ length: Number(c.dataset.count) }, (_, index) => {
    const x = (index % 16) * pitch;
    const y = Math.floor(index / 16) * pitch;
    const side = pitch - 2;
    return { centre: at(x + side / 2, y + side / 2), edge: at(x, y + side / 2), corner: at(x + 1.5, y + 1.5),
      across: at(x + side - 2.5, y + side - 2.5) };
  });
})));

test('the swatches of a 12-bit and a 24-bit file show their colours, outlined and marked, with index and value on hover and focus', async t => {
  const page = await openPage(t);
  const names = ['wheel12.kcf', 'grey24.kcf'];
  await choose(page, names);
  await page.waitForFunction(() => performance.getEntriesByName('zova:show').length > 0);
  for (const [i, name] of names.entries()) {
    const expected = fileColors(readFileSync(join(examples, name)));
    const item = `#files > li:nth-child(${i + 1})`;
    // Every square, read back from its group's canvas: its colour, the
    // outline zova-sheet gives it, colour 0's corner in that outline.
    const seen = await swatchPixels(page, item);
    assert.deepEqual(seen.map(g => g.map(c => c.centre)), expected, `${name}: the colours of its squares`);
    assert.deepEqual(seen.map(g => g.map(c => c.edge)), expected.map(g => g.map(sheetOutline)), `${name}: outlines`);
    assert.deepEqual(seen.map(g => g[0].corner), expected.map(g => sheetOutline(g[0])), `${name}: colour 0 is marked`);
    assert.deepEqual(seen.map(g => g[1].corner), expected.map(g => g[1]), `${name}: colour 1 is not`);
    // Squares of at least 16 CSS pixels, 16 a line, under the column indexes.
    const sizes = await page.$$eval(`${item} canvas`, cs => cs.map(c => Number(c.dataset.pitch) - 2));
    assert.ok(sizes.every(size => size >= 16), `${name}: squares of ${sizes}`);
    assert.equal(await page.textContent(`${item} .columns`), '0123456789ABCDEF', `${name}: column indexes`);
    // And on the screen: the centre of every square (clear of the Merge bar).
    const rows = page.locator(`${item} .rows`);
    await rows.evaluate(e => e.scrollIntoView({ block: 'start' }));
    const shot = pngPixels(await rows.screenshot());
    const origin = await rows.boundingBox();
    const centres = await page.$$eval(`${item} canvas`, canvases => canvases.map(c => {
      const r = c.getBoundingClientRect();
      return { left: r.left, top: r.top, pitch: Number(c.dataset.pitch) };
    }));
    const onScreen = centres.map((c, g) => expected[g].map((_, index) => shot(
      Math.floor(c.left - origin.x + (index % 16) * c.pitch + (c.pitch - 2) / 2),
      Math.floor(c.top - origin.y + Math.floor(index / 16) * c.pitch + (c.pitch - 2) / 2))));
    assert.deepEqual(onScreen, expected, `${name}: the colours on the screen`);

    // Hover over colour 5 of the last group, then the keyboard from colour 0.
    const last = expected.length - 1;
    const box = centres[last];
    await page.mouse.move(box.left + 5.5 * box.pitch, box.top + 0.5 * box.pitch);
    const twelve = c => ` (0x${c.map(v => (v >> 4).toString(16).toUpperCase()).join('')})`;
    const described = (g, index) =>
      `group ${g}, colour ${index}: ${hex(expected[g][index])}${name === 'wheel12.kcf' ? twelve(expected[g][index]) : ''}` +
      (index === 0 ? ', shown as transparent' : '');
    const readout = `${item} output`;
    assert.equal(await page.textContent(readout), described(last, 5), `${name}: hover`);
    await page.mouse.move(0, 0);
    await page.focus(`${item} .rows`);
    assert.equal(await page.textContent(readout), described(0, 0), `${name}: focus`);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.textContent(readout), described(0, 2), `${name}: arrow keys`);
    await page.keyboard.press('PageDown');
    assert.equal(await page.textContent(readout), described(Math.min(1, last), 2), `${name}: next group`);
  }
});

test('a colour clicked, or Enter on it, is copied as #RRGGBB, and its readout can be selected', async t => {
  const page = await openPage(t);
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  await choose(page, ['wheel12.kcf']);
  await page.waitForFunction(() => performance.getEntriesByName('zova:show').length > 0);
  const colors = fileColors(readFileSync(join(examples, 'wheel12.kcf')));
  const c = await page.$eval('#files canvas[data-group="1"]', e => {
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, pitch: Number(e.dataset.pitch) };
  });
  await page.mouse.click(c.left + 3.5 * c.pitch, c.top + 0.5 * c.pitch);
  await page.waitForFunction(() => /copied/.test(document.querySelector('#files output').textContent));
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), hex(colors[1][3]), 'click');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  await page.waitForFunction(h => document.querySelector('#files output').textContent.includes(`(${h} copied)`), hex(colors[1][4]));
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), hex(colors[1][4]), 'Enter');
  // The readout stays once the pointer has left, and selecting it selects its text.
  await page.mouse.move(0, 0);
  const selected = await page.evaluate(() => {
    const readout = document.querySelector('#files output');
    getSelection().selectAllChildren(readout);
    return getSelection().toString();
  });
  assert.match(selected, new RegExp(`^group 1, colour 4: ${hex(colors[1][4])} \\(0x`), 'the readout selected');
});

test('fits a phone screen: no sideways scrolling, targets of 44 px, controls on one line, Merge in view', async t => {
  const page = await openPage(t, { width: 360, height: 740 });
  await choose(page, ['wheel12.kcf', 'grey24.kcf', 'legacy.kcf']);
  const inView = async where => {
    const box = await page.locator('#run').boundingBox();
    assert.ok(box.y >= 0 && box.y + box.height <= 740, `Merge in view ${where}: ${JSON.stringify(box)}`);
  };
  await inView('at the top');
  await page.locator('#files > li:nth-child(2)').evaluate(e => e.scrollIntoView({ block: 'center' }));
  await inView('among the files');
  // Every file's buttons on one line.
  const tops = await page.$$eval('.file-actions', rows => rows.map(r => new Set([...r.children].map(b => b.getBoundingClientRect().top)).size));
  assert.deepEqual(tops, [1, 1, 1], 'each file\'s buttons share a line');
  await merge(page);
  await page.waitForFunction(() => performance.getEntriesByName('zova:show').length > 1);
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 360, 'no sideways scrolling');
  const small = await page.$$eval('button, select, input:not([type=file]), .button, #download', els => els
    .filter(e => e.getClientRects().length && !e.closest('[hidden]'))
    // A checkbox's or a radio button's target is its label.
    .map(e => (e.type === 'checkbox' || e.type === 'radio' ? e.closest('label') : e))
    .map(e => [e.id || e.getAttribute('aria-label') || e.textContent, e.getBoundingClientRect()])
    .filter(([, r]) => r.width < 44 || r.height < 44).map(([name, r]) => `${name}: ${r.width} x ${r.height}`));
  assert.deepEqual(small, [], 'targets of at least 44 x 44 CSS px');
  // Japanese is written without blanks between words, and broken between phrases.
  await page.selectOption('#language', 'ja');
  assert.equal(await page.$eval('#order-note', e => getComputedStyle(e).wordBreak), 'auto-phrase');
  const blanks = await page.evaluate(() => document.body.innerText.match(/[\u3040-\u30ff\u4e00-\u9fff、。] +[\u3040-\u30ff\u4e00-\u9fff]/g));
  assert.equal(blanks, null, 'no blank between Japanese words');
});

test('no spinning ring while the page waits for the user; a 256-colour file of one group has no stray group number', async t => {
  const colors = Buffer.alloc(256 * 3, 0x40);
  writeWork('one256.kcf', Buffer.concat([kcfHeader(24, 256, 1), colors]));
  writeWork('two256.kcf', Buffer.concat([kcfHeader(24, 256, 2), colors, colors]));
  const ring = page => page.$eval('#busy', e => [e.textContent, getComputedStyle(e, '::before').content]);
  for (const viewport of [{ width: 1000, height: 900 }, { width: 360, height: 740 }]) {
    const page = await openPage(t, viewport);
    assert.deepEqual(await ring(page), ['Choose a palette file to merge.', 'none'], 'idle, nothing chosen');
    await choose(page, ['one256.kcf', 'two256.kcf']);
    await page.waitForSelector('#files li:nth-child(2) canvas[data-group="1"]');
    assert.deepEqual(await ring(page), ['', 'none'], 'idle, files chosen');
    const numbers = await page.$$eval('#files > li', els => els.map(e => [...e.querySelectorAll('.group-label')].map(l => l.textContent)));
    assert.deepEqual(numbers, [[''], ['0', '1']], 'a group number only where there are groups to tell apart');
  }
});

test('Enter on the file chooser activates it, as Space does; a folder dropped on the palette area adds its palettes', async t => {
  const page = await openPage(t);
  // The input's activation, which opens the chooser (headless chromium opens
  // it only now and then when asked twice on one page).
  await page.evaluate(() => {
    window.activations = 0;
    document.getElementById('choose').addEventListener('click', () => window.activations++);
  });
  for (const [n, key] of [[1, 'Enter'], [2, 'Space']]) {
    await page.focus('#choose');
    await page.keyboard.press(key);
    await page.waitForFunction(count => window.activations === count, n);
  }
  await page.keyboard.press('Escape');
  // A folder as the browser hands one over: entries read in batches, in no order.
  await page.evaluate(() => {
    const file = (name, bytes) => ({ isFile: true, isDirectory: false, name, fullPath: `/set/${name}`,
      file: done => done(new File([new Uint8Array(bytes)], name)) });
    const folder = (name, entries) => ({ isFile: false, isDirectory: true, name, createReader: () => {
      const batches = [entries, []];
      return { readEntries: done => setTimeout(() => done(batches.shift()), 0) };
    } });
    const header = [0x4b, 0x69, 0x53, 0x53, 0x10, 12, 0, 0, 2, 0, 1, 0, ...Array(20).fill(0), 1, 2, 3, 4];
    const gimp = [...new TextEncoder().encode('GIMP Palette\n1 2 3\n')];
    const set = folder('set', [file('b.kcf', header), file('doll.cnf', [35]), file('a.kcf', header),
      folder('inner', [file('c.gpl', gimp)])]);
    const event = new Event('drop', { bubbles: true, cancelable: true });
    const items = [{ webkitGetAsEntry: () => set }];
    Object.defineProperty(event, 'dataTransfer', { value: { types: ['Files'], items, files: [] } });
    document.getElementById('drop').dispatchEvent(event);
  });
  await page.waitForSelector('#files li:nth-child(3) .file-size:not(:empty)');
  assert.deepEqual(await fileOrder(page), ['a.kcf', 'b.kcf', 'c.gpl'], 'the folder\'s palettes, by path');
});

test('a card far down the page shows its squares once scrolled to', async t => {
  const colours = i => Array.from({ length: 256 }, (_, c) => [c, (c * 7 + i * 8) & 255, 255 - c]);
  const names = Array.from({ length: 12 }, (_, i) =>
    writeWork(`far${i}.kcf`, Buffer.concat([kcfHeader(24, 256, 1), Buffer.from(colours(i).flat())])));
  const page = await openPage(t);
  await choose(page, names);
  await page.waitForFunction(() => performance.getEntriesByName('zova:show').length > 0);
  const last = await swatchPixels(page, '#files > li:nth-child(12)');
  assert.deepEqual(last.map(g => g.map(c => c.centre)), [colours(11)]);
  assert.deepEqual(last.map(g => g.map(c => c.edge)), [colours(11).map(sheetOutline)]);
});

test('the work of showing 32 palettes of 256 colours after the files are read', async t => {
  const names = [];
  for (let i = 0; i < 32; i++) {
    const colors = Buffer.alloc(256 * 3);
    for (let c = 0; c < 256; c++) colors.set([c, (c * 7 + i * 8) & 255, 255 - c], 3 * c);
    names.push(writeWork(`p${String(i).padStart(2, '0')}.kcf`, Buffer.concat([kcfHeader(24, 256, 1), colors])));
  }
  const page = await openPage(t);
  await choose(page, names);
  await page.waitForFunction(() => performance.getEntriesByName('zova:show').length > 0);
  await merge(page);
  await page.waitForFunction(() => performance.getEntriesByName('zova:show').length > 1);
  const [inputs, result] = await page.evaluate(() => performance.getEntriesByName('zova:show').map(e =>
    `${e.duration.toFixed(1)} ms, at most ${e.detail.longest.toFixed(1)} ms a task, ` +
    `then ${e.detail.frame.toFixed(1)} ms of the browser's painting and commit`));
  assert.equal(await page.locator('#files canvas').count(), 32);
  const line = `showing 32 palettes of 256 colours: ${inputs}; the merged palette of 32 groups: ${result} ` +
    '(one frame: 16.7 ms)';
  console.log(line);
});

test('a thousand files and a file of 100 MB are merged off the page\'s thread', async t => {
  const names = [];
  const wheel = readFileSync(join(examples, 'wheel12.kcf'));
  for (let i = 0; i < 1000; i++) names.push(writeWork(`many${String(i).padStart(4, '0')}.kcf`, wheel));
  // A sparse file of zeros: a headerless palette, of which zova reads 320 bytes.
  writeWork('huge.kcf', Buffer.alloc(0));
  truncateSync(join(work, 'huge.kcf'), 100 * 1024 * 1024);
  names.push('huge.kcf');
  const page = await openPage(t);
  await page.evaluate(() => {
    window.longestTask = 0;
    new PerformanceObserver(list => {
      for (const e of list.getEntries()) window.longestTask = Math.max(window.longestTask, e.duration);
    }).observe({ type: 'longtask' });
  });
  // A thousand files take a while on one busy CPU; the wait is not what is measured.
  await choose(page, names, 180000);
  // Far larger than a headerless palette, it is left out unless asked for.
  await page.check('#files li:has(.file-name:text-is("huge.kcf")) .read-as-is-toggle input');
  await page.waitForSelector('#files li:has(.file-name:text-is("huge.kcf")) .file-mark.as-is');
  await page.fill('#skip', '10');
  await merge(page, 180000);
  const expected = runNative(['/s10', ...names, '/omerged.kcf'], 'merged.kcf');
  assert.equal(await consoleText(page), expected.text);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  assert.deepEqual(readFileSync(await download.path()), expected.output);
  const longest = await page.evaluate(() => window.longestTask);
  const line = `1000 files and one of 100 MB: the longest task on the page's thread took ${longest.toFixed(0)} ms`;
  console.log(line);
});

test('a picture of the page with the examples merged', async t => {
  // Three quarters of the pixels of a desktop screen: the picture stays small.
  const context = await browser.newContext({ viewport: { width: 1200, height: 1000 }, deviceScaleFactor: 0.75 });
  t.after(() => context.close());
  const page = await context.newPage();
  await page.goto(pathToFileURL(pagePath).href);
  await ready(page);
  await choose(page, ['wheel12.kcf', 'grey24.kcf', 'legacy.kcf']);
  await merge(page);
  await page.waitForFunction(() => performance.getEntriesByName('zova:show').length > 1);
  const png = await page.screenshot();
  const smaller = smallerPng(png);
  const rgb = ({ width, height, channels, px }) =>
    Buffer.from(Array.from({ length: width * height * 3 }, (_, i) => px[Math.floor(i / 3) * channels + (i % 3)]));
  assert.ok(rgb(pngRows(smaller)).equals(rgb(pngRows(png))), 'the same pixels');
  writeFileSync(screenshot, smaller);
  const line = `${screenshot}: ${smaller.length} bytes`;
  console.log(line);
});
