// zova's JavaScript API: the WebAssembly build of zova, the same in a browser,
// a worker and Node. Each function makes one call into the module; files go in
// and out as bytes, read in pieces through the module's own reads.
//
//   const zova = await loadZova(wasmBytes);
//   const { console: out, status, files, outcome } =
//     zova.run(['a.kcf', 'b.kcf', '/oall.kcf'], new Map([['a.kcf', bytesA], ['b.kcf', bytesB]]));
//   const english = zova.texts('en');  // the core's texts in English, as TextKinds orders them
//   const help = zova.usage('en');      // the usage text in English

// Names of the core's fixed texts, in the order of its Text kinds.
export const TextKinds = Object.freeze([
  'Analysing', 'Skipping', 'Writing', 'LegacyFormat', 'ReservedNotZero', 'SkipCountBefore',
  'SkipCountAfter', 'InfoGroups', 'InfoColors', 'InfoBits', 'ErrorFatal', 'ErrorOpen', 'ErrorRead',
  'ErrorBadFile', 'ErrorTooManyGroupsBefore', 'ErrorTooManyGroupsAfter', 'ErrorBadSwitch',
  'ErrorUndefined',
]);

// The `type` of an error record.
export const ErrorKinds = Object.freeze({
  Fatal: 1, Open: 2, Read: 3, BadFile: 4, TooManyGroups: 5, BadSwitch: 6,
});

// The languages of the core's texts: their codes in the module.
const Languages = Object.freeze({ ja: 0, en: 1 });

function languageCode(language) {
  if (!Object.prototype.hasOwnProperty.call(Languages, language)) {
    throw new RangeError(`a language is 'ja' or 'en', not ${String(language)}`);
  }
  return Languages[language];
}

// The palette formats that importPalette tells and exportPalette writes, in
// the order of the module's own list (index 0: none), and the extension each
// is written with.
export const PaletteFormats = Object.freeze(
  [null, 'kcf', 'jasc', 'gimp', 'riff', 'act', 'aco', 'paintnet', 'hex', 'png', 'gif', 'ase']);
export const PaletteExtensions = Object.freeze({
  kcf: '.kcf', jasc: '.pal', gimp: '.gpl', riff: '.pal', act: '.act', aco: '.aco',
  paintnet: '.txt', hex: '.hex', png: '.png', gif: '.gif', ase: '.ase',
});

// The name of the KiSS palette file a palette file `name` converts to: its
// extension replaced by .kcf.
export function kcfName(name) {
  const base = String(name).replace(/\.[^./\\:]*$/, '');
  const out = `${base}.kcf`;
  return out === name ? `${name}.kcf` : out;
}

// The fits of importPalette, as zova-pal's switches, by their codes in the
// module.
const Fits = Object.freeze({ '-k': 1, '-s16': 16, '-s256': 256 });

function fitCode(fit) {
  if (fit === null || fit === undefined) return 0;
  if (!Object.prototype.hasOwnProperty.call(Fits, fit)) {
    throw new RangeError(`a fit is '-s16', '-s256' or '-k', not ${String(fit)}`);
  }
  return Fits[fit];
}

// Bytes of one colour's name in the module, its NUL included.
// The events of play, by the module's codes (zova_play_step).
const PlayKinds = Object.freeze(['press', 'move', 'release', 'set', 'group', 'wait']);

const ConsoleHandle = 1;
const ProgramName = 'zova';
// The name under which readPalette hands its one file to the module.
const PaletteName = 'palette';
// What a write to a handle that is not open reports, as the system would.
const BadHandle = 9;

// The events of the module's observe (src/platform/web/imports.h).
const Observed = Object.freeze({
  SwitchRead: 1, SwitchRefused: 2, FileMerged: 3, FileSkipped: 4, Merged: 5, OutputCounts: 6,
  OutputWritten: 7, OutputFailed: 8,
});
const ObserveWords = 7;

// Adds one event of a run to its outcome (see Zova.run).
function observed(outcome, event, arg, type, num, words) {
  const error = { type, num };
  const counts = () => ({ groups: words[0], colors: words[1], bits: words[2] });
  const at = arg - 1;
  switch (event) {
    case Observed.SwitchRead: outcome.arguments[at] = { kind: 'switch', refused: null }; break;
    case Observed.SwitchRefused: outcome.arguments[at] = { kind: 'switch', refused: error }; break;
    case Observed.FileMerged: {
      const [groups, colors, bits, legacy, reserved, dropped, firstRow] = words;
      outcome.arguments[at] = {
        kind: 'file',
        merged: { groups, colors, bits, legacy: legacy !== 0, reserved: reserved !== 0, dropped, firstRow },
        error: null,
      };
      break;
    }
    case Observed.FileSkipped: outcome.arguments[at] = { kind: 'file', merged: null, error }; break;
    case Observed.Merged: outcome.merged = counts(); break;
    case Observed.OutputCounts: outcome.output = { ...counts(), error: null }; break;
    case Observed.OutputWritten: break;
    case Observed.OutputFailed: outcome.output.error = error; break;
  }
}

// Thrown by the module's raise and caught by the innermost protect.
const raised = Symbol('zova raise');

const encoder = new TextEncoder();

// `files`, the files of a run, is a Map or a plain object from names to
// sources, or an object of its own with get(name) and, where it likes,
// has(name), create(name) → boolean and write(name, bytes, whole) → 0 or an
// error number, through which a console launcher puts the output on disk.

// A source of bytes read in pieces: { read(position, into) → count, close?() };
// a count that is not a whole number from 0 to into.length is a read error.
function openSource(source) {
  if (source instanceof ArrayBuffer) source = new Uint8Array(source);
  if (ArrayBuffer.isView(source)) {
    const bytes = new Uint8Array(source.buffer, source.byteOffset, source.byteLength);
    return {
      read(position, into) {
        const piece = bytes.subarray(position, position + into.length);
        into.set(piece);
        return piece.length;
      },
    };
  }
  if (typeof Blob !== 'undefined' && source instanceof Blob) {
    // Only workers can read a Blob synchronously.
    const reader = new FileReaderSync();
    return {
      read(position, into) {
        const piece = reader.readAsArrayBuffer(source.slice(position, position + into.length));
        into.set(new Uint8Array(piece));
        return piece.byteLength;
      },
    };
  }
  if (source && typeof source.read === 'function') return source;
  throw new TypeError('a file is a Uint8Array, an ArrayBuffer, a Blob or { read(position, into) }');
}

function lookup(files, name) {
  if (files == null) return undefined;
  if (typeof files.get === 'function') return files.get(name);
  return Object.prototype.hasOwnProperty.call(files, name) ? files[name] : undefined;
}

function contains(files, name) {
  if (files != null && typeof files.has === 'function') return files.has(name);
  return lookup(files, name) !== undefined;
}

// Whether the output `name` can be made: the files' own create(name) where
// they have one; any name but the empty one otherwise.
function canCreate(files, name) {
  if (files != null && typeof files.create === 'function') return Boolean(files.create(name));
  return name !== '';
}

// Keeps the bytes written to `name` (whole, or up to a failure) as a file
// written by the call, and hands them to the files' own write(name, bytes,
// whole) where they have one. Returns 0 or the error number it gave.
function keep(call, name, bytes, whole) {
  call.written.set(name, bytes);
  const files = call.files;
  if (files == null || typeof files.write !== 'function') return 0;
  const error = files.write(name, bytes, whole);
  if (error) call.written.delete(name);
  return error | 0;
}

function concat(chunks) {
  let size = 0;
  for (const c of chunks) size += c.length;
  const out = new Uint8Array(size);
  let at = 0;
  for (const c of chunks) {
    out.set(c, at);
    at += c.length;
  }
  return out;
}

const utf8 = new TextDecoder();

class Zova {
  #exports = null;
  #memory = null;
  #call = null;  // the files, console and outputs of the call in progress

  async instantiate(module) {
    const instance = await WebAssembly.instantiate(module, { zova: this.#platform() });
    this.#exports = instance.exports;
    this.#memory = instance.exports.memory;
    return this;
  }

  // The module's imports: the web platform layer's calls, on the files of
  // the call in progress. Handles 0 to 2 are not files; 1 is the console.
  #platform() {
    const bytes = (ptr, size) => new Uint8Array(this.#memory.buffer, ptr, size);
    const name = (ptr, size) => utf8.decode(bytes(ptr, size));
    return {
      console: () => ConsoleHandle,
      open_read: (ptr, size) => {
        const c = this.#call;
        const source = lookup(c.files, name(ptr, size));
        if (source === undefined) return -1;
        const handle = c.nextHandle++;
        c.open.set(handle, { source: openSource(source), position: 0 });
        return handle;
      },
      read: (handle, ptr, size) => {
        const file = this.#call.open.get(handle);
        if (!file?.source) return -1;
        try {
          const n = file.source.read(file.position, bytes(ptr, size));
          // A count the request cannot hold would have the module trust
          // bytes that were never read.
          if (!Number.isInteger(n) || n < 0 || n > size) return -1;
          file.position += n;
          return n;
        } catch {
          return -1;
        }
      },
      write: (handle, ptr, size) => {
        const c = this.#call;
        const to = handle === ConsoleHandle ? c.console : c.open.get(handle)?.chunks;
        if (!to) return BadHandle;
        to.push(bytes(ptr, size).slice());
        return 0;
      },
      close: (handle) => {
        const open = this.#call.open;
        open.get(handle)?.source?.close?.();
        open.delete(handle);
      },
      // An existing regular file: the files' own isFile(name) where they have
      // one (a launcher's disk); any file they hold otherwise.
      is_file: (ptr, size) => {
        const files = this.#call.files;
        const fileName = name(ptr, size);
        if (files != null && typeof files.isFile === 'function') return files.isFile(fileName) ? 1 : 0;
        return contains(files, fileName) ? 1 : 0;
      },
      create_output: (ptr, size) => {
        const c = this.#call;
        const outputName = name(ptr, size);
        // An existing file is replaced only once the new one is whole. Asked
        // first: a launcher's create may already make a new file.
        const replacing = contains(c.files, outputName);
        if (!canCreate(c.files, outputName)) return -1;
        const handle = c.nextHandle++;
        c.open.set(handle, { name: outputName, chunks: [], replacing });
        return handle;
      },
      commit_output: (handle) => {
        const c = this.#call;
        const out = c.open.get(handle);
        c.open.delete(handle);
        return keep(c, out.name, concat(out.chunks), true);
      },
      abandon_output: (handle) => {
        const c = this.#call;
        const out = c.open.get(handle);
        c.open.delete(handle);
        // Bytes written to a new file stay, as they do on a disk.
        if (out && !out.replacing) keep(c, out.name, concat(out.chunks), false);
      },
      protect: (body, context) => {
        const sp = this.#exports.__stack_pointer;
        const top = sp.value;
        try {
          this.#exports.zova_invoke(body, context);
          return 1;
        } catch (e) {
          if (e !== raised) throw e;
          // The frames that the throw unwound give their stack back.
          sp.value = top;
          return 0;
        }
      },
      raise: () => {
        throw raised;
      },
      observe: (event, arg, type, num, ptr) => {
        const words = ptr ? [...new Uint32Array(this.#memory.buffer, ptr, ObserveWords)] : [];
        observed(this.#call.outcome, event, arg, type, num, words);
      },
    };
  }

  // Calls enter() with the module's calls on `files`. Returns what it
  // returned and the call's record: its console chunks and files written.
  // Every source still open afterwards is closed.
  #during(files, enter) {
    if (this.#call) throw new Error('zova is already running');
    const call = { files, console: [], open: new Map(), written: new Map(), nextHandle: 3,
      outcome: null };
    this.#call = call;
    try {
      return [enter(), call];
    } finally {
      for (const file of call.open.values()) file.source?.close?.();
      this.#call = null;
    }
  }

  // One run, as `zova ARG...` at a console: `args` are the console's
  // arguments without the program's name; `files` maps names to sources.
  // Returns { console, status, files, outcome }: the console bytes, the exit
  // status, the files written (name → bytes) and what the run did:
  //   outcome.arguments[i], for args[i]:
  //     { kind: 'switch', refused: null or error }
  //     { kind: 'file', merged: null or { groups, colors, bits, legacy,
  //       reserved, dropped, firstRow }, error: null or error }
  //   outcome.merged: { groups, colors, bits } of the merge (null for the
  //     usage text);
  //   outcome.output: null without /o, or the counts it was written with,
  //     { groups, colors, bits, error: null or error }.
  // An error is zova's record { type (ErrorKinds), num }. A file's `merged`
  // tells what the reader took: the file's own counts and depth, whether it
  // was a headerless (legacy) one or had reserved bytes set, how many of its
  // first groups /s dropped, and the merged group its first kept group became.
  run(args, files) {
    const e = this.#exports;
    const words = [ProgramName, ...args].map((a) => encoder.encode(String(a)));
    if (words.length > e.zova_max_arguments()) throw new RangeError('argument list too long');
    const textSize = words.reduce((n, w) => n + w.length + 1, 0);
    if (textSize > e.zova_argument_bytes()) throw new RangeError('argument list too long');

    const vector = new Uint32Array(this.#memory.buffer, e.zova_argument_vector(), words.length);
    const textPtr = e.zova_argument_text();
    const text = new Uint8Array(this.#memory.buffer, textPtr, textSize);
    let at = 0;
    words.forEach((w, i) => {
      vector[i] = textPtr + at;
      text.set(w, at);
      at += w.length;
      text[at++] = 0;
    });

    const outcome = { arguments: Array(args.length).fill(null), merged: null, output: null };
    const [status, call] = this.#during(files, () => {
      this.#call.outcome = outcome;
      return e.zova_run(words.length, 1);
    });
    return { console: concat(call.console), status, files: call.written, outcome };
  }

  // Reads one palette file by zova's reader into a fresh store. Returns
  // { error, console, groupCount, colorCount, bitsPerColor, legacy, reserved,
  // groups }: error null or { type, num }; console the reader's lines and,
  // for a file it rejects, zova's report; legacy whether it was a headerless
  // file, reserved whether its header's reserved bytes were set; groups one
  // Uint8Array per group of colorCount r, g, b triples.
  readPalette(source) {
    const e = this.#exports;
    const name = encoder.encode(PaletteName);
    const text = new Uint8Array(this.#memory.buffer, e.zova_argument_text(), name.length + 1);
    text.set(name);
    text[name.length] = 0;

    const [view, call] =
      this.#during(new Map([[PaletteName, source]]), () => e.zova_read_palette(text.byteOffset));
    const words = new Uint32Array(this.#memory.buffer, view, 9);
    const [type, num, groupCount, colorCount, bitsPerColor, table, rowBytes, legacy, reserved] = words;
    const result = {
      error: type === 0 ? null : { type, num: num | 0 },
      console: concat(call.console),
      groupCount: 0, colorCount: 0, bitsPerColor: 0, legacy: false, reserved: false, groups: [],
    };
    if (type !== 0) return result;
    const colors = Math.min(colorCount, rowBytes / 3);
    Object.assign(result, { groupCount, colorCount, bitsPerColor, legacy: legacy !== 0, reserved: reserved !== 0 });
    for (let g = 0; g < groupCount; ++g) {
      result.groups.push(new Uint8Array(this.#memory.buffer, table + g * rowBytes, colors * 3).slice());
    }
    return result;
  }

  // Puts `names` into the argument text, each ended by a NUL; returns their
  // addresses.
  #names(...names) {
    const e = this.#exports;
    const words = names.map((n) => encoder.encode(String(n)));
    const size = words.reduce((n, w) => n + w.length + 1, 0);
    if (size > e.zova_argument_bytes()) throw new RangeError('names too long');
    const base = e.zova_argument_text();
    const text = new Uint8Array(this.#memory.buffer, base, size);
    let at = 0;
    return words.map((w) => {
      const ptr = base + at;
      text.set(w, at);
      at += w.length;
      text[at++] = 0;
      return ptr;
    });
  }

  // Reads the palette file `name` (its format told by its signature, else by
  // the name, as zova-pal tells it) and converts it to a KiSS palette file at
  // `bits` bits (24 or 12), as `zova-pal NAME OUT.kcf` writes it: one group,
  // or with `fit` as zova-pal's switch of that name: '-s16' or '-s256'
  // splits it into groups of 16 or 256, '-k' keeps its first 256 colours
  // (a palette of more than 256 needs one of them).
  // Returns { format, kcf, names, total, said, error }: format the keyword of
  // PaletteFormats, or null; kcf the KiSS palette file's bytes (for a KiSS
  // palette file, the source as given); names the colours' names, '' for an
  // unnamed one (none for a KiSS palette file, or one split); total the
  // colours the file holds, where it was read (0 where it could not be);
  // said what zova-pal says of the fit ('' for nothing); error null, or
  // zova-pal's report of the file.
  importPalette(name, source, bits = 24, fit = null) {
    const out = kcfName(name);
    const [namePtr, outPtr] = this.#names(name, out);
    const [code, call] = this.#during(new Map([[name, source]]),
      () => this.#exports.zova_import_palette(namePtr, outPtr, bits === 12 ? 12 : 24, 0, fitCode(fit)));
    const said = utf8.decode(concat(call.console)).trim();
    const total = this.#exports.zova_palette_total() >>> 0;
    if (code === 0) return { format: null, kcf: null, names: [], total, said: '', error: said };
    const format = PaletteFormats[code];
    if (format === 'kcf') return { format, kcf: source, names: [], total: 0, said: '', error: null };
    const names = fitCode(fit) > 1 ? [] : this.#paletteNames();
    return { format, kcf: call.written.get(out), names, total, said, error: null };
  }

  // The names of the palette the module read last.
  #paletteNames() {
    const e = this.#exports;
    const count = e.zova_palette_count();
    const memory = new Uint8Array(this.#memory.buffer);
    return Array.from({ length: count }, (_, i) => {
      const at = e.zova_palette_name(i);
      return utf8.decode(memory.subarray(at, memory.indexOf(0, at)));
    });
  }

  // Converts the palette file `name` of an editor's format (told as
  // importPalette tells it) to `format` (a keyword of PaletteFormats but
  // kcf), as `zova-pal NAME OUT` converts it, the colours' names and the
  // title kept; an untitled one is titled after `out`. `fit` '-k' keeps the
  // first 256 colours of a larger palette. Returns { bytes, error }: the
  // file's bytes, or null and zova-pal's report.
  convertPalette(name, source, format, out = `palette${PaletteExtensions[format] ?? ''}`, fit = null) {
    const code = PaletteFormats.indexOf(format);
    if (code <= PaletteFormats.indexOf('kcf')) return { bytes: null, error: `${out}: not a format to convert to.` };
    // The output goes under a name of its own, which may be the input's.
    const target = `out/${out}`;
    const [inPtr, outPtr] = this.#names(name, target);
    const [found, call] = this.#during(new Map([[name, source]]),
      () => this.#exports.zova_import_palette(inPtr, outPtr, 24, code, fitCode(fit)));
    if (found === 0) return { bytes: null, error: utf8.decode(concat(call.console)).trim() };
    if (PaletteFormats[found] === 'kcf') return { bytes: null, error: `${name}: is a KiSS palette file.` };
    return { bytes: call.written.get(target), error: null };
  }

  // Writes group `group` of the KiSS palette file `source` in `format` (a
  // keyword of PaletteFormats), as `zova-pal -gGROUP -fFORMAT IN.kcf NAME`
  // writes it: a GIMP palette is titled after `name`. As kcf, the whole file
  // as zova's writer writes what zova reads of it. Returns { bytes, error }:
  // the file's bytes, or null and zova-pal's report.
  exportPalette(source, format, group = 0, name = `palette${PaletteExtensions[format] ?? ''}`) {
    const input = name === 'palette.kcf' ? 'input.kcf' : 'palette.kcf';
    const [inPtr, outPtr] = this.#names(input, name);
    const code = PaletteFormats.indexOf(format);
    const [status, call] = this.#during(new Map([[input, source]]),
      () => this.#exports.zova_export_palette(inPtr, outPtr, code, group));
    if (status !== 0) return { bytes: null, error: utf8.decode(concat(call.console)).trim() };
    return { bytes: call.written.get(name), error: null };
  }

  // Reads the doll's configuration `cnfName` from `files` (names matched
  // without regard to case, as KiSS names are) and draws set `set` (0-9)
  // with `replacements` (a Map or object: a palette file's name → the name
  // of the file of `files` drawn in its place), in palette group `group`
  // (0-255; null or left out: the group the set's "$" line gives, as a
  // viewer opens it; a palette file with fewer groups gives its group 0).
  // Returns { drawn, width, height, group, setGroup, setGroupDigits,
  // setCount, offered, rgb, cel, index, cels, palettes, reports }: group the
  // one drawn, setGroup the one the set's "$" line gives (0 without one),
  // setGroupDigits where that group's digits lie in the configuration's
  // bytes, { at, size } (null where the line gives no group that was read);
  // the sets to show are 0 to setCount - 1, those of them whose bit of
  // offered is set; rgb 3 bytes a pixel; cel[i] 1 + the number of the top cel at pixel i (0 for none);
  // index[i] that cel's pixel value; cels [{ name, line, object, palette,
  // bits, sets, pixelsAt, width, height, opacity }] in line order (bits 0:
  // not drawn; pixelsAt: where its pixels begin in its file; opacity 0-255,
  // as drawn); palettes [{ name, line,
  // groupCount, colorCount, bitsPerColor, group, nameBytes }] (groupCount 0:
  // not read; group: the one drawn; nameBytes: where the "%" line's name lies
  // in the configuration's bytes, { at, size }); reports the lines of what is wrong.
  drawSet(files, cnfName, set, replacements = new Map(), group = null) {
    const pairs = this.#dollNames(cnfName, replacements);
    const lookup = this.#dollFiles(files);
    const [view, call] = this.#during(lookup, () => this.#exports.zova_doll_draw(set | 0, pairs,
      group == null ? -1 : group | 0));
    return this.#dollView(view, call);
  }

  // Opens the doll as drawSet reads it, for play: `files` stay the doll's
  // until the next playOpen or drawSet. Returns the set shown as drawSet
  // does, with { set, now, offered } besides: the set drawn, the doll's
  // time in milliseconds, and bit s of offered for each set a cel is shown
  // in (the sets a viewer offers).
  playOpen(files, cnfName, replacements = new Map()) {
    const pairs = this.#dollNames(cnfName, replacements);
    this.#play = this.#dollFiles(files);
    const [view, call] = this.#during(this.#play, () => this.#exports.zova_play_open(pairs));
    return this.#dollView(view, call);
  }

  // One event of play on the doll playOpen opened: 'press', 'move' or
  // 'release' at a playfield point (a, b); 'set' (a: 0-9) or 'group' (a:
  // 0-255), the keys of a viewer; 'wait' (a milliseconds of doll time).
  // Returns the set shown as it then stands, as playOpen; null when no doll
  // is in play (drawSet read another).
  playStep(kind, a = 0, b = 0) {
    const code = PlayKinds.indexOf(kind);
    if (code < 0) throw new RangeError(`no such event of play: ${kind}`);
    if (!this.#play) return null;
    const [view, call] = this.#during(this.#play, () => this.#exports.zova_play_step(code, a | 0, b | 0));
    return view === 0 ? null : this.#dollView(view, call);
  }

  #play = null;

  #dollNames(cnfName, replacements) {
    const e = this.#exports;
    const pairs = entries(replacements);
    const words = [cnfName];
    for (const [from, to] of pairs) words.push(from, to);
    const bytes = words.map((w) => encoder.encode(String(w)));
    const size = bytes.reduce((n, b) => n + b.length + 1, 0);
    if (size > e.zova_doll_name_bytes()) throw new RangeError('names too long');
    const area = new Uint8Array(this.#memory.buffer, e.zova_doll_names(), size);
    let at = 0;
    for (const b of bytes) {
      area.set(b, at);
      at += b.length;
      area[at++] = 0;
    }
    return pairs.length;
  }

  #dollFiles(files) {
    const folded = new Map();
    for (const [name, source] of entries(files)) folded.set(name.toLowerCase(), source);
    return { get: (name) => folded.get(name.toLowerCase()) };
  }

  #dollView(view, call) {
    const memory = this.#memory.buffer;
    const w = new Int32Array(memory, view, 18);
    const [drawn, width, height, drawnIn, rgb, cel, index, celCount, cels, paletteCount, palettes,
      setCount, setGroup, groupAt, groupDigits, offered, set, now] = w;
    const pixels = width * height;
    const cString = (ptr) => {
      const b = new Uint8Array(memory, ptr);
      return utf8.decode(b.subarray(0, b.indexOf(0)));
    };
    const celList = [];
    const cw = new Uint32Array(memory, cels, celCount * 10);
    for (let i = 0; i < celCount; ++i) {
      const [name, line, object, palette, bits, sets, pixelsAt, width, height, opacity] = cw.subarray(i * 10, i * 10 + 10);
      celList.push({ name: cString(name), line, object, palette, bits, sets, pixelsAt, width, height, opacity });
    }
    const paletteList = [];
    const pw = new Uint32Array(memory, palettes, paletteCount * 8);
    for (let i = 0; i < paletteCount; ++i) {
      const [name, line, groupCount, colorCount, bitsPerColor, drawnGroup, at, size] = pw.subarray(i * 8, i * 8 + 8);
      paletteList.push({ name: cString(name), line, groupCount, colorCount, bitsPerColor, group: drawnGroup,
        nameBytes: { at, size } });
    }
    const text = utf8.decode(concat(call.console));
    return {
      drawn: drawn !== 0, width, height, group: drawnIn, setGroup, setCount, offered, set, now: now >>> 0,
      setGroupDigits: groupDigits > 0 ? { at: groupAt >>> 0, size: groupDigits } : null,
      rgb: new Uint8Array(memory, rgb, pixels * 3).slice(),
      cel: new Uint16Array(memory, cel, pixels).slice(),
      index: new Uint8Array(memory, index, pixels).slice(),
      cels: celList, palettes: paletteList,
      reports: text === '' ? [] : text.replace(/\n$/, '').split('\n'),
    };
  }

  // The core's fixed texts in console bytes, in the order of TextKinds, in
  // `language`: 'ja' (Shift-JIS, as the module's runs print them) or 'en'
  // (plain ASCII). The English texts that follow a name begin with ': '.
  texts(language = 'ja') {
    const code = languageCode(language);
    return TextKinds.map((_, kind) => {
      const [data, size] =
        new Uint32Array(this.#memory.buffer, this.#exports.zova_text(kind, code), 2);
      return new Uint8Array(this.#memory.buffer, data, size).slice();
    });
  }

  // The usage text in console bytes, as a run with no arguments prints it,
  // in `language`: 'ja' or 'en'.
  usage(language = 'ja') {
    const code = languageCode(language);
    const [, call] = this.#during(null, () => this.#exports.zova_usage(code));
    return concat(call.console);
  }
}

// What stands at pixel (x, y) of a drawing of drawSet: null outside it, else
// { cel, palette, group, index, rgb }: the top cel's name, its palette
// file's name, the group drawn of that file, the pixel's value and its
// colour as drawn. A 32-bit cel has no palette, group or index (null); the
// background (cel null) is colour 0 of the first palette file.
export function describePixel(drawing, x, y) {
  if (!(x >= 0 && y >= 0 && x < drawing.width && y < drawing.height)) return null;
  const i = y * drawing.width + x;
  const rgb = [...drawing.rgb.subarray(3 * i, 3 * i + 3)];
  const top = drawing.cel[i];
  if (top === 0) return { cel: null, palette: drawing.palettes[0]?.name ?? null, group: drawing.palettes[0]?.group ?? 0, index: 0, rgb };
  const cel = drawing.cels[top - 1];
  const palette = drawing.palettes[cel.palette];
  return {
    cel: cel.name,
    palette: cel.bits === 32 ? null : palette?.name ?? null,
    group: cel.bits === 32 ? null : palette?.group ?? 0,
    index: cel.bits === 32 ? null : drawing.index[i],
    rgb,
  };
}

// The pairs of a Map or a plain object.
function entries(pairs) {
  if (pairs == null) return [];
  return pairs instanceof Map ? [...pairs] : Object.entries(pairs);
}

// Instantiates the module from its bytes or from a compiled module.
export async function loadZova(wasm) {
  const module = wasm instanceof WebAssembly.Module ? wasm : await WebAssembly.compile(wasm);
  return new Zova().instantiate(module);
}

// The console bytes as text: Shift-JIS, except where a line begins with the
// UTF-8 bytes of one of `args` (a file or switch name, as zova prints it
// first on its line), which are decoded as UTF-8.
export function decodeConsole(bytes, args = []) {
  const sjis = new TextDecoder('shift_jis');
  // windows-1252 as WHATWG defines it maps every byte to a character of its
  // own: a key for a run of bytes.
  const key = new TextDecoder('windows-1252');
  // The names by their length in bytes, each as a string of its bytes.
  const byLength = new Map();
  for (const a of args) {
    const b = encoder.encode(String(a));
    if (b.length === 0) continue;
    if (!byLength.has(b.length)) byLength.set(b.length, new Set());
    byLength.get(b.length).add(key.decode(b));
  }
  const lengths = [...byLength.keys()].sort((x, y) => y - x);
  let out = '';
  let start = 0;
  while (start < bytes.length) {
    let end = bytes.indexOf(0x0a, start);
    end = end < 0 ? bytes.length : end + 1;
    const line = bytes.subarray(start, end);
    const n = lengths.find((len) => len <= line.length &&
      byLength.get(len).has(key.decode(line.subarray(0, len))));
    out += n === undefined ? sjis.decode(line)
      : utf8.decode(line.subarray(0, n)) + sjis.decode(line.subarray(n));
    start = end;
  }
  return out;
}
