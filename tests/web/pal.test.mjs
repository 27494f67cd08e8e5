// The module's palette exchange against the native zova-pal: the same file
// gives the same KiSS palette bytes, the same exported bytes and the same
// report. ZOVA_WEB_DIR is the web build's directory; zova-pal stands beside
// ZOVA_NATIVE.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { ase, aseBlock, aseColor, aseName, png, pngChunk as chunk, pngStrip as strip } from './palette_images.mjs';

const webDir = process.env.ZOVA_WEB_DIR;
const native = process.env.ZOVA_NATIVE && path.join(path.dirname(process.env.ZOVA_NATIVE), 'zova-pal');
const skip = !(native && fs.existsSync(native)) && 'no native zova-pal beside ZOVA_NATIVE';
const { loadZova, PaletteFormats, PaletteExtensions, kcfName } = await import(path.join(webDir, 'zova.js'));
const wasm = fs.readFileSync(path.join(webDir, 'zova.wasm'));
const zova = await loadZova(wasm);

const bytes = (...list) => new Uint8Array(list.flat());
const text = (s) => new TextEncoder().encode(s);
const be16 = (n) => [n >> 8, n & 255];

// A KiSS palette file whose records follow from their position.
function kcf(bits, colors, groups, start) {
  const size = colors * groups * (bits === 12 ? 2 : 3);
  const file = new Uint8Array(32 + size);
  file.set([0x4b, 0x69, 0x53, 0x53, 0x10, bits, 0, 0, colors & 255, colors >> 8, groups]);
  for (let i = 0; i < size; ++i) file[32 + i] = (i * 7 + start * 31 + 1) & 0xff;
  return file;
}

const act = new Uint8Array(772);
act.set([255, 0, 0, 0, 128, 255, 1, 2, 3]);
act.set([0, 3, 0xff, 0xff], 768);
const acoRgb = (r, g, b) => [0, 0, ...be16(r * 257), ...be16(g * 257), ...be16(b * 257), 0, 0];

const imports = {
  'skin.gpl': ['gimp', text('GIMP Palette\nName: Skin\n# shades\n255 0 0\tRed\n0 128 255\tSky\n')],
  'hair.pal': ['jasc', text('JASC-PAL\r\n0100\r\n2\r\n10 20 30\r\n40 50 60 255\r\n')],
  'win.pal': ['riff', bytes([...text('RIFF')], [20, 0, 0, 0], [...text('PAL data')],
    [8, 0, 0, 0, 0, 3, 1, 0], [7, 8, 9, 0])],
  'table.act': ['act', act],
  'swatch.aco': ['aco', bytes([0, 1, 0, 2], acoRgb(255, 0, 0), acoRgb(0, 128, 255))],
  'paint.txt': ['paintnet', text('; a comment\r\nFFFF0000\r\n80112233\r\n')],
  'list.hex': ['hex', text('ff0000\n#00ff80\n')],
  'strip.png': ['png', strip([[255, 0, 0], [0, 128, 255], [1, 2, 3]], 8)],
  'index.png': ['png', png(2, 1, 8, 3, [chunk('PLTE', [9, 8, 7, 6, 5, 4]), chunk('tRNS', [0])], [0, 0, 1])],
  'table.gif': ['gif', bytes([...text('GIF89a'), 1, 0, 1, 0, 0x80, 0, 0, 1, 2, 3, 4, 5, 6, 0x3b])],
  'swatch.ase': ['ase', ase(4, aseBlock(0xc001, aseName('Skin')), aseColor('Red', 'RGB ', [1, 0, 0]),
    aseColor('Ink', 'CMYK', [0, 0, 0, 0.5]), aseBlock(0xc002, []))],
  'body.kcf': ['kcf', kcf(24, 3, 2, 1)],
};
const refused = {
  'bad.pal': text('JASC-PAL\r\n0100\r\n3\r\n1 2 3\r\n'),
  'other.pal': text('1 2 3\n'),
  'big.gpl': text('GIMP Palette\n300 0 0\n'),
  'picture.png': text('PNG'),
  'bomb.png': png(1 << 30, 1 << 30, 8, 2, [], [0]),
  'bare.gif': bytes([...text('GIF89a'), 1, 0, 1, 0, 0, 0, 0, 0x3b]),
  'lab.ase': ase(1, aseColor('L', 'LAB ', [50, 0, 0])),
};

// Runs the native zova-pal in a directory holding `files`; its stdout and
// the file `out` it wrote.
function runNative(args, files, out) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zova-pal-web-'));
  try {
    for (const [name, data] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), data);
    const file = path.join(dir, out);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    const r = spawnSync(native, args, { cwd: dir });
    return {
      stdout: r.stdout.toString(), status: r.status,
      bytes: fs.existsSync(file) ? new Uint8Array(fs.readFileSync(file)) : null,
    };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

test('the module with the palette exchange, the doll and its player stays within 96 KiB', () => {
  assert.ok(wasm.length <= 96 * 1024, `zova.wasm is ${wasm.length} bytes`);
});

test('the page, its modules inside, stays within 256 KiB', () => {
  const page = fs.statSync(path.join(webDir, 'zova.html')).size;
  assert.ok(page <= 256 * 1024, `zova.html is ${page} bytes`);
});

for (const [name, [format, data]] of Object.entries(imports)) {
  for (const bits of [24, 12]) {
    test(`import of ${name} at ${bits} bits as zova-pal writes it`, { skip }, () => {
      const got = zova.importPalette(name, data, bits);
      assert.equal(got.error, null);
      assert.equal(got.format, format);
      if (format === 'kcf') {
        assert.equal(got.kcf, data);
        return;
      }
      const args = bits === 12 ? ['-b12', name, kcfName(name)] : [name, kcfName(name)];
      const want = runNative(args, { [name]: data }, kcfName(name));
      assert.equal(want.status, 0, want.stdout);
      assert.deepEqual(got.kcf, want.bytes);
    });
  }
}

for (const [name, data] of Object.entries(refused)) {
  test(`import of ${name} is refused with zova-pal's report`, { skip }, () => {
    const got = zova.importPalette(name, data);
    assert.equal(got.format, null);
    assert.equal(got.kcf, null);
    const want = runNative([name, 'out.kcf'], { [name]: data }, 'out.kcf');
    assert.equal(want.status, 1);
    assert.equal(got.error, want.stdout.trim());
  });
}

const body = imports['body.kcf'][1];
for (const format of PaletteFormats.filter((f) => f && f !== 'kcf')) {
  for (const group of [0, 1]) {
    test(`export of group ${group} as ${format}, as zova-pal writes it`, { skip }, () => {
      const name = `body${group}${PaletteExtensions[format]}`;
      const got = zova.exportPalette(body, format, group, name);
      assert.equal(got.error, null);
      const want = runNative([`-g${group}`, `-f${format}`, 'in.kcf', name], { 'in.kcf': body }, name);
      assert.equal(want.status, 0, want.stdout);
      assert.deepEqual(got.bytes, want.bytes);
      // What is exported imports back to the group's colours (a GIF's table
      // padded to a power of two).
      const back = zova.importPalette(name, got.bytes);
      const colors = zova.readPalette(body).groups[group];
      assert.deepEqual(zova.readPalette(back.kcf).groups[0].slice(0, colors.length), colors);
    });
  }
}

test('export of a group the file has not, or of no KiSS palette, is refused', () => {
  assert.deepEqual(zova.exportPalette(body, 'gimp', 2, 'x.gpl'),
    { bytes: null, error: 'palette.kcf: has no such group.' });
  assert.deepEqual(zova.exportPalette(text('KiSS'), 'hex', 0, 'x.hex'),
    { bytes: null, error: 'palette.kcf: not a KiSS palette file zova reads.' });
  assert.deepEqual(zova.convertPalette('body.kcf', body, 'gimp', 'x.gpl'),
    { bytes: null, error: 'body.kcf: is a KiSS palette file.' });
  assert.deepEqual(zova.convertPalette('skin.gpl', imports['skin.gpl'][1], 'kcf', 'x.kcf'),
    { bytes: null, error: 'x.kcf: not a format to convert to.' });
});

// A KiSS palette file as kcf: the whole file, as zova-pal writes it at the
// file's own depth.
for (const [label, data, bits] of [['24 bits', body, 24], ['12 bits', kcf(12, 16, 3, 2), 12],
  ['trailing bytes', bytes([...kcf(12, 4, 1, 3)], [9, 9, 9]), 12]]) {
  test(`export of a KiSS palette file of ${label} as kcf, as zova-pal writes it`, { skip }, () => {
    const got = zova.exportPalette(data, 'kcf', 0, 'x.kcf');
    assert.equal(got.error, null);
    const want = runNative([`-b${bits}`, 'in.kcf', 'x.kcf'], { 'in.kcf': data }, 'x.kcf');
    assert.equal(want.status, 0, want.stdout);
    assert.deepEqual(got.bytes, want.bytes);
  });
}

// Editors' palettes converted from the file as chosen: names and title kept
// as zova-pal keeps them, an untitled one titled after the output.
const named = {
  'tango.gpl': text('GIMP Palette\nName: Tango\nColumns: 3\n252 233 79\tButter 1\n237 212 0\tButter 2\n1 2 3\n'),
  'plain.gpl': text('GIMP Palette\n10 20 30\tDeep\n'),
  'named.aco': bytes([0, 1, 0, 2], acoRgb(255, 0, 0), acoRgb(0, 128, 255), [0, 2, 0, 2],
    acoRgb(255, 0, 0), [0, 0, 0, 4], ...[...'Red'].map((c) => [0, c.charCodeAt(0)]), [0, 0],
    acoRgb(0, 128, 255), [0, 0, 0, 4], ...[...'Sky'].map((c) => [0, c.charCodeAt(0)]), [0, 0]),
};
for (const [name, data] of Object.entries(named)) {
  for (const format of ['gimp', 'aco', 'jasc']) {
    test(`${name} converted to ${format} keeps what zova-pal keeps`, { skip }, () => {
      const out = `${name.replace(/\..*/, '')}${PaletteExtensions[format]}`;
      const got = zova.convertPalette(name, data, format, out);
      assert.equal(got.error, null);
      const want = runNative([name, `-f${format}`, `o/${out}`], { [name]: data }, `o/${out}`);
      assert.equal(want.status, 0, want.stdout);
      assert.deepEqual(got.bytes, want.bytes);
    });
  }
}

test('import gives the colours\' names of a named palette, none of a KiSS one', () => {
  assert.deepEqual(zova.importPalette('tango.gpl', named['tango.gpl']).names, ['Butter 1', 'Butter 2', '']);
  assert.deepEqual(zova.importPalette('named.aco', named['named.aco']).names, ['Red', 'Sky']);
  assert.deepEqual(zova.importPalette('body.kcf', body).names, []);
  assert.deepEqual(zova.importPalette('bad.pal', refused['bad.pal']).names, []);
});


// Editors' palettes of more than 256 colours, with zova-pal's switches that
// split or cut them: the same bytes, the same words of the choice, the same
// refusal; between editors' formats every colour, as far as the format
// holds them. Named colours throughout, the last one past 32 groups of 256.
const gpl = (n) => text(`GIMP Palette\nName: Big ${n}\n${Array.from({ length: n },
  (_, i) => `${i & 255} ${(i >> 8) & 255} ${(i * 7) & 255}\tColour ${i}\n`).join('')}`);
const large = { 'big.gpl': gpl(448), 'six.gpl': gpl(600), 'huge.gpl': gpl(9000) };
const fitCases = [
  // name, fit, bits, output, zova-pal's exit status
  ['big.gpl', '-s16', 24, 'big.kcf', 0],
  ['big.gpl', '-s256', 12, 'big.kcf', 0],
  ['big.gpl', '-k', 24, 'big.kcf', 0],
  ['big.gpl', '-k', 24, 'big.gpl', 0],
  ['big.gpl', null, 24, 'big.kcf', 255],
  ['big.gpl', null, 24, 'big.aco', 0],
  ['big.gpl', null, 24, 'big.act', 255],
  ['six.gpl', '-s16', 24, 'six.kcf', 1],
  ['huge.gpl', '-s256', 24, 'huge.kcf', 1],
  ['huge.gpl', '-k', 24, 'huge.kcf', 0],
];
for (const [name, fit, bits, out, status] of fitCases) {
  test(`${name} ${fit ?? 'without a fit'} to ${out} as zova-pal does it`, { skip }, () => {
    const args = [...(fit ? [fit] : []), ...(bits === 12 ? ['-b12'] : []), name, `o/${out}`];
    const want = runNative(args, { [name]: large[name] }, `o/${out}`);
    assert.equal(want.status, status, want.stdout);
    // What zova-pal says of the file itself, its reading and writing aside.
    const said = want.stdout.split('\n').filter((l) => l.startsWith(`${name}: `)).join('\n');
    const kcf = out.endsWith('.kcf');
    const got = kcf ? zova.importPalette(name, large[name], bits, fit)
      : zova.convertPalette(name, large[name], { gpl: 'gimp', aco: 'aco', act: 'act' }[out.split('.').pop()], out, fit);
    if (status !== 0) {
      assert.equal(got.error, said);
      return;
    }
    assert.equal(got.error, null);
    assert.deepEqual(kcf ? got.kcf : got.bytes, want.bytes);
    if (kcf) {
      assert.equal(got.said, said);
      assert.equal(got.total, name === 'big.gpl' ? 448 : 9000);
      assert.equal(got.names.length, fit === '-k' ? 256 : 0);
    }
  });
}

test('a palette refused for a fault gives no total, one refused for its colours gives them', () => {
  const broken = text(`${'010203\n'.repeat(300)}zz\n`);
  assert.equal(zova.importPalette('broken.hex', broken, 24, '-k').total, 0);
  assert.equal(zova.importPalette('big.gpl', large['big.gpl']).total, 448);
});
