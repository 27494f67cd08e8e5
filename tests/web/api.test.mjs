// The JavaScript API of the web build against the native build: the same
// arguments and files give the same console bytes, status and output bytes.
// ZOVA_WEB_DIR is the web build's directory, ZOVA_NATIVE the native zova.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

const webDir = process.env.ZOVA_WEB_DIR;
const native = process.env.ZOVA_NATIVE;
const examples = new URL('../../examples/', import.meta.url);
const { loadZova, decodeConsole, ErrorKinds, TextKinds } = await import(path.join(webDir, 'zova.js'));
const zova = await loadZova(fs.readFileSync(path.join(webDir, 'zova.wasm')));

const example = (name) => new Uint8Array(fs.readFileSync(new URL(name, examples)));

// A "KiSS" header: magic, mark, depth, reserved, colours, groups, reserved.
function header(bits, colors, groups, { mark = 0x10, reserved = [] } = {}) {
  const h = new Uint8Array(32);
  h.set([0x4b, 0x69, 0x53, 0x53, mark, bits]);
  h[8] = colors & 0xff;
  h[9] = colors >> 8;
  h[10] = groups & 0xff;
  h[11] = groups >> 8;
  for (const [offset, value] of reserved) h[offset] = value;
  return h;
}

// Header and records whose bytes follow from their position and `start`.
function kcf(bits, colors, groups, start = 0, options = {}) {
  const size = colors * groups * (bits === 12 ? 2 : 3);
  const file = new Uint8Array(32 + size);
  file.set(header(bits, colors, groups, options));
  for (let i = 0; i < size; ++i) file[32 + i] = (i * 7 + start * 31 + 1) & 0xff;
  return file;
}

const fixtures = {
  'wheel12.kcf': example('wheel12.kcf'),
  'grey24.kcf': example('grey24.kcf'),
  'legacy.kcf': example('legacy.kcf'),
  'a12.kcf': kcf(12, 16, 3, 1),
  'b24.kcf': kcf(24, 256, 2, 2),
  'big.kcf': kcf(12, 16, 31, 3),
  'reserved.kcf': kcf(12, 16, 1, 4, { reserved: [[7, 1], [14, 0x80], [15, 2], [31, 9]] }),
  'short.kcf': kcf(24, 16, 2, 5).subarray(0, 32 + 40),
  'stub.kcf': header(12, 16, 1).subarray(0, 20),
  'badmark.kcf': kcf(12, 16, 1, 6, { mark: 0x11 }),
  'bad16.kcf': kcf(16, 16, 1, 7),
  'wide.kcf': header(24, 300, 1),
  'old.kcf': new Uint8Array(320).map((_, i) => (i * 13) & 0xff),
  'tiny': new Uint8Array([1, 2, 3]),
  'empty.kcf': new Uint8Array(0),
  '-dash.kcf': kcf(12, 4, 1, 8),
};

// Runs the native binary in a directory holding the fixtures.
function runNative(args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zova-api-'));
  try {
    for (const [name, bytes] of Object.entries(fixtures)) fs.writeFileSync(path.join(dir, name), bytes);
    const before = new Set(fs.readdirSync(dir));
    const r = spawnSync(native, args, { cwd: dir });
    const files = new Map();
    for (const name of fs.readdirSync(dir)) {
      const bytes = new Uint8Array(fs.readFileSync(path.join(dir, name)));
      if (!before.has(name) || !Buffer.from(bytes).equals(Buffer.from(fixtures[name]))) {
        files.set(name, bytes);
      }
    }
    // Usage line 1 names the platform, the one line where the builds differ.
    const stdout = r.stdout.toString('latin1').replace(/^ZOVA v1\.02 for Linux\n/, 'ZOVA v1.02 for Web\n');
    return { console: new Uint8Array(Buffer.from(stdout, 'latin1')), status: r.status, files };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

const runs = [
  ['no arguments', []],
  ['the examples', ['wheel12.kcf', 'grey24.kcf', 'legacy.kcf', '/oall.kcf']],
  ['bad, short and missing files', ['badmark.kcf', 'bad16.kcf', 'wide.kcf', 'short.kcf', 'stub.kcf',
    'nothere.kcf', 'empty.kcf', 'a12.kcf', '/oout.kcf']],
  ['too many groups', ['big.kcf', 'a12.kcf', 'wheel12.kcf', '/oout.kcf']],
  ['too many groups, one skipped', ['big.kcf', 'a12.kcf', '/s1', '/oout.kcf']],
  ['bad switches', ['/p11', '/p-1', '/s-1', '/c257', '/c-1', '/b16', '/x', '/', '-', '/s11',
    'a12.kcf', '/oout.kcf']],
  ['wrapping switch numbers', ['/p4294967306', '/c+20x', '/s 1', 'a12.kcf', '/oout.kcf']],
  ['every override', ['a12.kcf', 'b24.kcf', '/b12', '/p3', '/c20', '/oout.kcf']],
  ['12 bits written as 24', ['a12.kcf', '/b24', '/oout.kcf']],
  ['24 bits written as 12', ['b24.kcf', '/B12', '/Oout.kcf']],
  ['more groups than merged', ['wheel12.kcf', '/p10', '/c256', '/oout.kcf']],
  ['legacy files', ['old.kcf', 'tiny', 'legacy.kcf', '/s2', '/oout.kcf']],
  ['reserved bytes', ['reserved.kcf', 'a12.kcf', '/oout.kcf']],
  ['a name with a hyphen', ['--dash.kcf', '/oout.kcf']],
  ['no input read', ['/oout.kcf']],
  ['no depth to write', ['nothere.kcf', '/p2', '/c4', '/oout.kcf']],
  ['an empty output name', ['a12.kcf', '/o']],
  ['an input replaced', ['a12.kcf', 'wheel12.kcf', '/oa12.kcf']],
  ['a failed write keeps the old file', ['/p2', '/c4', '/owheel12.kcf']],
  ['no output', ['a12.kcf', 'b24.kcf', '/s1']],
];

for (const [label, args] of runs) {
  test(`a run as the native build's: ${label}`, { skip: !native && 'ZOVA_NATIVE is not set' }, () => {
    const expected = runNative(args);
    const got = zova.run(args, new Map(Object.entries(fixtures)));
    assert.equal(decodeConsole(got.console, args), decodeConsole(expected.console, args));
    assert.deepEqual(got.console, expected.console);
    assert.equal(got.status, expected.status);
    assert.deepEqual(got.files, expected.files);
  });
}

test('run tells what each argument did: switches, files merged and skipped, the output', () => {
  const rows = [
    { label: 'every kind of argument',
      args: ['/s1', '/x', 'a12.kcf', 'nothere.kcf', 'short.kcf', 'badmark.kcf', 'big.kcf', 'old.kcf',
        'reserved.kcf', '/p3', '/oout.kcf'],
      outcome: {
        arguments: [
          { kind: 'switch', refused: null },
          { kind: 'switch', refused: { type: ErrorKinds.BadSwitch, num: 0 } },
          { kind: 'file', merged: { groups: 3, colors: 16, bits: 12, legacy: false, reserved: false, dropped: 1, firstRow: 0 }, error: null },
          { kind: 'file', merged: null, error: { type: ErrorKinds.Open, num: 0 } },
          { kind: 'file', merged: null, error: { type: ErrorKinds.Read, num: 0 } },
          { kind: 'file', merged: null, error: { type: ErrorKinds.BadFile, num: 0 } },
          // 2 + 30 groups: all 32 rows full.
          { kind: 'file', merged: { groups: 31, colors: 16, bits: 12, legacy: false, reserved: false, dropped: 1, firstRow: 2 }, error: null },
          { kind: 'file', merged: null, error: { type: ErrorKinds.TooManyGroups, num: 0 } },
          // Its one group dropped: nothing more to hold.
          { kind: 'file', merged: { groups: 1, colors: 16, bits: 12, legacy: false, reserved: true, dropped: 1, firstRow: 32 }, error: null },
          { kind: 'switch', refused: null },
          { kind: 'switch', refused: null },
        ],
        merged: { groups: 32, colors: 16, bits: 12 },
        output: { groups: 3, colors: 16, bits: 12, error: null },
      } },
    { label: 'no output', args: ['b24.kcf', 'old.kcf'], outcome: {
      arguments: [
        { kind: 'file', merged: { groups: 2, colors: 256, bits: 24, legacy: false, reserved: false, dropped: 0, firstRow: 0 }, error: null },
        { kind: 'file', merged: { groups: 10, colors: 16, bits: 12, legacy: true, reserved: false, dropped: 0, firstRow: 2 }, error: null },
      ],
      merged: { groups: 12, colors: 256, bits: 24 }, output: null } },
    { label: 'an output that cannot be made', args: ['/o'], outcome: {
      arguments: [{ kind: 'switch', refused: null }],
      merged: { groups: 0, colors: 0, bits: 0 },
      output: { groups: 0, colors: 0, bits: 0, error: { type: ErrorKinds.Open, num: 0 } } } },
    { label: 'the usage text', args: [], outcome: { arguments: [], merged: null, output: null } },
  ];
  for (const row of rows) {
    assert.deepEqual(zova.run(row.args, new Map(Object.entries(fixtures))).outcome, row.outcome, row.label);
  }
});

test('usage line 1 names the web build', () => {
  const text = new TextDecoder().decode(zova.run([], {}).console);
  assert.equal(text.split('\n')[0], 'ZOVA v1.02 for Web');
});

test('every kind of source is read in pieces', () => {
  const bytes = fixtures['wheel12.kcf'];
  const pieces = [];
  const sources = {
    'array.kcf': bytes,
    'buffer.kcf': bytes.slice().buffer,
    'reader.kcf': {
      read(position, into) {
        const n = Math.min(7, into.length, bytes.length - position);
        into.set(bytes.subarray(position, position + n));
        pieces.push(n);
        return n;
      },
    },
  };
  const r = zova.run(['array.kcf', 'buffer.kcf', 'reader.kcf', '/oout.kcf'], sources);
  assert.equal(r.status, 0);
  assert.ok(pieces.length > 1 && pieces.every((n) => n <= 7));
  const out = zova.readPalette(r.files.get('out.kcf'));
  assert.equal(out.groupCount, 6);
});

test('a source that fails is a read error and leaves the run going', () => {
  const failing = { read: () => { throw new Error('gone'); } };
  const r = zova.run(['gone.kcf', 'a.kcf'], { 'gone.kcf': failing, 'a.kcf': fixtures['a12.kcf'] });
  const text = decodeConsole(r.console, ['gone.kcf', 'a.kcf']);
  assert.match(text, /^gone.kcfを解析中...\nファイルの読み込みに失敗しました。\ngone.kcfをスキップします。\na.kcfを解析中...\n/);
  assert.equal(r.status, 0);
});

test('a source that claims a count the request cannot hold is a read error', () => {
  const counts = [
    ['one more than asked', (into) => into.length + 1],
    ['a mebibyte into a small request', () => 1 << 20],
    ['negative', () => -1],
    ['a fraction', () => 1.5],
    ['not a number', () => NaN],
    ['infinite', () => Infinity],
    ['a string', () => '32'],
    ['nothing', () => undefined],
  ];
  const header = fixtures['a12.kcf'].subarray(0, 32);
  for (const [label, count] of counts) {
    // Fills what it was asked for with a valid header, then lies about it.
    const lying = { read: (position, into) => { into.set(header.subarray(0, into.length)); return count(into); } };
    const r = zova.run(['lie.kcf', '/oout.kcf'], { 'lie.kcf': lying });
    assert.equal(decodeConsole(r.console, ['lie.kcf', 'out.kcf']),
      'lie.kcfを解析中...\nファイルの読み込みに失敗しました。\nlie.kcfをスキップします。\n' +
      'out.kcfに出力中...\nパレット組数 = 0  色数 = 0  １色あたりのビット数 = 0\n', label);
    assert.equal(r.status, 0, label);
    assert.deepEqual(r.files.get('out.kcf'), new Uint8Array(32), label);
  }
});

test('the files of a launcher: create refuses, write reports its error number', () => {
  const files = (write) => ({
    get: (name) => fixtures[name],
    has: (name) => name in fixtures,
    create: (name) => name !== 'locked.kcf',
    write,
  });
  const refused = zova.run(['a12.kcf', '/olocked.kcf'], files(() => 0));
  assert.equal(refused.status, 1);
  assert.match(decodeConsole(refused.console), /ファイルのオープンに失敗しました。\n$/);

  const full = zova.run(['a12.kcf', '/oout.kcf'], files(() => 28));
  assert.equal(full.status, 1);
  assert.match(decodeConsole(full.console), /致命的なエラーが発生しました。\ntype=1 num=28\n$/);
  assert.equal(full.files.size, 0);
});

// 12-bit nibbles n read as 17 n; 24-bit bytes as they are; a legacy file as
// ten 16-colour groups of 12-bit records.
test('readPalette gives the reader\'s colours', () => {
  const wheel = zova.readPalette(fixtures['wheel12.kcf']);
  assert.equal(wheel.error, null);
  assert.deepEqual([wheel.groupCount, wheel.colorCount, wheel.bitsPerColor], [2, 16, 12]);
  const record = fixtures['wheel12.kcf'].subarray(32, 34);
  assert.deepEqual([...wheel.groups[0].subarray(0, 3)],
    [(record[0] >> 4) * 17, (record[1] & 15) * 17, (record[0] & 15) * 17]);
  assert.ok(wheel.groups.every((g) => g.length === 16 * 3));

  const grey = zova.readPalette(fixtures['b24.kcf']);
  assert.deepEqual([grey.groupCount, grey.colorCount, grey.bitsPerColor], [2, 256, 24]);
  assert.deepEqual(grey.groups[1], fixtures['b24.kcf'].subarray(32 + 768, 32 + 1536));

  const old = zova.readPalette(fixtures['old.kcf']);
  assert.deepEqual([old.groupCount, old.colorCount, old.bitsPerColor], [10, 16, 12]);
  assert.deepEqual([...old.groups[9].subarray(45, 48)],
    [(fixtures['old.kcf'][318] >> 4) * 17, (fixtures['old.kcf'][319] & 15) * 17,
      (fixtures['old.kcf'][318] & 15) * 17]);
  assert.match(decodeConsole(old.console), /^旧フォーマットです。\n/);

  for (const [name, legacy, reserved] of [['wheel12.kcf', false, false], ['old.kcf', true, false],
    ['reserved.kcf', false, true], ['badmark.kcf', false, false]]) {
    const p = zova.readPalette(fixtures[name]);
    assert.deepEqual([p.legacy, p.reserved], [legacy, reserved], `${name}: headerless, reserved bytes set`);
  }
});

test('readPalette gives the reader\'s error kinds', () => {
  const badFile = 'KCFファイルが不正です。\n';
  const readFailed = 'ファイルの読み込みに失敗しました。\n';
  const cases = [
    ['a bad mark', fixtures['badmark.kcf'], ErrorKinds.BadFile, badFile],
    ['a depth of 16', fixtures['bad16.kcf'], ErrorKinds.BadFile, badFile],
    ['300 colours', fixtures['wide.kcf'], ErrorKinds.BadFile, badFile],
    ['cut short', fixtures['short.kcf'], ErrorKinds.Read, readFailed],
    ['a short header', fixtures['stub.kcf'], ErrorKinds.Read, readFailed],
    ['33 groups', kcf(12, 1, 33), ErrorKinds.TooManyGroups, 'パレット組数が 32 を越えました。\n'],
    ['no file', undefined, ErrorKinds.Open, 'ファイルのオープンに失敗しました。\n'],
  ];
  for (const [label, bytes, type, report] of cases) {
    const r = zova.readPalette(bytes);
    assert.deepEqual(r.error, { type, num: 0 }, label);
    assert.equal(r.groups.length, 0, label);
    // zova's own report, as a run prints it for the file.
    assert.equal(decodeConsole(r.console), report, label);
  }
});

test('the texts are the console\'s', () => {
  const texts = zova.texts();
  assert.equal(texts.length, TextKinds.length);
  const sjis = new TextDecoder('shift_jis');
  assert.equal(sjis.decode(texts[TextKinds.indexOf('Analysing')]), 'を解析中...');
  assert.equal(sjis.decode(texts[TextKinds.indexOf('ErrorUndefined')]), '未定義のエラーです。\n');
});

test('the texts in each language, kind by kind', () => {
  const sjis = new TextDecoder('shift_jis');
  const ascii = new TextDecoder('ascii');
  const cases = {
    Analysing: ['を解析中...', ': analysing...'],
    Skipping: ['をスキップします。', ': skipped.'],
    Writing: ['に出力中...', ': writing...'],
    LegacyFormat: ['旧フォーマットです。', 'Old format (no header).'],
    ReservedNotZero: ['予約領域が０ではありません。未知のフォーマットであるかもしれませんが、処理を続行します。',
      'The reserved header bytes are not 0. The format may be unknown, but reading goes on.'],
    SkipCountBefore: ['各ファイルの', 'Skipping the first '],
    SkipCountAfter: ['組みのパレットをスキップして処理します。', ' group(s) of every file.'],
    InfoGroups: ['パレット組数 = ', 'groups = '],
    InfoColors: ['  色数 = ', '  colours = '],
    InfoBits: ['  １色あたりのビット数 = ', '  bits per colour = '],
    ErrorFatal: ['致命的なエラーが発生しました。\n', 'A fatal error occurred.\n'],
    ErrorOpen: ['ファイルのオープンに失敗しました。\n', 'Cannot open the file.\n'],
    ErrorRead: ['ファイルの読み込みに失敗しました。\n', 'Cannot read the file.\n'],
    ErrorBadFile: ['KCFファイルが不正です。\n', 'Not a valid KCF palette file.\n'],
    ErrorTooManyGroupsBefore: ['パレット組数が ', 'More than '],
    ErrorTooManyGroupsAfter: [' を越えました。\n', ' palette groups in all.\n'],
    ErrorBadSwitch: ['オプションスイッチが不正です。\n', 'is not a valid switch.\n'],
    ErrorUndefined: ['未定義のエラーです。\n', 'Undefined error.\n'],
  };
  assert.deepEqual(Object.keys(cases), TextKinds);
  const [ja, en, byDefault] = [zova.texts('ja'), zova.texts('en'), zova.texts()];
  assert.deepEqual(ja, byDefault);
  TextKinds.forEach((kind, i) => {
    assert.equal(sjis.decode(ja[i]), cases[kind][0], kind);
    assert.ok(en[i].every((b) => b < 0x80), `${kind}: plain ASCII`);
    assert.equal(ascii.decode(en[i]), cases[kind][1], kind);
  });
});

test('the usage text in each language', () => {
  // In Japanese, what a run with no arguments prints.
  assert.deepEqual(zova.usage('ja'), zova.run([], {}).console);
  assert.deepEqual(zova.usage(), zova.usage('ja'));
  assert.equal(new TextDecoder().decode(zova.usage('en')), [
    'ZOVA v1.02 for Web',
    'usage : ZOVA [option(s)] filename(s)',
    '         /oNAME  NAME:output file name',
    '         /bN        N:bits per colour (12|24)',
    '         /pN        N:palette groups (at most 10)',
    '         /cN        N:colours (at most 256)',
    '         /sN        N:palette groups to skip',
    ''].join('\n'));
});

test('a language that is neither ja nor en is refused', () => {
  for (const language of ['EN', 'fr', '', null, 1]) {
    assert.throws(() => zova.texts(language), RangeError, String(language));
    assert.throws(() => zova.usage(language), RangeError, String(language));
  }
});

// Each raise unwinds the module's frames and lands in its scope; the stack
// they used is given back, or the fixed 64 KiB stack would run out.
test('10,000 raises in each of the three scopes, and the next run as good', () => {
  const names = Array.from({ length: 10000 }, (_, i) => `bad${i}.kcf`);
  const files = new Map(names.map((n) => [n, fixtures['badmark.kcf']]));
  const switches = Array.from({ length: 10000 }, () => '/p11');
  for (let round = 0; round < 3; ++round) {
    const r = zova.run([...names, ...switches, '/p2', '/c4', '/oout.kcf'], files);
    assert.equal(r.status, 1);
    const lines = decodeConsole(r.console).split('\n');
    // Every file, then the output, is a bad file.
    assert.equal(lines.filter((l) => l === 'KCFファイルが不正です。').length, 10001);
    assert.equal(lines.filter((l) => l === '/p11 オプションスイッチが不正です。').length, 10000);
    assert.deepEqual(lines.slice(-2), ['KCFファイルが不正です。', '']);
  }
  const good = zova.run(['wheel12.kcf', '/oout.kcf'], fixtures);
  assert.equal(good.status, 0);
  assert.equal(good.files.get('out.kcf').length, 32 + 2 * 16 * 2);
});

test('an argument list larger than the module takes is refused before the run', () => {
  assert.throws(() => zova.run([new Array(1 << 21).fill('x').join('')], {}), RangeError);
  assert.equal(zova.run(['wheel12.kcf'], fixtures).status, 0);
});
