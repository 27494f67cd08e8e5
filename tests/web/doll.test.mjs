// The doll drawn by the web module: pixels worked out by hand, and the same
// bytes as the native zova-doll writes (its PNG read back by Pillow).
// ZOVA_WEB_DIR is the web build's directory; zova-doll is looked for beside
// ZOVA_NATIVE.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { cel, editDoll, kcf12, smallDoll, viewerDolls } from './doll_fixture.mjs';
import { withGroups } from '../../web/page/cnf_copy.js';
import { celColours } from '../../web/page/doll-worker.js';

const webDir = process.env.ZOVA_WEB_DIR;
const { loadZova, describePixel } = await import(path.join(webDir, 'zova.js'));
const zova = await loadZova(fs.readFileSync(path.join(webDir, 'zova.wasm')));
const nativeDoll = path.join(path.dirname(process.env.ZOVA_NATIVE ?? ''), 'zova-doll');
// Debian's Pillow reads the native PNG: Debian's own python3, not another on the path.
const python = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
const hex = (rgb) => [...Array(rgb.length / 3).keys()].map((i) =>
  ((rgb[3 * i] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2]).toString(16).padStart(6, '0'));

test('sets drawn as worked out by hand', () => {
  const files = smallDoll();
  const rows = [
    // c.cel is white at alpha 128 over (17,17,17): (255*128 + 17*127) / 255 = 136.
    { name: 'set 0', set: 0, replace: {}, group: 0,
      pixels: ['ff0000', '111111', '111111', '111111', '111111', '111111', '111111', '888888'] },
    // Group 1; over (34,34,34): (255*128 + 34*127) / 255 = 144.
    { name: 'set 1', set: 1, replace: {}, group: 1,
      pixels: ['222222', '222222', 'ffff00', 'ffff00', '222222', '00ffff', '222222', '909090'] },
    { name: 'set 1, merged', set: 1, replace: { 'Body.kcf': 'merged.kcf' }, group: 1,
      pixels: ['0000ff', '0000ff', '445566', '445566', '0000ff', '112233', '0000ff', '8080ff'] },
    // Set 0 asked for in group 1: its cels in group 1's colours.
    { name: 'set 0 in group 1', set: 0, replace: {}, ask: 1, group: 1,
      pixels: ['00ffff', '222222', '222222', '222222', '222222', '222222', '222222', '909090'] },
    { name: 'set 1 in group 0', set: 1, replace: {}, ask: 0, group: 0,
      pixels: ['111111', '111111', '00ff00', '00ff00', '111111', 'ff0000', '111111', '888888'] },
  ];
  for (const r of rows) {
    const d = zova.drawSet(files, 'DOLL.CNF', r.set, r.replace, r.ask);
    assert.equal(d.drawn, true, r.name);
    assert.deepEqual([d.width, d.height, d.group, d.setGroup, d.setCount], [4, 2, r.group, r.set, 2],
      r.name);
    assert.deepEqual(hex(d.rgb), r.pixels, r.name);
  }
  const merged = zova.drawSet(files, 'DOLL.CNF', 1, new Map([['body.kcf', 'merged.kcf']]));
  assert.deepEqual(merged.reports,
    ['DOLL.CNF:2: merged.kcf has 1 group, the set uses group 1: its group 0 is drawn']);
});

test('the rules a viewer draws by, pixel for pixel', () => {
  const red = 'ff0000';
  const rows = [
    // White at transparency 200: 0 + 255 * 55 / 255 = 55.
    { cnf: 'veil.cnf', pixels: ['ff3737'], reports: [] },
    { cnf: 'lenient.cnf', pixels: ['000000', red, 'ffffff'], reports: [
      'lenient.cnf:3: one.cel: no FIX after the object number\'s ".": read as FIX 0',
      'lenient.cnf:4: black.cel: text after the set list begins no ";" comment: ignored'] },
    // eye.cel unmapped, one.cel at transparency 150 (255 * 105 / 255), grey.cel
    // moved to 1,1, alt.cel turned off.
    { cnf: 'opened.cnf', pixels: [red, 'ff6969', red, red, 'cccccc', red],
      reports: [] },
    { cnf: 'edges.cnf', pixels: ['ffffff', '000000', '000000', red, '000000', '000000'], reports: [
      'edges.cnf:5: object 0 of set 0 lies past an edge of the playfield: moved to 0,0',
      'edges.cnf:5: object 1 of set 0 lies past an edge of the playfield: moved to 1,0'] },
    { cnf: 'empty.cnf', set: 1, pixels: [red, red],
      reports: ['empty.cnf:5: set 1 shows no cel: a viewer does not offer it'] },
  ];
  for (const r of rows) {
    const d = zova.drawSet(viewerDolls(), r.cnf, r.set ?? 0);
    assert.equal(d.drawn, true, r.cnf);
    assert.deepEqual(hex(d.rgb), r.pixels, r.cnf);
    assert.deepEqual(d.reports, r.reports, r.cnf);
  }
  // 1500 x 600: red but black.cel at 0,0 and one.cel at the far corner.
  const large = zova.drawSet(viewerDolls(), 'large.cnf', 0);
  assert.deepEqual([large.drawn, large.width, large.height, large.reports], [true, 1500, 600, []]);
  const pixels = hex(large.rgb);
  const wrong = pixels.findIndex((p, i) =>
    p !== (i === 0 ? '000000' : i === pixels.length - 1 ? 'ffffff' : red));
  assert.equal(wrong, -1, `pixel ${wrong}`);
  assert.equal(large.cel[pixels.length - 1], 1);
  // A smaller doll drawn after it keeps to its own size.
  assert.deepEqual(hex(zova.drawSet(viewerDolls(), 'veil.cnf', 0).rgb), ['ff3737']);
});

test('the pixel under a point names its cel, palette file, group and index', () => {
  const d = zova.drawSet(smallDoll(), 'DOLL.CNF', 1);
  const rows = [
    { x: 2, y: 0, want: { cel: 'b.cel', palette: 'body.kcf', group: 1, index: 2, rgb: [255, 255, 0] } },
    { x: 1, y: 1, want: { cel: 'A.CEL', palette: 'body.kcf', group: 1, index: 1, rgb: [0, 255, 255] } },
    { x: 3, y: 1, want: { cel: 'c.cel', palette: null, group: null, index: null, rgb: [144, 144, 144] } },
    { x: 0, y: 0, want: { cel: null, palette: 'body.kcf', group: 1, index: 0, rgb: [34, 34, 34] } },
    { x: 4, y: 0, want: null },
  ];
  for (const r of rows) assert.deepEqual(describePixel(d, r.x, r.y), r.want, `${r.x},${r.y}`);
  assert.deepEqual(d.cels.map((c) => [c.name, c.line, c.object, c.bits, c.sets]),
    [['A.CEL', 3, 0, 4, 3], ['b.cel', 4, 1, 8, 2], ['c.cel', 5, 2, 32, 3]]);
  assert.deepEqual(d.palettes, [{ name: 'body.kcf', line: 2, groupCount: 2, colorCount: 3,
    bitsPerColor: 12, group: 1, nameBytes: { at: 8, size: 8 } }]);
});

test('playfields of every size up to 4096 x 4096 are drawn, a small one after a large', () => {
  // One red pixel in the bottom right corner of a grey playfield.
  const doll = (w, h) => new Map([
    ['d.cnf', new TextEncoder().encode(`(${w},${h})\n%p.kcf\n#0 a.cel\n$0 ${w - 1},${h - 1}\n`)],
    ['p.kcf', kcf12([[0x111, 0xf00]])], ['a.cel', cel(4, 1, 1, 0, 0, [1])]]);
  for (const [w, h] of [[1500, 600], [1700, 700], [4096, 4096], [1024, 768], [3, 1]]) {
    const label = `${w} x ${h}`;
    const d = zova.drawSet(doll(w, h), 'd.cnf', 0);
    assert.deepEqual([d.drawn, d.width, d.height, d.reports], [true, w, h, []], label);
    assert.equal(d.rgb.length, 3 * w * h, label);
    const last = w * h - 1;
    assert.deepEqual(hex(d.rgb.subarray(0, 3)).concat(hex(d.rgb.subarray(3 * last - 3, 3 * last + 3))),
      ['111111', '111111', 'ff0000'], label);
    assert.deepEqual([d.cel[last], d.cel[last - 1], d.index[last]], [1, 0, 1], label);
  }
});

test('bad input is reported and the rest drawn', () => {
  const d = zova.drawSet(smallDoll(), 'bad.cnf', 0);
  assert.deepEqual(d.reports, [
    'bad.cnf:6: the cel line cannot be read',
    'bad.cnf:5: gone.cel cannot be opened',
    'bad.cnf:3: gone.kcf cannot be opened',
    'bad.cnf:4: a.cel uses palette file 3 of 2: drawn with palette file 0',
  ]);
  assert.deepEqual(hex(d.rgb), ['111111', 'ff0000']);
  const none = zova.drawSet(smallDoll(), 'none.cnf', 0);
  assert.equal(none.drawn, false);
  assert.deepEqual(none.reports, ['none.cnf: cannot be opened or read']);
});

test('the same bytes as the native zova-doll', { skip: !fs.existsSync(nativeDoll) && 'no native zova-doll' }, () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zova-doll-web-'));
  try {
    const files = new Map([...smallDoll(), ...viewerDolls()]);
    for (const [name, bytes] of files) fs.writeFileSync(path.join(dir, name), bytes);
    const rows = [
      { cnf: 'DOLL.CNF', set: 0, replace: {} },
      { cnf: 'DOLL.CNF', set: 1, replace: {} },
      { cnf: 'DOLL.CNF', set: 1, replace: { 'body.kcf': 'merged.kcf' } },
      { cnf: 'DOLL.CNF', set: 0, replace: {}, group: 1 },
      { cnf: 'DOLL.CNF', set: 1, replace: { 'body.kcf': 'merged.kcf' }, group: 0 },
      { cnf: 'bad.cnf', set: 0, replace: {} },
      ...['veil', 'lenient', 'opened', 'edges', 'large'].map((n) => ({ cnf: `${n}.cnf`, set: 0, replace: {} })),
    ];
    for (const r of rows) {
      const label = `${r.cnf} set ${r.set} group ${r.group} ${JSON.stringify(r.replace)}`;
      const args = ['--set', String(r.set)];
      if (r.group !== undefined) args.push('--group', String(r.group));
      for (const [from, to] of Object.entries(r.replace)) args.push('--replace', `${from}=${to}`);
      const run = spawnSync(nativeDoll, [...args, r.cnf, 'out.png'], { cwd: dir });
      assert.equal(run.status, 0, label);
      const d = zova.drawSet(files, r.cnf, r.set, r.replace, r.group);
      assert.equal(run.stdout.toString(), d.reports.map((l) => `${l}\n`).join(''), label);
      const pil = spawnSync(python, ['-c',
        'import sys; from PIL import Image; im = Image.open(sys.argv[1]); ' +
        'assert im.mode == "RGB"; sys.stdout.buffer.write(bytes(im.size[0].to_bytes(2, "little")) + ' +
        'im.size[1].to_bytes(2, "little") + im.tobytes())', path.join(dir, 'out.png')],
      { maxBuffer: 64 << 20 });
      assert.equal(pil.status, 0, `${label}: ${pil.stderr}`);
      const png = new Uint8Array(pil.stdout);
      assert.deepEqual([png[0] | (png[1] << 8), png[2] | (png[3] << 8)], [d.width, d.height], label);
      assert.ok(Buffer.from(png.subarray(4)).equals(Buffer.from(d.rgb)), label);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a changed colour changes exactly the pixels that read it', () => {
  const files = editDoll();
  for (const set of [0, 1]) {
    const before = zova.drawSet(files, 'DOLL.CNF', set);
    for (const g of [0, 1]) {
      for (let i = 0; i < 5; ++i) {
        const groups = [[0x111, 0xf00, 0x0f0, 0x00f, 0xfff], [0x222, 0x0ff, 0xff0, 0xf0f, 0x888]];
        groups[g][i] = 0xabc;
        const edited = new Map([...files, ['edited.kcf', kcf12(groups)]]);
        const after = zova.drawSet(edited, 'DOLL.CNF', set, { 'body.kcf': 'edited.kcf' });
        const want = hex(before.rgb).map((c, p) => (g === set && before.index[p] === i ? 'aabbcc' : c));
        assert.deepEqual(hex(after.rgb), want, `set ${set}, group ${g}, colour ${i}`);
      }
    }
  }
});

test('the colours each cel reads, the unused nibble of an odd row aside', () => {
  const files = editDoll();
  const odd = files.get('a.cel').slice();
  odd[odd.length - 1] |= 3;
  files.set('a.cel', odd);
  files.set('t.cel', cel(8, 1, 1, 0, 0, [0]));
  files.set('more.cnf', new TextEncoder().encode('(4,2)\n%body.kcf\n#0 a.cel\n#1 b.cel\n#2 t.cel\n#3 gone.cel\n$0 0,0 0,0 0,0 0,0\n'));
  const d = zova.drawSet(files, 'more.cnf', 0);
  assert.deepEqual(celColours(d.cels, files), [[1, 2], [1], [], null]);
  assert.equal(celColours(zova.drawSet(smallDoll(), 'DOLL.CNF', 0).cels, smallDoll())[2], null, 'a 32-bit cel');
});

test('a copy of a configuration changes the group digits the module read for the chosen sets, whatever its line ends', () => {
  // Four groups, each its own colour 1; a cel of colour 1 placed by each set.
  const palette = kcf12([[0, 0xf00], [0, 0x0f0], [0, 0x00f], [0, 0xff0]]);
  const head = '(2,1)\n%p.kcf ; $9 in a comment\n#0 a.cel\n';
  const ends = (text, end) => text.replaceAll('\n', end);
  const rows = [
    // label, configuration, its copy with sets 0, 1, 2 in groups 3, 2, 1
    ['LF', `${head}$0 0,0\n$1 1,0\n 0,0\n$2 0,0\n`, `${head}$3 0,0\n$2 1,0\n 0,0\n$1 0,0\n`],
    ['CR LF', ends(`${head}$0 0,0\n$1 1,0\n$2 0,0`, '\r\n'), ends(`${head}$3 0,0\n$2 1,0\n$1 0,0`, '\r\n')],
    ['CR', ends(`${head}$0 0,0\n$1 1,0\n$2 0,0\n`, '\r'), ends(`${head}$3 0,0\n$2 1,0\n$1 0,0\n`, '\r')],
    ['a lone CR in an LF file', `${head}$0 0,0\r$1 1,0\n$2 0,0\n`, `${head}$3 0,0\r$2 1,0\n$1 0,0\n`],
    ['two digits', `${head}$00 0,0\n$001 1,0\n$2 0,0\n`, `${head}$3 0,0\n$2 1,0\n$1 0,0\n`],
    // "$ 1" gives no group the reader takes: no digit to change.
    ['a blank after $', `${head}$0 0,0\n$ 1 1,0\n$2 0,0\n`, `${head}$3 0,0\n$ 1 1,0\n$1 0,0\n`],
    // After ^Z nothing is read, and nothing changed.
    ['^Z', `${head}$0 0,0\n$1 1,0\n$2 0,0\n\x1a$0 1,0\n$1 0,0\n`, `${head}$3 0,0\n$2 1,0\n$1 0,0\n\x1a$0 1,0\n$1 0,0\n`],
  ];
  const wanted = [3, 2, 1];
  for (const [label, cnf, want] of rows) {
    const bytes = Buffer.from(cnf, 'latin1');
    const files = new Map([['p.kcf', palette], ['a.cel', cel(8, 1, 1, 0, 0, [1])], ['d.cnf', bytes]]);
    const sets = wanted.map((_, set) => zova.drawSet(files, 'd.cnf', set));
    // The cel has no set list: it is shown in every set, so all ten are offered.
    assert.equal(sets[0].setCount, 10, label);
    const changes = sets.flatMap((d, set) => (d.setGroupDigits ? [{ ...d.setGroupDigits, group: wanted[set] }] : []));
    const copy = withGroups(bytes, changes);
    assert.equal(Buffer.from(copy).toString('latin1'), want, label);
    // Read back: each set as the original drawn in its new group, or in its own where none could be changed.
    const copied = new Map([...files, ['d.cnf', copy]]);
    sets.forEach((d, set) => {
      const group = d.setGroupDigits ? wanted[set] : d.setGroup;
      const back = zova.drawSet(copied, 'd.cnf', set);
      assert.equal(back.setGroup, group, `${label}: set ${set}`);
      assert.deepEqual(hex(back.rgb), hex(zova.drawSet(files, 'd.cnf', set, {}, group).rgb), `${label}: set ${set}`);
    });
  }
  assert.deepEqual(withGroups(new Uint8Array([1, 2]), []), new Uint8Array([1, 2]), 'no change');
});

// A doll in play: a drag, a fixed object, a blink by timers, a group key.
function playDoll() {
  const enc = new TextEncoder();
  return new Map([
    ['play.cnf', enc.encode('(4,2)\n%p.kcf\n#0.2 lid.cel\n#0 eye.cel\n#1 dot.cel :0 1\n$0 0,0 3,1\n$1 1,0 0,1\n' +
      ';@EventHandler\n;@initialize() unmap("lid.cel")\n;@begin() timer(1,1000)\n' +
      ';@alarm(1) map("lid.cel") timer(2,150)\n;@alarm(2) unmap("lid.cel") timer(1,3000)\n' +
      ';@drop(#1) notify("dropped")\n')],
    ['p.kcf', kcf12([[0x111, 0xfff, 0x000, 0xf00], [0x222, 0x0f0, 0x00f, 0xff0]])],
    ['lid.cel', cel(8, 2, 1, 0, 0, [2, 2])],
    ['eye.cel', cel(8, 2, 1, 0, 0, [1, 1])],
    ['dot.cel', cel(8, 1, 1, 0, 0, [3])],
  ]);
}

test('play: each step drawn as the native zova-doll draws the same events', { skip: !fs.existsSync(nativeDoll) && 'no native zova-doll' }, () => {
  const files = playDoll();
  const steps = [
    ['press', 3, 1, 'press 3,1'], ['move', 1, 0, 'move 1,0'], ['release', 1, 0, 'release 1,0'],
    ['wait', 1100, 0, 'wait 1100'], ['press', 0, 0, 'press 0,0'], ['release', 0, 0, 'release 0,0'],
    ['wait', 100, 0, 'wait 100'], ['group', 1, 0, 'group 1'], ['press', 0, 0, 'press 0,0'],
    ['move', 2, 1, 'move 2,1'], ['release', 2, 1, 'release 2,1'], ['set', 1, 0, 'set 1'],
    ['wait', 2900, 0, 'wait 2900'], ['set', 0, 0, 'set 0'], ['wait', 50, 0, 'wait 50'],
  ];
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zova-play-web-'));
  try {
    for (const [name, bytes] of files) fs.writeFileSync(path.join(dir, name), bytes);
    let d = zova.playOpen(files, 'play.cnf');
    assert.deepEqual([d.set, d.now, d.offered, d.setCount], [0, 0, 0x3ff, 10]);
    for (let k = 0; k <= steps.length; ++k) {
      if (k > 0) d = zova.playStep(...steps[k - 1].slice(0, 3));
      const label = `after ${k} steps`;
      fs.writeFileSync(path.join(dir, 'ev.txt'), steps.slice(0, k).map((s) => `${s[3]}\n`).join(''));
      const run = spawnSync(nativeDoll, ['--events', 'ev.txt', '--set', String(d.set), 'play.cnf', 'out.png'], { cwd: dir });
      assert.equal(run.status, 0, label);
      const pil = spawnSync(python, ['-c',
        'import sys; from PIL import Image; sys.stdout.buffer.write(Image.open(sys.argv[1]).tobytes())',
        path.join(dir, 'out.png')]);
      assert.equal(pil.status, 0, `${label}: ${pil.stderr}`);
      assert.ok(Buffer.from(pil.stdout).equals(Buffer.from(d.rgb)), `${label}: ${hex(d.rgb)}`);
    }
    assert.deepEqual([d.set, d.now, d.group], [0, 4150, 1]);
    // The dot dragged to 1,0; the eye moved to 2,1 on its second press, and shut again at 4150 ms.
    assert.deepEqual(hex(d.rgb), ['222222', 'ffff00', '222222', '222222', '222222', '222222', '0000ff', '0000ff']);
    assert.equal(zova.playStep('wait', 0).reports.length, 0);
    // drawSet reads another doll: play is over.
    zova.drawSet(files, 'play.cnf', 0);
    assert.equal(zova.playStep('wait', 10), null);
    assert.throws(() => zova.playStep('jump'), RangeError);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the sets offered: those a cel is shown in, after the last set line too', () => {
  const enc = new TextEncoder();
  const files = new Map([
    ['three.cnf', enc.encode('(1,1)\n%p.kcf\n#0 eye.cel\n$0 0,0\n$1 0,0\n$0 0,0\n')],
    ['gap.cnf', enc.encode('(1,1)\n%p.kcf\n#0 eye.cel :0 2\n$0 0,0\n$0 0,0\n$0 0,0\n')],
    ['p.kcf', kcf12([[0x111, 0xfff]])],
    ['eye.cel', cel(8, 1, 1, 0, 0, [1])],
  ]);
  const three = zova.drawSet(files, 'three.cnf', 0);
  assert.deepEqual([three.setCount, three.offered, three.reports], [10, 0x3ff, []]);
  const gap = zova.drawSet(files, 'gap.cnf', 0);
  assert.deepEqual([gap.setCount, gap.offered], [3, 0b101]);
  assert.deepEqual(gap.reports, ['gap.cnf:5: set 1 shows no cel: a viewer does not offer it']);
});
