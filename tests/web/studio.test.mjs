// The doll studio's parts that need no browser: the archives the page
// writes, read back by the page's own readers; the checksums; a
// configuration naming a renamed palette; reports once per object; and
// the pixels a change of colours would touch.

import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

const page = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'page');
const { crc16, crc32 } = await import(join(page, 'crc.js'));
const { writeZip } = await import(join(page, 'zip_writer.js'));
const { writeLzh } = await import(join(page, 'lzh_writer.js'));
const { readZip } = await import(join(page, 'zip.js'));
const { loadLzh } = await import(join(page, 'lzh.js'));
const { paletteRenames } = await import(join(page, 'doll_save.js'));
const { withGroups } = await import(join(page, 'cnf_copy.js'));
const { sameName } = await import(join(page, 'doll_names.js'));
const { cel, cel32, kcf12 } = await import('./doll_fixture.mjs');
const { reportsOf } = await import(join(page, 'doll_reports.js'));
const { touched } = await import(join(page, 'doll_in_view.js'));
const { languages } = await import(join(page, 'words.js'));
const { dollRequests } = await import(join(page, 'doll-worker.js'));

const webDir = process.env.ZOVA_WEB_DIR || '.';
const lzhWasm = join(webDir, 'lzh.wasm');
const bytes = (s) => new TextEncoder().encode(s);
const text = (b) => new TextDecoder('latin1').decode(b);

test('the checksums give their check values', () => {
  assert.equal(crc32(bytes('123456789')), 0xcbf43926);
  assert.equal(crc16(bytes('123456789')), 0xbb3d);
  assert.equal(crc32(new Uint8Array(0)), 0);
});

// Bytes that do not deflate: a xorshift generator's.
function noise(n) {
  let x = 0x9e3779b9;
  return Uint8Array.from({ length: n }, () => {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    return x & 0xff;
  });
}

// Files that deflate, that do not, empty, and a name not in ASCII.
const files = [
  { name: 'DOLL.CNF', bytes: bytes('(4,2)\r\n%body.kcf\r\n'.repeat(20)) },
  { name: 'noise.cel', bytes: noise(3000) },
  { name: 'empty.txt', bytes: new Uint8Array(0) },
  { name: 'ドレス.kcf', bytes: bytes('KiSS') },
];
const same = (got) => got.map((f) => [f.name, Buffer.from(f.bytes).toString('hex')]);

test('a .zip the page writes, read back by the page, every file byte for byte', async () => {
  const zip = new Uint8Array(await (await writeZip(files, new Date(2020, 5, 15, 12, 30, 10))).arrayBuffer());
  assert.deepEqual(same(await readZip(new Blob([zip]))), same(files));
  // The configuration deflated, the noise stored: each as it is smaller.
  const view = new DataView(zip.buffer);
  const second = 30 + 8 + view.getUint32(18, true);
  assert.deepEqual([view.getUint16(8, true), view.getUint16(second + 8, true)], [8, 0]);
  assert.equal(view.getUint32(second + 18, true), 3000, 'the noise stored whole');
});

test('an .lzh the page writes, read back by the page, every file byte for byte', { skip: !existsSync(lzhWasm) && 'built without lzh.wasm' }, async () => {
  const archive = new Uint8Array(await writeLzh(files).arrayBuffer());
  const r = (await loadLzh(readFileSync(lzhWasm))).unpack(archive);
  assert.equal(r.error, '');
  // An MS-DOS archive's capital name comes back in small letters.
  assert.deepEqual(same(r.files), same(files.map((f) => (f.name === 'DOLL.CNF' ? { ...f, name: 'doll.cnf' } : f))));
});

test('a name too long for a level-0 header is refused, not cut', () => {
  assert.throws(() => writeLzh([{ name: `${'a'.repeat(230)}.kcf`, bytes: new Uint8Array(1) }]), /too long/);
});

test('the configuration names the renamed palette on its "%" lines, at any line end, every other byte as it was', async () => {
  const { loadZova } = await import(pathToFileURL(join(webDir, 'zova.js')).href);
  const zova = await loadZova(readFileSync(join(webDir, 'zova.wasm')));
  const dress = kcf12([[0x000, 0xf00, 0x0f0]]);
  const blue = kcf12([[0x000, 0x00f, 0x0ff]]);
  const common = [['body.kcf', kcf12([[0x000, 0xfff, 0x888]])], ['a.cel', cel(8, 2, 1, 0, 0, [1, 2])], ['b.cel', cel(8, 1, 1, 0, 0, [2])]];
  for (const [cnf, want] of [
    ['(3,1)\n%body.kcf\n%dress.kcf\n#0 a.cel *1\n#1 b.cel\n$0 0,0 2,0\n', '(3,1)\n%body.kcf\n%blue.kcf\n#0 a.cel *1\n#1 b.cel\n$0 0,0 2,0\n'],
    ['(3,1)\r\n%body.kcf\r\n%DRESS.KCF ; the garments\r\n#0 a.cel *1\r\n#1 b.cel\r\n$0 0,0 2,0\r\n',
      '(3,1)\r\n%body.kcf\r\n%blue.kcf ; the garments\r\n#0 a.cel *1\r\n#1 b.cel\r\n$0 0,0 2,0\r\n'],
    ['(3,1)\r%body.kcf\r%  dress.kcf;x\r#0 a.cel *1\r#1 b.cel\r$0 0,0 2,0\r', '(3,1)\r%body.kcf\r%  blue.kcf;x\r#0 a.cel *1\r#1 b.cel\r$0 0,0 2,0\r'],
    // A lone CR among LFs; a folder; a name that only begins the same; the text ends at ^Z.
    ['(3,1)\n%body.kcf\r%sub\\dress.kcf\t\n;%dress.kcf\n%dresses.kcf\n#0 a.cel *1\n#1 b.cel\n$0 0,0 2,0\x1a%dress.kcf\n',
      '(3,1)\n%body.kcf\r%blue.kcf\t\n;%dress.kcf\n%dresses.kcf\n#0 a.cel *1\n#1 b.cel\n$0 0,0 2,0\x1a%dress.kcf\n'],
  ]) {
    const files = new Map([...common, ['d.cnf', bytes(cnf)], ['dress.kcf', dress], ['sub\\dress.kcf', dress], ['dresses.kcf', dress]]);
    const d = zova.drawSet(files, 'd.cnf', 0);
    const copy = withGroups(bytes(cnf), paletteRenames(d.palettes, 'dress.kcf', 'blue.kcf'));
    assert.equal(text(copy), want, JSON.stringify(cnf));
    // Read back: the same doll, drawn with the palette file under its new name.
    const back = zova.drawSet(new Map([...files, ['d.cnf', copy], ['blue.kcf', blue]]), 'd.cnf', 0);
    assert.deepEqual(back.palettes.map(p => p.name), d.palettes.map(p => (sameName(p.name, 'dress.kcf') ? 'blue.kcf' : p.name)), JSON.stringify(cnf));
    assert.deepEqual([back.drawn, back.reports], [true, []], JSON.stringify(cnf));
    assert.deepEqual(Array.from(back.rgb), Array.from(zova.drawSet(new Map([...files, ['dress.kcf', blue], ['sub\\dress.kcf', blue]]), 'd.cnf', 0).rgb), JSON.stringify(cnf));
  }
});

test('a report of one object in several sets is listed once with its sets, folded after four', () => {
  const past = (set) => `D.CNF:${8 + set}: object 2 of set ${set} lies past an edge of the playfield: moved to ${set},0`;
  const drawings = [0, 1, 2, 3, 4, 5, 6].map((set) => ({ set, reports: [
    ...(set < 6 ? [past(set)] : []), 'D.CNF:3: q.kcf has 1 group, the set uses group 1: its group 0 is drawn'] }));
  assert.deepEqual(reportsOf(drawings), [
    { line: past(0), sets: [0, 1, 2, 3, 4, 5] },
    { line: 'D.CNF:3: q.kcf has 1 group, the set uses group 1: its group 0 is drawn', sets: null },
  ]);
  assert.equal(languages.en.dollReportOfSets([0, 1, 2, 3, 4, 5]), 'Sets 0, 1, 2, 3 and 2 more: ');
  assert.equal(languages.en.dollReportOfSets([1, 2]), 'Sets 1, 2: ');
  assert.equal(languages.ja.dollReportOfSets([0, 1, 2, 3, 4, 5]), 'セット 0、1、2、3 ほか 2 個: ');
});

test('the pixels a change would touch: of the edited palette, in the group changed, by cel', () => {
  // 4 pixels: background, a.cel (palette 1) colour 3, b.cel (palette 0) colour 3, a.cel colour 5.
  const d = (set, group) => ({ set, drawn: true, cel: Uint8Array.from([0, 1, 2, 1]), index: Uint8Array.from([0, 3, 3, 5]),
    cels: [{ name: 'a.cel', palette: 1, bits: 8 }, { name: 'b.cel', palette: 0, bits: 8 }],
    palettes: [{ name: 'body.kcf', group: 0 }, { name: 'DRESS.KCF', group }] });
  assert.deepEqual(touched([d(0, 1), d(1, 1), d(2, 0)], 'dress.kcf', 1, [3, 5]), { total: 4, cels: [['a.cel', 4]] });
  assert.deepEqual(touched([d(0, 1)], 'dress.kcf', 0, [3, 5]), { total: 0, cels: [] });
  assert.deepEqual(touched([d(0, 0)], 'body.kcf', 0, [0, 3]), { total: 2, cels: [['', 1], ['b.cel', 1]] });
});

test('a palette file of the doll opens as the configuration names it, in any case', async () => {
  const { loadZova } = await import(pathToFileURL(join(webDir, 'zova.js')).href);
  const zova = await loadZova(readFileSync(join(webDir, 'zova.wasm')));
  globalThis.FileReaderSync ??= class {};
  const requests = dollRequests(zova);
  const kcf = Uint8Array.from([...bytes('KiSS'), 0x10, 12, 0, 0, 2, 0, 1, 0, ...new Array(20).fill(0), 0x12, 0x03, 0xf0, 0x0f]);
  requests.dollOpen({ files: [{ name: 'BODY.KCF', file: kcf }, { name: 'a.cel', file: bytes('KiSS') }] });
  const p = requests.dollPalette({ name: 'body.kcf' });
  assert.deepEqual([p.error, p.bitsPerColor, p.colorCount, p.groupCount, Array.from(p.groups[0])],
    [null, 12, 2, 1, [0x11, 0x33, 0x22, 0xff, 0xff, 0x00]]);
  assert.equal(requests.dollPalette({ name: 'gone.kcf' }).error, 'gone');
  assert.notEqual(requests.dollPalette({ name: 'a.cel' }).error, null, 'a cel is no palette');
});

test('edits drawn on the doll give the pixels of a full drawing, each set drawn again only where recolouring cannot', async () => {
  const { loadZova } = await import(pathToFileURL(join(webDir, 'zova.js')).href);
  const zova = await loadZova(readFileSync(join(webDir, 'zova.wasm')));
  globalThis.FileReaderSync ??= class {};
  const drawnSets = [];
  const drawSet = zova.drawSet.bind(zova);
  zova.drawSet = (...args) => (drawnSets.push(args[2]), drawSet(...args));
  const requests = dollRequests(zova);
  // p.kcf on two lines (0 and 2), q.kcf on line 1. a.cel reads colours 1-3 and 9 (beyond p.kcf's 4);
  // b.cel (4 bits) p.kcf again; c.cel q.kcf; set 1 has a veil of transparency over a.cel, set 2 a 32-bit cel.
  const cnf = '(8,3)\r%p.kcf\r%q.kcf\r%P.KCF\r#0 veil.cel :1 ;%t100\r#1 glass.cel :2\r#2 a.cel :0 1 2\r#3 b.cel *2 :0 1 2\r#4 c.cel *1 :0 1 2\r' +
    '$0 0,0 0,0 0,0 4,0 6,0\r$1 0,0 0,0 0,0 4,0 6,1\r$0 0,0 0,0 1,1 4,1 6,0\r';
  const files = [['d.cnf', bytes(cnf)], ['p.kcf', kcf12([[0x111, 0xf00, 0x0f0, 0x00f], [0x222, 0xff0, 0x0ff, 0xf0f]])],
    ['q.kcf', kcf12([[0x333, 0x888], [0x444, 0x999]])], ['veil.cel', cel(8, 2, 1, 0, 0, [1, 1])],
    ['glass.cel', cel32(1, 1, 0, 0, [[0, 0, 0, 100]])], ['a.cel', cel(8, 4, 1, 0, 0, [1, 2, 3, 9])],
    ['b.cel', cel(4, 2, 1, 0, 0, [2, 3])], ['c.cel', cel(8, 2, 1, 0, 0, [1, 1])]];
  requests.dollOpen({ files: files.map(([name, file]) => ({ name, file })) });
  requests.dollDraw({ cnf: 'd.cnf', extra: [], replacements: {} });
  const sources = new Map(files);
  const rgbOf = (rgba) => Array.from(rgba).filter((_, i) => i % 4 !== 3);
  const colours = (groups) => Uint8Array.from(groups.flat().flatMap((c) => [(c >> 8) * 17, ((c >> 4) & 15) * 17, (c & 15) * 17]));
  let groups = [[0x111, 0xf00, 0x0f0, 0x00f], [0x222, 0xff0, 0x0ff, 0xf0f]];
  const edits = [
    // [what, the groups after it, bits, the sets drawn again]
    ['the first drawing of an edit', groups, 12, [0, 1, 2]],
    ['colour 2 of group 0: set 2 blended', [[0x111, 0xf00, 0x0a0, 0x00f], groups[1]], 12, [2]],
    ['colours 1 and 3 of group 0', [[0x111, 0x0f0, 0x0a0, 0xfff], groups[1]], 12, [2]],
    ['colour 1 of group 1: set 1 blended', [[0x111, 0x0f0, 0x0a0, 0xfff], [0x222, 0x123, 0x0ff, 0xf0f]], 12, [1]],
    ['nothing changed', [[0x111, 0x0f0, 0x0a0, 0xfff], [0x222, 0x123, 0x0ff, 0xf0f]], 12, []],
    ['colour 0, the background', [[0x000, 0x0f0, 0x0a0, 0xfff], [0x222, 0x123, 0x0ff, 0xf0f]], 12, [0, 2]],
    ['24 bits, the same colours', [[0x000, 0x0f0, 0x0a0, 0xfff], [0x222, 0x123, 0x0ff, 0xf0f]], 24, []],
    ['a group more', [[0x000, 0x0f0, 0x0a0, 0xfff], [0x222, 0x123, 0x0ff, 0xf0f], [0x555, 0x666, 0x777, 0x888]], 24, [0, 1, 2]],
    ['a colour of the new group, drawn by no set', [[0x000, 0x0f0, 0x0a0, 0xfff], [0x222, 0x123, 0x0ff, 0xf0f], [0x555, 0x666, 0x777, 0xabc]], 24, []],
    ['colour 1 of group 0 again', [[0x000, 0xf0f, 0x0a0, 0xfff], [0x222, 0x123, 0x0ff, 0xf0f], [0x555, 0x666, 0x777, 0xabc]], 24, [2]],
  ];
  for (const [what, next, bits, again] of edits) {
    groups = next;
    drawnSets.length = 0;
    const reply = requests.dollDraw({ cnf: 'd.cnf', extra: [], replacements: { 'p.kcf': ':edited:' }, group: null,
      edited: { colours: colours(groups), groups: groups.length, count: 4, bits } });
    assert.deepEqual(drawnSets, again, `${what}: the sets drawn again`);
    const withEdited = new Map([...sources, [':edited:', reply.edited]]);
    assert.deepEqual(reply.drawings.map((d) => d.set), [0, 1, 2], what);
    for (const d of reply.drawings) {
      const full = drawSet(withEdited, 'd.cnf', d.set, { 'p.kcf': ':edited:' });
      const original = drawSet(sources, 'd.cnf', d.set).rgb;
      const mask = [...full.cel.keys()].map((p) => [0, 1, 2].some((k) => full.rgb[3 * p + k] !== original[3 * p + k]) ? 1 : 0);
      const label = `${what}: set ${d.set}`;
      assert.deepEqual(rgbOf(d.rgba), Array.from(full.rgb), label);
      assert.deepEqual([Array.from(d.cel), Array.from(d.index), d.reports], [Array.from(full.cel), Array.from(full.index), full.reports], label);
      assert.deepEqual([Array.from(d.diff.mask), d.diff.count], [mask, mask.filter(Boolean).length], label);
    }
  }
});
