// The palette editor's arithmetic and edits, in Node: the 16 steps of a
// 12-bit channel, #RRGGBB, the hue, saturation and lightness shift of a run,
// and edits undone, redone and kept across a reload.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import fs from 'node:fs';
import path from 'node:path';
import { previewWriter, writePalette } from '../../web/page/preview.js';
import { fromHsl, parseHex, shiftColour, snap12, toHex, toHsl } from '../../web/page/ramp.js';
import {
  begin, canRedo, canUndo, edit, editor, hexList, redo, repeats, restore, store, undo,
} from '../../web/page/editor.js';

test('a 12-bit channel snaps to the nearest 17 n', () => {
  const cases = [
    [0, 0], [8, 0], [9, 17], [17, 17], [25, 17], [26, 34], [127, 119], [128, 136], [240, 238],
    [246, 238], [247, 255], [255, 255],
  ];
  for (const [v, want] of cases) assert.equal(snap12(v), want, `${v}`);
  for (let n = 0; n < 16; n++) assert.equal(snap12(17 * n), 17 * n, `17 × ${n} stays`);
});

test('hex colours read and written', () => {
  const cases = [
    ['#123456', [0x12, 0x34, 0x56]], ['abcdef', [0xab, 0xcd, 0xef]], [' #FfF ', [255, 255, 255]],
    ['#abc', [0xaa, 0xbb, 0xcc]], ['#12345', null], ['#12345g', null], ['', null], ['#1234567', null],
  ];
  for (const [text, want] of cases) assert.deepEqual(parseHex(text), want, JSON.stringify(text));
  assert.equal(toHex([0, 10, 255]), '#000AFF');
});

test('HSL of known colours, and back', () => {
  const cases = [
    [[255, 0, 0], [0, 1, 0.5]], [[0, 255, 0], [120, 1, 0.5]], [[0, 0, 255], [240, 1, 0.5]],
    [[255, 255, 255], [0, 0, 1]], [[0, 0, 0], [0, 0, 0]], [[128, 128, 128], [0, 0, 128 / 255]],
    [[255, 0, 255], [300, 1, 0.5]], [[191, 64, 64], [0, 0.5, 0.5]],
  ];
  for (const [rgb, hsl] of cases) {
    const got = toHsl(rgb);
    hsl.forEach((v, k) => assert.ok(Math.abs(got[k] - v) < 1e-2, `${rgb}: ${got} against ${hsl}`));
    assert.deepEqual(fromHsl(got), rgb, `${rgb} back`);
  }
  // Every 12-bit colour survives the round trip.
  for (let c = 0; c < 4096; c++) {
    const rgb = [c >> 8, (c >> 4) & 15, c & 15].map(n => 17 * n);
    assert.deepEqual(fromHsl(toHsl(rgb)), rgb, `${rgb}`);
  }
});

test('a shift of hue, saturation and lightness', () => {
  const cases = [
    // colour, shift, bits, result
    [[255, 0, 0], { hue: 120 }, 24, [0, 255, 0]],
    [[255, 0, 0], { hue: -120 }, 24, [0, 0, 255]],
    [[255, 0, 0], { hue: 480 }, 24, [0, 255, 0]],
    [[255, 0, 0], { lightness: 25 }, 24, [255, 128, 128]],
    [[255, 0, 0], { lightness: -25 }, 24, [128, 0, 0]],
    [[255, 0, 0], { lightness: 100 }, 24, [255, 255, 255]],
    [[255, 0, 0], { saturation: -100 }, 24, [128, 128, 128]],
    [[191, 64, 64], { saturation: 50 }, 24, [255, 0, 0]],
    [[128, 128, 128], { hue: 90 }, 24, [128, 128, 128]],
    [[17, 34, 51], {}, 24, [17, 34, 51]],
    [[17, 34, 51], { hue: 0, saturation: 0, lightness: 0 }, 12, [17, 34, 51]],
    [[255, 0, 0], { lightness: -25 }, 12, [136, 0, 0]],
    [[255, 0, 0], { lightness: 25 }, 12, [255, 136, 136]],
  ];
  for (const [rgb, shift, bits, want] of cases) {
    assert.deepEqual(shiftColour(rgb, shift, bits), want, `${rgb} ${JSON.stringify(shift)} at ${bits}`);
  }
});

test('the same shift keeps a run\'s light and shadow in order', () => {
  const ramp = [[255, 204, 204], [230, 128, 128], [179, 51, 51], [102, 26, 26]];
  const shifted = ramp.map(c => shiftColour(c, { hue: 200, saturation: -10, lightness: 5 }));
  const light = rgb => toHsl(rgb)[2];
  for (let i = 1; i < ramp.length; i++) assert.ok(light(shifted[i]) < light(shifted[i - 1]), `shade ${i}`);
  const hues = shifted.map(c => Math.round(toHsl(c)[0]));
  assert.ok(hues.every(h => Math.abs(h - 200) <= 2), `one hue: ${hues}`);
});

const palette = () => ({
  name: 'a.kcf', bits: 12, colorCount: 4,
  groups: [[0, 0, 0, 17, 17, 17, 34, 34, 34, 17, 17, 17], [255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0]],
});

test('edits, undone and redone, and the groups\' limits', () => {
  begin(palette());
  const cases = [
    // edit, the groups after it
    [{ op: 'colour', group: 0, index: 1, rgb: [0x12, 0x34, 0x56] }, g => { g[0].splice(3, 3, 17, 51, 85); }],
    [{ op: 'ramp', group: 1, from: 0, to: 2, shift: { hue: 120 } }, g => { g[1].splice(0, 9, 0, 255, 0, 0, 0, 255, 255, 0, 0); }],
    [{ op: 'addGroup', from: 1 }, g => { g.push(g[1].slice()); }],
    [{ op: 'copyRun', fromGroup: 0, toGroup: 2, from: 1, to: 3, at: 2 }, g => { g[2].splice(6, 6, 17, 51, 85, 34, 34, 34); }],
    [{ op: 'moveGroup', from: 2, to: 0 }, g => { g.unshift(...g.splice(2, 1)); }],
    [{ op: 'removeGroup', group: 1 }, g => { g.splice(1, 1); }],
    [{ op: 'bits', bits: 24 }, () => {}],
    [{ op: 'colour', group: 0, index: 3, rgb: [1, 2, 3] }, g => { g[0].splice(9, 3, 1, 2, 3); }],
  ];
  const states = [palette().groups];
  for (const [e, change] of cases) {
    const groups = states.at(-1).map(g => g.slice());
    change(groups);
    states.push(groups);
    edit(e);
    assert.deepEqual(editor.palette.groups, groups, e.op);
  }
  for (let k = cases.length - 1; k >= 0; k--) {
    undo();
    assert.deepEqual(editor.palette.groups, states[k], `undo to ${k}`);
  }
  assert.equal(canUndo(), false);
  assert.equal(editor.palette.bits, 12);
  for (let k = 1; k <= cases.length; k++) {
    redo();
    assert.deepEqual(editor.palette.groups, states[k], `redo to ${k}`);
  }
  assert.equal(canRedo(), false);
  assert.equal(editor.palette.bits, 24);

  // A new edit after an undo drops the undone ones.
  undo();
  edit({ op: 'colour', group: 0, index: 0, rgb: [9, 9, 9] });
  assert.equal(canRedo(), false);
  assert.equal(editor.edits.length, cases.length);

  // 32 groups at most, 1 at least.
  begin(palette());
  for (let i = 0; i < 40; i++) edit({ op: 'addGroup', from: 0 });
  assert.equal(editor.palette.groups.length, 32);
  for (let i = 0; i < 40; i++) edit({ op: 'removeGroup', group: 0 });
  assert.equal(editor.palette.groups.length, 1);
});

test('12 bits from 24: each channel\'s high four bits, as zova writes them', () => {
  begin({ ...palette(), bits: 24, groups: [[0xf0, 0x80, 0x0f, 0xff, 0x11, 0x10, 0, 0, 0, 0, 0, 0]] });
  edit({ op: 'bits', bits: 12 });
  assert.deepEqual(editor.palette.groups[0].slice(0, 6), [0xff, 0x88, 0x00, 0xff, 0x11, 0x11]);
});

test('repeated colours, group by group, and a group as a hex list', () => {
  begin(palette());
  assert.deepEqual(repeats(editor.palette), [{ group: 0, repeats: [[1, 3]] }]);
  edit({ op: 'colour', group: 1, index: 1, rgb: [0, 0, 0] });
  assert.deepEqual(repeats(editor.palette), [{ group: 0, repeats: [[1, 3]] }, { group: 1, repeats: [[1, 3]] }]);
  assert.equal(hexList([255, 0, 16, 1, 2, 3]), 'ff0010\n010203\n');
});

test('the edits kept across a reload, and thrown away', () => {
  const kept = new Map();
  const storage = { getItem: k => kept.get(k) ?? null, setItem: (k, v) => kept.set(k, v), removeItem: k => kept.delete(k) };
  begin(palette());
  edit({ op: 'colour', group: 1, index: 2, rgb: [0x22, 0x44, 0x66] });
  edit({ op: 'addGroup', from: 1 });
  undo();
  store(storage);
  const groups = editor.palette.groups.map(g => g.slice());
  begin({ ...palette(), name: 'other' });
  assert.equal(restore(storage), true);
  assert.deepEqual(editor.palette.groups, groups);
  redo();
  assert.equal(editor.palette.groups.length, 3);
  // A damaged record is left alone, and so is a damaged edit in a whole one.
  kept.set('zova-editor', '{"base":{"name":"x","bits":13}}');
  assert.equal(restore(storage), false);
  const damaged = [
    { op: 'colour', group: 0, index: 0, rgb: [300, 0, 0] },
    { op: 'colour', group: 0, index: 0, rgb: [1, 2] },
    { op: 'colour', group: 5, index: 0, rgb: [1, 2, 3] },
    { op: 'ramp', group: 0, from: 0, to: 3, shift: { hue: 'x' } },
    { op: 'ramp', group: 0, from: 0, to: 9, shift: { hue: 10 } },
    { op: 'copyRun', fromGroup: 0, toGroup: 1, from: 0, to: 1, at: 4 },
    { op: 'moveGroup', from: 0, to: 2 },
    { op: 'bits', bits: 16 },
    { op: 'unknown' },
  ];
  kept.set('zova-editor', JSON.stringify({ base: palette(), edits: damaged, done: damaged.length }));
  assert.equal(restore(storage), true);
  assert.deepEqual(editor.palette, palette());
  begin(palette());
  editor.base = null;
  store(storage);
  assert.equal(kept.size, 0);
});

test('the doll\'s preview bytes, records rewritten in place, equal zova\'s writer after every edit', async () => {
  const webDir = process.env.ZOVA_WEB_DIR;
  const { loadZova } = await import(path.join(webDir, 'zova.js'));
  const zova = await loadZova(fs.readFileSync(path.join(webDir, 'zova.wasm')));
  // zova's runs counted: a colour alone changed writes no file anew.
  let runs = 0;
  const counted = new Proxy(zova, { get: (z, k) => (k === 'run' ? (...a) => (runs++, z.run(...a)) : z[k].bind(z)) });
  const write = previewWriter(counted);
  const colours = p => Uint8Array.from(p.groups.flat());
  const base = { name: 'a.kcf', bits: 24, colorCount: 5,
    groups: [[0, 0, 0, 250, 10, 20, 200, 40, 60, 150, 70, 90, 100, 100, 120]] };
  begin(base);
  const steps = [
    // edit, or undo/redo; does zova write the whole file again?
    [null, true],
    [{ op: 'colour', group: 0, index: 1, rgb: [0x12, 0x34, 0x56] }, false],
    [{ op: 'ramp', group: 0, from: 1, to: 4, shift: { hue: 90, lightness: -0.1 } }, false],
    [{ op: 'addGroup', from: 0 }, true],
    [{ op: 'colour', group: 1, index: 4, rgb: [255, 255, 254] }, false],
    [{ op: 'copyRun', fromGroup: 1, toGroup: 0, from: 3, to: 4, at: 0 }, false],
    ['undo', false],
    ['redo', false],
    [{ op: 'moveGroup', from: 1, to: 0 }, false],
    [{ op: 'bits', bits: 12 }, true],
    [{ op: 'colour', group: 0, index: 2, rgb: [0xf3, 0x1c, 0x8a] }, false],
    [{ op: 'ramp', group: 1, from: 0, to: 4, shift: { saturation: 0.3 } }, false],
    [{ op: 'removeGroup', group: 0 }, true],
    ['undo', true],
  ];
  for (const [step, anew] of steps) {
    if (step === 'undo') undo();
    else if (step === 'redo') redo();
    else if (step) edit(step);
    const p = editor.palette;
    const before = runs;
    const got = write(colours(p), { groups: p.groups.length, count: p.colorCount, bits: p.bits });
    const want = writePalette(zova, p.groups.map(hexList), p.bits, 'x.kcf');
    const name = JSON.stringify(step);
    assert.equal(got.error, null, name);
    assert.deepEqual(got.bytes, want.bytes, name);
    assert.equal(runs > before, anew, `${name}: written anew`);
  }
});
