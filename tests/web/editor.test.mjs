// The palette editor's arithmetic and edits, in Node: the 16 steps of a
// 12-bit channel, #RRGGBB, the hue, saturation and lightness shift, OKLab
// ramps, the chosen colours, edits undone, redone and kept across a reload
// at a cost that does not grow with the history, and two tabs' stores.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import fs from 'node:fs';
import path from 'node:path';
import { previewWriter, writePalette } from '../../web/page/preview.js';
import { fromHsl, fromOklab, oklabRamp, parseHex, shiftColour, snap12, toHex, toHsl, toOklab } from '../../web/page/ramp.js';
import {
  begin, bringBack, canRedo, canUndo, chooseOne, chooseSet, chooseTo, depthChanges, discard, edit, editor, hexList,
  keepMine, loadElsewhere, moveCursor, redo, repeats, restore, runsOf, selected, shownColour, storageChanged, store,
  stored, toggle, undo, work,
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

test('OKLab: every colour comes back exactly, a ramp ends exactly on its two colours', () => {
  for (let c = 0; c < 1 << 24; c += 257) {
    const rgb = [c >> 16, (c >> 8) & 255, c & 255];
    assert.deepEqual(fromOklab(toOklab(rgb)), rgb, `${rgb}`);
  }
  const white = toOklab([255, 255, 255]);
  assert.ok(Math.abs(white[0] - 1) < 1e-6 && Math.abs(white[1]) < 1e-6 && Math.abs(white[2]) < 1e-6, `white: ${white}`);
  const cases = [
    // from, to, count, bits, the ramp
    [[255, 0, 0], [0, 0, 255], 5, 24, [[255, 0, 0], [198, 73, 109], [140, 83, 162], [81, 71, 210], [0, 0, 255]]],
    [[0, 0, 0], [255, 255, 255], 3, 24, [[0, 0, 0], [99, 99, 99], [255, 255, 255]]],
    [[1, 2, 3], [250, 251, 252], 2, 24, [[1, 2, 3], [250, 251, 252]]],
    [[1, 2, 3], [250, 251, 252], 1, 24, [[1, 2, 3]]],
    [[0x12, 0x34, 0x56], [0xfe, 0xdc, 0xba], 2, 12, [[17, 51, 85], [255, 221, 187]]],
  ];
  for (const [from, to, count, bits, want] of cases) assert.deepEqual(oklabRamp(from, to, count, bits), want, `${from} to ${to}, ${count}`);
  // A grey ramp stays grey and rises.
  const greys = oklabRamp([0, 0, 0], [255, 255, 255], 16);
  greys.forEach(([r, g, b], k) => {
    assert.ok(r === g && g === b, `grey ${k}: ${[r, g, b]}`);
    if (k) assert.ok(r > greys[k - 1][0], `rises at ${k}`);
  });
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
    [{ op: 'shift', group: 1, indices: [0, 2], shift: { hue: 120 } }, g => { for (const i of [0, 2]) g[1].splice(3 * i, 3, ...shiftColour(g[1].slice(3 * i, 3 * i + 3), { hue: 120 })); }],
    [{ op: 'swap', group: 0, a: 0, b: 3 }, g => { const c = g[0].splice(0, 3); g[0].splice(0, 0, ...g[0].slice(6, 9)); g[0].splice(9, 3, ...c); }],
    [{ op: 'blend', group: 1, indices: [0, 1, 3], from: [0, 0, 0], to: [255, 255, 255] }, g => {
      g[1].splice(0, 6, 0, 0, 0, 99, 99, 99);
      g[1].splice(9, 3, 255, 255, 255);
    }],
    [{ op: 'copy', fromGroup: 1, toGroup: 0, indices: [1, 3] }, g => { g[0].splice(3, 3, 99, 99, 99); g[0].splice(9, 3, 255, 255, 255); }],
  ];
  const states = [palette().groups];
  work.replays = 0;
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
  assert.equal(work.replays, 0, 'no history replayed');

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
  const storage = storageOf(kept);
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
  assert.equal(kept.has('zova-editor'), false);
});

test('the depth of a save changes nothing before it, and says what it would change, in ranges', () => {
  const grey = [0x80, 0x80, 0x80];
  begin({ name: 'a.kcf', bits: 24, colorCount: 6, groups: [[...grey, 0x11, 0x22, 0x33, ...grey, ...grey, 0xf0, 0x0f, 0x88, ...grey]] });
  const before = structuredClone(editor.palette);
  const changes = depthChanges(editor.palette, 12);
  assert.deepEqual(changes.map(c => [c.index, c.from, c.to]), [
    [0, grey, [0x88, 0x88, 0x88]], [2, grey, [0x88, 0x88, 0x88]], [3, grey, [0x88, 0x88, 0x88]],
    [4, [0xf0, 0x0f, 0x88], [0xff, 0x00, 0x88]], [5, grey, [0x88, 0x88, 0x88]],
  ]);
  assert.deepEqual(depthChanges(editor.palette, 24), []);
  assert.deepEqual(editor.palette, before);
  assert.deepEqual(runsOf([0, 2, 3, 5]), [[0, 0], [2, 3], [5, 5]]);
});

// A browser's storage, new, that this tab has read nothing of.
function storageOf(kept) {
  Object.assign(stored, { stamp: null, elsewhere: false, failed: false });
  return { getItem: k => kept.get(k) ?? null, setItem: (k, v) => kept.set(k, v), removeItem: k => kept.delete(k) };
}

test('the chosen colours: one, a range, one added or removed, the cursor alone, from the doll', () => {
  begin({ name: 'a.kcf', bits: 24, colorCount: 16, groups: [Array(48).fill(0), Array(48).fill(1)] });
  const cases = [
    // action, the chosen colours after it, the cursor
    [() => chooseOne(3), [3], 3],
    [() => chooseTo(6), [3, 4, 5, 6], 6],
    [() => chooseTo(1), [1, 2, 3], 1],
    [() => toggle(9), [1, 2, 3, 9], 9],
    [() => chooseTo(11, true), [1, 2, 3, 9, 10, 11], 11],
    [() => toggle(2), [1, 3, 9, 10, 11], 2],
    [() => moveCursor(14), [1, 3, 9, 10, 11], 14],
    [() => toggle(14), [1, 3, 9, 10, 11, 14], 14],
    [() => chooseTo(99), [14, 15], 15],
    [() => chooseSet(0, [7, 5, 5, 40]), [5, 7], 7],
    [() => chooseSet(0, [2], { add: true }), [2, 5, 7], 2],
    [() => chooseSet(1, [4], { add: true }), [4], 4],
  ];
  for (const [action, indices, cursor] of cases) {
    action();
    assert.deepEqual([selected().indices, editor.end], [indices, cursor], action.toString());
  }
  assert.equal(selected().group, 1);
  // A preview shifts the chosen colours only.
  chooseSet(0, [1, 3]);
  editor.preview = { lightness: 100 };
  assert.deepEqual([0, 1, 2, 3].map(i => shownColour(0, i)), [[0, 0, 0], [255, 255, 255], [0, 0, 0], [255, 255, 255]]);
  assert.deepEqual(shownColour(1, 1), [1, 1, 1]);
});

test('Undo and Redo cost one edit however long the history; a reload replays nothing', () => {
  const kept = new Map();
  const storage = storageOf(kept);
  begin({ name: 'a.kcf', bits: 24, colorCount: 256, groups: [Array(768).fill(0)] });
  const n = 5000;
  for (let k = 0; k < n; k++) edit({ op: 'colour', group: 0, index: k % 256, rgb: [k & 255, (k >> 8) & 255, 7] });
  edit({ op: 'addGroup', from: 0 });
  edit({ op: 'removeGroup', group: 0 });
  const last = structuredClone(editor.palette);
  Object.assign(work, { applied: 0, replays: 0 });
  undo();
  undo();
  assert.equal(editor.palette.groups.length, 1);
  undo();
  assert.deepEqual(editor.palette.groups[0].slice(3 * ((n - 1) % 256), 3 * ((n - 1) % 256) + 3), [(n - 257) & 255, ((n - 257) >> 8) & 255, 7]);
  assert.deepEqual(work, { applied: 0, replays: 0 }, 'undo applies no edit');
  redo();
  redo();
  redo();
  assert.deepEqual(editor.palette, last);
  assert.deepEqual(work, { applied: 3, replays: 0 }, 'a redo applies its edit alone');
  undo();
  store(storage);
  const undone = structuredClone(editor.palette);
  begin({ name: 'b.kcf', bits: 24, colorCount: 1, groups: [[0, 0, 0]] });
  work.applied = 0;
  assert.equal(restore(storage), true);
  assert.deepEqual(editor.palette, undone);
  undo();
  undo();
  redo();
  assert.deepEqual(work, { applied: 1, replays: 0 }, 'a reload and its undos');
  // A store after an edit or an undo writes the head and the newest chunk of edits alone.
  store(storage);
  const written = [];
  const counted = { ...storage, setItem: (k, v) => { written.push(k); storage.setItem(k, v); } };
  undo();
  store(counted);
  edit({ op: 'colour', group: 0, index: 0, rgb: [1, 1, 1] });
  store(counted);
  assert.deepEqual(written, ['zova-editor', 'zova-editor-stamp', 'zova-editor-e-19', 'zova-editor', 'zova-editor-stamp']);
  // A stored record whose inverses do not fit is replayed, once.
  const chunk = JSON.parse(kept.get('zova-editor-e-3'));
  chunk.undos[7] = { bits: 24, put: [5, 0, 0, 0, 0] };
  kept.set('zova-editor-e-3', JSON.stringify(chunk));
  const now = structuredClone(editor.palette);
  assert.equal(restore(storage), true);
  assert.deepEqual(editor.palette, now);
  assert.equal(work.replays, 1);
});

test('two tabs: a later store never wipes the other tab\'s edits unsaid; a full storage is said', () => {
  const kept = new Map();
  const storage = storageOf(kept);
  // Tab A stores an edit; tab B (the same storage, its own editor) has read nothing.
  begin(palette());
  edit({ op: 'colour', group: 0, index: 1, rgb: [1, 2, 3] });
  store(storage);
  const mine = kept.get('zova-editor');
  const stampA = kept.get('zova-editor-stamp');
  // Another tab writes its own record over it: this tab is told, by the
  // event or by the stamp, and stores nothing over it.
  kept.set('zova-editor', JSON.stringify({ base: palette(), edits: [{ op: 'addGroup', from: 0 }], done: 1 }));
  kept.set('zova-editor-stamp', 'other:1');
  storageChanged({ key: 'zova-editor-stamp', newValue: 'other:1' });
  assert.equal(stored.elsewhere, true);
  stored.elsewhere = false;
  edit({ op: 'colour', group: 0, index: 2, rgb: [4, 5, 6] });
  store(storage);
  assert.equal(stored.elsewhere, true, 'the stamp tells it too');
  assert.equal(kept.get('zova-editor-stamp'), 'other:1');
  assert.notEqual(kept.get('zova-editor'), mine);
  // Keeping this tab's edits stores them; the other tab is told by its stamp.
  keepMine(storage);
  assert.equal(stored.elsewhere, false);
  assert.deepEqual(JSON.parse(kept.get('zova-editor')).count, 2);
  assert.notEqual(kept.get('zova-editor-stamp'), stampA);
  // Loading the other tab's takes them up.
  kept.set('zova-editor', JSON.stringify({ base: palette(), edits: [{ op: 'addGroup', from: 0 }], done: 1 }));
  kept.set('zova-editor-stamp', 'other:2');
  storageChanged({ key: 'zova-editor-stamp', newValue: 'other:2' });
  loadElsewhere(storage);
  assert.equal(editor.palette.groups.length, 3);
  assert.equal(stored.elsewhere, false);
  edit({ op: 'colour', group: 0, index: 2, rgb: [4, 5, 6] });
  store(storage);
  assert.equal(JSON.parse(kept.get('zova-editor')).count, 2);

  // A storage that refuses the record is said, and the next store that fits clears it.
  let room = 0;
  const full = { getItem: k => kept.get(k) ?? null, removeItem: k => kept.delete(k), setItem: (k, v) => { if (v.length > room) throw new Error('QuotaExceededError'); kept.set(k, v); } };
  store(full);
  assert.equal(stored.failed, true);
  room = Infinity;
  store(full);
  assert.equal(stored.failed, false);
});

test('the edits thrown away come back', () => {
  begin(palette());
  edit({ op: 'colour', group: 0, index: 1, rgb: [1, 2, 3] });
  undo();
  const had = structuredClone({ palette: editor.palette, edits: editor.edits, done: editor.done });
  discard();
  assert.equal(editor.palette, null);
  bringBack();
  assert.deepEqual({ palette: editor.palette, edits: editor.edits, done: editor.done }, had);
  // Thrown away, stored and taken up again: still to bring back.
  const kept = new Map();
  const storage = storageOf(kept);
  discard();
  store(storage);
  begin({ ...palette(), name: 'other' });
  assert.equal(restore(storage), false);
  assert.equal(editor.palette, null);
  bringBack();
  assert.deepEqual({ palette: editor.palette, edits: editor.edits, done: editor.done }, had);
  redo();
  assert.deepEqual(editor.palette.groups[0].slice(3, 6), [0, 0, 0].map((_, k) => snap12([1, 2, 3][k])));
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
