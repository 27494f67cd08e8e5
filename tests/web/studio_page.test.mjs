// The doll in the studio on zova's page in chromium: a palette file of the
// loaded doll opened in the editor and tried on in its place, the set in
// view beside the editor, what a change would touch, the edits' doll after
// a reload, and "Save the doll" as .zip and .lzh: unpacked by unzip, lha
// (where installed) and the page's own readers, the variant drawn by
// zova-doll exactly as the page showed it, every other file as it came.
//
// ZOVA_WEB_DIR  the web build, with zova.html and zova.js
// ZOVA_NATIVE   the native zova binary; zova-doll stands beside it
// ZOVA_CHROMIUM the browser (default: chromium on PATH)

import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launchChromium, openPage as openPageOf } from './browser.mjs';

import { lzh, pictureDoll, studioDoll } from './doll_fixture.mjs';
import { pngRows } from './png.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const webDir = process.env.ZOVA_WEB_DIR || '.';
const pagePath = join(webDir, 'zova.html');
const pageHasLzh = readFileSync(pagePath, 'utf8').includes('id="zova-lzh"');
const native = process.env.ZOVA_NATIVE;
const drawer = native && join(dirname(native), 'zova-doll');
const hasLha = spawnSync('lha', ['--version']).error === undefined;
const { readZip } = await import(join(here, '..', '..', 'web', 'page', 'zip.js'));
const { loadLzh } = await import(join(here, '..', '..', 'web', 'page', 'lzh.js'));
const axeSource = readFileSync(join(here, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');

// The doll's files by name as the page reads them: an LZH reader gives an
// MS-DOS archive's capital names in small letters.
const doll = new Map([...studioDoll()].map(([n, b]) => [pageHasLzh && n === n.toUpperCase() ? n.toLowerCase() : n, b]));
const cnfName = pageHasLzh ? 'studio.cnf' : 'STUDIO.CNF';
let browser;
let work;

before(async () => {
  browser = await launchChromium();
  work = mkdtempSync(join(tmpdir(), 'zova-studio-'));
  for (const [name, bytes] of studioDoll()) writeFileSync(join(work, name), bytes);
  writeFileSync(join(work, 'studio.lzh'), lzh([...studioDoll()], false));
});

after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

const openPage = (t, options = {}) => openPageOf(browser, t, pagePath, { viewport: { width: 1280, height: 800 }, acceptDownloads: true, ...options });

// The doll given as its .lzh where the page reads one, else as its files;
// waits for its sets drawn.
async function giveDoll(page) {
  const files = pageHasLzh ? [join(work, 'studio.lzh')] : [...studioDoll().keys()].map((n) => join(work, n));
  await page.setInputFiles('#doll-choose', files);
  await page.waitForSelector('#doll-sets canvas');
  await page.waitForSelector('body[aria-busy=false]');
}

// The panel's canvas as RGB bytes, and its label.
const inView = (page) => page.$eval('#editor-view canvas', (c) => {
  const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  return { label: c.getAttribute('aria-label'), rgb: Array.from(rgba).filter((_, i) => i % 4 !== 3) };
});

// Chooses `value` of the select `selector` by the arrow keys alone, an
// option at a time, each step's drawing waited for (a select is disabled
// while the doll is drawn again).
async function keySelect(page, selector, value) {
  const select = page.locator(selector);
  const values = await select.evaluate((e) => [...e.options].map((o) => o.value));
  const want = values.indexOf(value);
  assert.ok(want >= 0, `${selector} offers ${value}`);
  for (let at = values.indexOf(await select.inputValue()); at !== want;) {
    await select.focus();
    at += at < want ? 1 : -1;
    await page.keyboard.press(at > values.indexOf(await select.inputValue()) ? 'ArrowDown' : 'ArrowUp');
    await page.waitForFunction(([selector, next]) => {
      const e = document.querySelector(selector);
      return e.value === next && !e.disabled && document.body.getAttribute('aria-busy') === 'false';
    }, [selector, values[at]]);
  }
}

// Opens dress.kcf from the doll's list by the keyboard and waits for the set in view.
async function openDress(page) {
  await page.locator('#doll-edit-files button', { hasText: 'dress.kcf' }).focus();
  await page.keyboard.press('Enter');
  await page.waitForSelector('#editor-view:not([hidden]) canvas');
  await page.waitForFunction(() => document.querySelector('#editor-doll').value === 'dress.kcf');
}

// Picks pixel (x, y) of the set in view by the keyboard cursor, from 0,0;
// → how far the page scrolled on the pick itself.
async function pickInView(page, x, y) {
  const canvas = page.locator('#editor-view canvas');
  await canvas.focus();
  for (let i = 0; i < x; ++i) await page.keyboard.press('ArrowRight');
  for (let i = 0; i < y; ++i) await page.keyboard.press('ArrowDown');
  const before = await page.textContent('#editor-chosen');
  const scrolled = await page.evaluate(() => window.scrollY);
  await page.keyboard.press('Enter');
  await page.waitForFunction((b) => document.querySelector('#editor-chosen').textContent !== b, before);
  return (await page.evaluate(() => window.scrollY)) - scrolled;
}

// Recolours the chosen colours: the hue slider up, then Recolour; waits for
// the set in view to show that edit, no preview left.
async function recolour(page) {
  const edits = Number(await page.getAttribute('#editor-view', 'data-edits'));
  await page.locator('#editor-hue').focus();
  for (let i = 0; i < 12; ++i) await page.keyboard.press('ArrowRight');
  await page.locator('#editor-recolour').focus();
  await page.keyboard.press('Enter');
  await page.waitForFunction((edits) => {
    const view = document.getElementById('editor-view');
    return view.dataset.edits === String(edits + 1) && view.dataset.preview === 'no';
  }, edits);
}

// Saves the doll by the button `id` and returns the download's path and name.
async function saveBy(page, id, dir) {
  const download = page.waitForEvent('download');
  await page.locator(id).focus();
  await page.keyboard.press('Enter');
  const d = await download;
  const path = join(dir, d.suggestedFilename());
  await d.saveAs(path);
  return { path, name: d.suggestedFilename() };
}

// zova-doll's drawing of a set as RGB bytes.
function drawn(args, dir) {
  const out = join(dir, `set-${Math.random().toString(36).slice(2)}.png`);
  execFileSync(drawer, [...args, out]);
  const { width, height, channels, px } = pngRows(readFileSync(out));
  const rgb = [];
  for (let i = 0; i < width * height; ++i) rgb.push(...px.subarray(i * channels, i * channels + 3));
  return rgb;
}

const unpackedFiles = (dir) => new Map(readdirSync(dir).map((n) => [n, readFileSync(join(dir, n))]));

test('a palette of the doll, opened from the doll, recoloured and saved as .zip and .lzh, in its place or renamed', async (t) => {
  assert.ok(drawer && existsSync(drawer), 'ZOVA_NATIVE names zova, with zova-doll beside it');
  for (const rename of ['', 'blue.kcf']) {
    await t.test(rename || 'in its place', async (t) => {
      const page = await openPage(t);
      const dir = mkdtempSync(join(work, 'out-'));
      await giveDoll(page);
      // Set 1, in group 1: the editor opens in that group.
      await keySelect(page, '#doll-view', 'one');
      await keySelect(page, '#doll-set', '1');
      await page.waitForFunction(() => document.querySelector('#doll-sets canvas')?.getAttribute('aria-label').startsWith('Set 1'));
      await openDress(page);
      assert.equal(await page.inputValue('#editor-group'), '1', 'the group the set shows');
      // A new group, a copy of group 1, shown by set 1 on the page and in the copy of the configuration.
      await page.locator('#editor-add').press('Enter');
      await page.waitForFunction(() => document.querySelector('#editor-group').value === '2');
      await keySelect(page, '#doll-group', '2');
      assert.equal(await page.inputValue('#editor-group'), '2', 'the editor in the group the set shows');
      await page.waitForFunction(() => document.querySelector('#editor-view canvas')?.getAttribute('aria-label')
        === 'Set 1, group 2, with dress.kcf as edited');
      await keySelect(page, '#doll-copy-sets select[data-set="1"]', '2');
      await keySelect(page, '#doll-copy-sets select[data-set="0"]', '1');
      // The dress's middle pixel, 2,1: colour 3 of dress.kcf.
      assert.equal(await pickInView(page, 2, 1), 0, 'a pick never scrolls the page');
      assert.equal(await page.textContent('#editor-view-note'), '', 'the editor stays in its group');
      assert.equal(await page.textContent('#editor-view-touch'),
        'A change of the chosen colours touches 2 pixels of the sets shown: dress.cel 2.');
      await recolour(page);
      const shown = await inView(page);
      if (rename) {
        await page.locator('#doll-save-name').focus();
        await page.keyboard.press('Control+A');
        await page.keyboard.type(rename);
      }
      const original = Buffer.from(doll.get(cnfName)).toString('latin1');
      const cnf = (rename ? original.replace('%dress.kcf ;', `%${rename} ;`) : original)
        .replace('$1 1,0', '$2 1,0').replace('$0 1,0', '$1 1,0');
      const archives = [await saveBy(page, '#doll-save-zip', dir), ...(pageHasLzh ? [await saveBy(page, '#doll-save-lzh', dir)] : [])];
      assert.deepEqual(archives.map((a) => a.name), ['studio.zip', 'studio.lzh'].slice(0, archives.length));
      const unpacked = [];
      const zipDir = join(dir, 'unzip');
      execFileSync('unzip', ['-q', archives[0].path, '-d', zipDir]);
      unpacked.push(['unzip', unpackedFiles(zipDir)]);
      unpacked.push(['readZip', new Map((await readZip(new Blob([readFileSync(archives[0].path)])))
        .map((f) => [f.name, Buffer.from(f.bytes)]))]);
      if (pageHasLzh) {
        const module = await loadLzh(readFileSync(join(webDir, 'lzh.wasm')));
        const r = module.unpack(new Uint8Array(readFileSync(archives[1].path)));
        assert.equal(r.error, '', 'the page reads its .lzh back');
        unpacked.push(['lzh.js', new Map(r.files.map((f) => [f.name, Buffer.from(f.bytes)]))]);
        if (hasLha) {
          const lhaDir = join(dir, 'lha');
          mkdirSync(lhaDir);
          execFileSync('lha', ['-xqw=' + lhaDir, archives[1].path]);
          unpacked.push(['lha', unpackedFiles(lhaDir)]);
        }
      }
      const names = [...doll.keys()];
      if (rename) names.splice(names.indexOf('dress.kcf') + 1, 0, rename);
      for (const [by, files] of unpacked) {
        assert.deepEqual([...files.keys()].sort(), [...names].sort(), `${by}: the doll's files`);
        for (const [name, bytes] of doll) {
          if (name === cnfName) assert.equal(files.get(name).toString('latin1'), cnf, `${by}: the configuration`);
          else if (name !== 'dress.kcf' || rename) assert.ok(files.get(name).equals(Buffer.from(bytes)), `${by}: ${name} as it came`);
        }
        assert.ok(!files.get(rename || 'dress.kcf').equals(Buffer.from(doll.get('dress.kcf'))), `${by}: the palette edited`);
      }
      // zova-doll draws set 1 of the unpacked doll, and of the .lzh itself, as the page showed it.
      assert.deepEqual(drawn(['--set', '1', join(zipDir, cnfName)], dir), shown.rgb, 'zova-doll, the unzipped doll, set 1 in group 2');
      if (pageHasLzh) assert.deepEqual(drawn(['--set', '1', archives[1].path], dir), shown.rgb, 'zova-doll, the .lzh');
      // The page reads its own archive back as the doll: set 1 as it showed it.
      const old = await page.$('#doll-sets > *');
      await page.setInputFiles('#doll-choose', archives[0].path);
      await page.waitForFunction((old) => {
        const now = document.querySelector('#doll-sets > *');
        return now && now !== old && document.body.getAttribute('aria-busy') === 'false';
      }, old);
      const back = await page.$eval('#doll-sets canvas', (c) => Array.from(c.getContext('2d')
        .getImageData(0, 0, c.width, c.height).data).filter((_, i) => i % 4 !== 3));
      assert.deepEqual(back, shown.rgb, 'the page, its own .zip read back');
    });
  }
});

// The doll's pictures, label → RGB bytes.
const shownSets = (page) => page.$$eval('#doll-sets canvas', (cs) => Object.fromEntries(cs.map((c) => [c.getAttribute('aria-label'),
  Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data).filter((_, i) => i % 4 !== 3)])));

test('a cel\'s colours chosen from the doll are exactly those it reads, and a recolour changes its pixels alone', async (t) => {
  // dress.cel reads colours 1, 3 and 5 of dress.kcf; hair.cel 2 and 4, between them. Where the module
  // draws dress.cel on top in each set, those pixels alone change in the sets drawn in group 0.
  const { loadZova } = await import(pathToFileURL(join(webDir, 'zova.js')).href);
  const zova = await loadZova(readFileSync(join(webDir, 'zova.wasm')));
  const dressPixels = (set) => {
    const d = zova.drawSet(doll, cnfName, set);
    const top = 1 + d.cels.findIndex((c) => c.name === 'dress.cel');
    return d.group === 0 ? [...d.cel.keys()].filter((p) => d.cel[p] === top) : [];
  };
  for (const [by, choose] of [
    ['the row of the colours one cel uses', async (page) => {
      await page.selectOption('#editor-cel', { label: 'dress.cel' });
      await page.locator('#editor-cel-run').press('Enter');
      await page.waitForSelector('#editor-cel-note:not(:empty)');
      assert.equal(await page.textContent('#editor-cel-note'), 'dress.cel uses colours 1, 3, 5.');
    }],
    ['the offer after a pick', async (page) => {
      await pickInView(page, 1, 1);
      const before = await page.textContent('#editor-chosen');
      await page.locator('#editor-view-cel').press('Enter');
      await page.waitForFunction((b) => document.querySelector('#editor-chosen').textContent !== b, before);
    }],
  ]) {
    await t.test(by, async (t) => {
      const page = await openPage(t);
      await giveDoll(page);
      await openDress(page);
      await choose(page);
      assert.equal(await page.textContent('#editor-chosen'), 'Group 0, colours 1, 3, 5 (3 colours)');
      const before = await shownSets(page);
      await recolour(page);
      await page.waitForFunction((b) => [...document.querySelectorAll('#doll-sets canvas')].some((c) =>
        JSON.stringify(Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data)
          .filter((_, i) => i % 4 !== 3)) !== b[c.getAttribute('aria-label')]), Object.fromEntries(Object.entries(before)
        .map(([k, v]) => [k, JSON.stringify(v)])));
      const after = await shownSets(page);
      assert.equal(Object.keys(before).length, 20, 'ten sets, each as it was and as edited');
      for (const [label, rgb] of Object.entries(before)) {
        const changed = [...Array(rgb.length / 3).keys()].filter((p) => [0, 1, 2].some((k) => after[label][3 * p + k] !== rgb[3 * p + k]));
        const set = Number(label.match(/^Set (\d)/)[1]);
        assert.deepEqual(changed, label.endsWith('with dress.kcf replaced') ? dressPixels(set) : [], label);
      }
      assert.deepEqual(dressPixels(0), [7, 8, 9, 13, 14, 15], 'set 0: dress.cel whole at 1,1');
    });
  }
});

test('after a reload the page names the doll of the edits, and the try-on choice comes back with it', async (t) => {
  const page = await openPage(t);
  await giveDoll(page);
  await openDress(page);
  await page.reload();
  await page.waitForSelector('body[data-ready=true][aria-busy=false]');
  const doll = pageHasLzh ? 'studio.lzh' : 'STUDIO.CNF';
  await page.waitForFunction(() => document.querySelector('#editor-doll-note').textContent.includes('belong'));
  assert.equal(await page.textContent('#editor-doll-note'),
    `These edits belong to dress.kcf of the doll ${doll}: choose that doll again below to try them on.`);
  await giveDoll(page);
  await page.waitForSelector('#editor-view:not([hidden]) canvas');
  assert.equal(await page.inputValue('#editor-doll'), 'dress.kcf');
  // A pick on set 1's original picture, in group 1: the editor follows, and says so.
  assert.equal(await page.inputValue('#editor-group'), '0');
  const original = page.locator('#doll-sets canvas[aria-label="Set 1, group 1, original"]');
  await original.focus();
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('#editor-view-note').textContent !== '');
  assert.equal(await page.textContent('#editor-view-note'), 'The editor now shows group 1, the group this pixel is drawn in.');
  assert.equal(await page.inputValue('#editor-group'), '1');
});

test('on a phone, in the dark, in Japanese: the set stays in view above the controls, and axe-core finds no violation', async (t) => {
  for (const [viewport, colorScheme, language] of [[{ width: 390, height: 844 }, 'dark', 'ja'],
    [{ width: 1280, height: 800 }, 'light', 'en']]) {
    await t.test(`${viewport.width} px, ${colorScheme}, ${language}`, async (t) => {
      const page = await openPage(t, { viewport, colorScheme, isMobile: viewport.width < 600, hasTouch: viewport.width < 600 });
      await page.selectOption('#language', language);
      await giveDoll(page);
      await openDress(page);
      await pickInView(page, 1, 1);
      await page.waitForSelector('#editor-view-offer:not([hidden])');
      // The controls scrolled to: the set still on the screen.
      await page.locator('#editor-recolour').scrollIntoViewIfNeeded();
      const box = await page.locator('#editor-view canvas').boundingBox();
      assert.ok(box.y >= 0 && box.y + box.height <= viewport.height, `the set in view: ${JSON.stringify(box)}`);
      await page.addScriptTag({ content: axeSource });
      const violations = await page.evaluate(async () => {
        const r = await axe.run([document.getElementById('editor-view'), document.getElementById('doll')]);
        return r.violations.flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')}`));
      });
      assert.deepEqual(violations, []);
    });
  }
});

test('a picture of the studio with a doll: its own palette in the editor, a garment being recoloured', async (t) => {
  const out = process.env.ZOVA_STUDIO_SCREENSHOT || join(webDir, 'studio.png');
  const dir = mkdtempSync(join(work, 'picture-'));
  for (const [name, bytes] of pictureDoll()) writeFileSync(join(dir, name), bytes);
  const page = await openPage(t, { viewport: { width: 1200, height: 760 }, deviceScaleFactor: 0.75 });
  await page.setInputFiles('#doll-choose', [...pictureDoll().keys()].map((n) => join(dir, n)));
  await page.waitForSelector('#doll-sets canvas');
  await page.selectOption('#doll-view', 'one');
  await page.selectOption('#doll-set', '1');
  await page.waitForFunction(() => document.querySelector('#doll-sets canvas')?.getAttribute('aria-label').startsWith('Set 1'));
  await openDress(page);
  // A pixel of the dress, its cel's colours, the hue moved.
  await pickInView(page, 48, 70);
  await page.locator('#editor-view-cel').press('Enter');
  const before = JSON.stringify((await inView(page)).rgb);
  await page.locator('#editor-hue').fill('-100');
  await page.waitForFunction((b) => {
    const c = document.querySelector('#editor-view canvas');
    return JSON.stringify(Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data)
      .filter((_, i) => i % 4 !== 3)) !== b;
  }, before);
  await page.locator('#editor').evaluate((e) => window.scrollTo(0, e.getBoundingClientRect().top + window.scrollY));
  await page.mouse.move(0, 0);
  writeFileSync(out, await page.screenshot());
  console.log(`${out}: ${statSync(out).size} bytes`);
});
