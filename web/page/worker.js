// Runs zova for the page, off its main thread, through the API (zova.js).
// Requests are { id, type, ... }; every reply carries the request's id, and
// `failure` instead of the result when the module itself failed.

import { decodeConsole, loadZova, TextKinds } from '../zova.js';
import { loadLzh } from './lzh.js';
import { notAPalette, shortfall } from './warnings.js';
import { looksExchanged } from './exchange.js';
import { dollRequests, playRequests } from './doll-worker.js';
import { writePalette } from './preview.js';

let zova = null;
let lzhBytes = null; // lzh.wasm, instantiated when the first .lzh comes
let lzh = null;
const chosen = new Map(); // id → File, or the KiSS palette file an editor's palette converts to
const originals = new Map(); // id → { name, file, fit } of an editor's palette as chosen
const large = new Map(); // id → { name, file } of an editor's palette of more than 256 colours
const shiftJis = new TextDecoder('shift_jis');

// A chosen file as the API's source, read in blocks: a small file costs one
// read of the system's, where the module's 8 KiB pieces of a File would
// each cost one. Only the block last read is kept, and not after close.
const Block = 16384;
const reader = new FileReaderSync();

function blockSource(file) {
  let start = 0;
  let block = null;
  return {
    read(position, into) {
      let n = 0;
      while (n < into.length && position + n < file.size) {
        const at = position + n;
        if (!block || at < start || at >= start + block.length) {
          start = at;
          // A File of one block is read as it is: slicing one costs as much again.
          const piece = at === 0 && file.size <= Block ? file : file.slice(at, at + Block);
          block = new Uint8Array(reader.readAsArrayBuffer(piece));
          if (block.length === 0) break;
        }
        const piece = block.subarray(at - start, at - start + into.length - n);
        into.set(piece, n);
        n += piece.length;
      }
      return n;
    },
    close() {
      block = null;
    },
  };
}

// A chosen file that can no longer be read (gone from the disk, or a folder
// that was dropped) is left out of the run's files, so that zova reports it
// as it reports a missing file at the console. The first block read here is
// the one the module then reads from.
function readable(source) {
  try {
    source.read(0, new Uint8Array(1));
    return true;
  } catch {
    return false;
  }
}

// What the page shows of one file: the reader's result and the file's size
// (which the page's thread would have to ask the system for).
function palette(file) {
  const size = file instanceof Blob ? file.size : file.length;
  let source = file instanceof Blob ? blockSource(file) : file;
  // No source at all is a file that cannot be opened, and zova says so.
  if (file instanceof Blob && !readable(source)) source = undefined;
  const head = file instanceof Blob ? new Uint8Array(12) : file.subarray(0, 12);
  if (file instanceof Blob && source) source.read(0, head);
  const p = zova.readPalette(source);
  return {
    size,
    warning: source ? notAPalette(head, size) : null,
    error: p.error,
    shortfall: source && p.error ? shortfall(head, size) : null,
    lines: shiftJis.decode(p.console),
    groupCount: p.groupCount,
    colorCount: p.colorCount,
    bitsPerColor: p.bitsPerColor,
    groups: p.groups,
  };
}

// The file `id` as the page shows it, converted with `fit` (or none) where
// it is an editor's palette, and kept for the runs.
function imported(id, name, file, fit) {
  const source = file instanceof Blob ? blockSource(file) : file;
  const converted = readable(source) ? zova.importPalette(name, source, 24, fit) : { format: 'kcf' };
  source.close?.();
  if (converted.format && converted.format !== 'kcf') {
    chosen.set(id, converted.kcf);
    originals.set(id, { name, file, fit });
    const names = converted.names.some(Boolean) ? converted.names : null;
    const more = converted.total > 256 ? { total: converted.total, fit } : {};
    return { ...palette(converted.kcf), format: converted.format, names, ...more };
  }
  chosen.set(id, file);
  originals.delete(id);
  const p = palette(file);
  if (converted.error && looksExchanged(name)) p.exchangeError = converted.error;
  if (converted.error && converted.total > 256) {
    // An editor's palette, not a headerless KiSS palette of the wrong size.
    large.set(id, { name, file });
    Object.assign(p, { total: converted.total, fit, warning: null });
  }
  // Not read as a palette: shown as what it is, neither offered nor edited as one.
  p.unread = Boolean(p.warning || p.exchangeError || converted.total > 256);
  return p;
}

const requests = {
  // { file: a .lzh } → { files: [{ name, bytes }], error: '' or what is wrong }
  // The files before a damaged one are given too.
  async unlzh({ file }) {
    if (!lzhBytes) return { files: [], error: 'this page was built without .lzh', fault: 'cannotLzh', name: '' };
    lzh ??= await loadLzh(lzhBytes);
    return lzh.unpack(new Uint8Array(await file.arrayBuffer()));
  },

  // { wasm: bytes of zova.wasm, lzh: bytes of lzh.wasm or null }
  //   → { texts: { ja, en: { kind: decoded text } }, usage: { ja, en } }
  async init({ wasm, lzh: lzhWasm }) {
    lzhBytes = lzhWasm ?? null;
    zova = await loadZova(wasm);
    Object.assign(requests, dollRequests(zova), playRequests(() => loadZova(wasm)));
    const decoded = language => {
      const texts = zova.texts(language);
      return Object.fromEntries(TextKinds.map((kind, i) => [kind, shiftJis.decode(texts[i])]));
    };
    const usage = language => (zova.usage ? shiftJis.decode(zova.usage(language)) : '');
    return { texts: { ja: decoded('ja'), en: decoded('en') }, usage: { ja: usage('ja'), en: usage('en') } };
  },
  // { files: [{ id, name, file }] } → { palettes: [palette, in the same order] }
  // The files are kept for the runs, by id: a palette of an image editor as
  // the KiSS palette file it converts to, its palette telling the format it
  // came from (`format`), or why it could not be (`exchangeError`); `unread`
  // where the page did not read the file as a palette (a warning, an
  // editor's palette not converted).
  // One of more than 256 colours also gives `total`, its colours, and waits
  // for a fit.
  read({ files }) {
    return { palettes: files.map(({ id, name, file }) => imported(id, name, file, null)) };
  },
  // { fileId, fit: '-s16', '-s256' or '-k' } → { palette }: the file of more
  // than 256 colours `fileId` converted as zova-pal's switch `fit` converts it; its
  // palette tells `fit`, or why it could not be (`exchangeError`).
  fit({ fileId, fit }) {
    const { name, file } = large.get(fileId);
    return { palette: imported(fileId, name, file, fit) };
  },
  // { fileId } of a chosen file or { bytes } of a KiSS palette file, format,
  // group, name → { bytes, error }: the group in that format, as zova-pal
  // writes it. An editor's palette goes from the file as chosen, with its
  // names, and as kcf is the file it converted to.
  export({ fileId, bytes, format, group, name }) {
    const original = bytes ? null : originals.get(fileId);
    if (original && format === 'kcf') return { bytes: chosen.get(fileId), error: null };
    // A palette split into groups goes a group at a time, as from any KiSS palette file.
    if (original && original.fit !== '-s16' && original.fit !== '-s256') {
      const source = original.file instanceof Blob ? blockSource(original.file) : original.file;
      return zova.convertPalette(original.name, source, format, name, original.fit);
    }
    const file = bytes ?? chosen.get(fileId);
    const source = file instanceof Blob ? blockSource(file) : file;
    return zova.exportPalette(source, format, group, name);
  },
  // { groups: [a hex list a group], bits, name } → { bytes, error }: the
  // KiSS palette file zova writes, at `bits` bits, of those groups, each
  // converted from its list as zova-pal converts one.
  build({ groups, bits, name }) {
    return writePalette(zova, groups, bits, name);
  },
  // { ids } → nothing: the files are no longer chosen.
  forget({ ids }) {
    for (const id of ids) (chosen.delete(id), originals.delete(id), large.delete(id));
    return null;
  },
  // { args, files: [{ name, id }], output: name or null }
  //   → { text, status, outcome, output: null or { bytes, palette } }
  run({ args, files, output }) {
    const sources = files
      .map(f => [f.name, chosen.get(f.id)])
      .map(([name, file]) => [name, file instanceof Blob ? blockSource(file) : file])
      .filter(([, source]) => source && (ArrayBuffer.isView(source) || readable(source)));
    const r = zova.run(args, new Map(sources));
    const bytes = output === null ? undefined : r.files.get(output);
    return {
      // zova prints a file's name without the hyphen that "--name" adds.
      text: decodeConsole(r.console, [...args, ...files.map(f => f.name)]),
      status: r.status,
      outcome: r.outcome,
      output: bytes === undefined ? null : { bytes, palette: palette(bytes) },
    };
  },
};

// One request at a time, in order: a read that arrives while the module is
// still loading waits for it.
let queue = Promise.resolve();
self.onmessage = ({ data }) => {
  queue = queue.then(async () => {
    let reply;
    try {
      reply = await requests[data.type](data);
    } catch (e) {
      reply = { failure: String((e && e.message) || e) };
    }
    // A reply's `transfer`: its buffers, handed over rather than copied.
    const { transfer = [], ...rest } = reply ?? {};
    if (reply) self.postMessage({ id: data.id, ...rest }, transfer);
  });
};
