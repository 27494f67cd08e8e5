// Runs zova for the page, off its main thread. The page's build puts the API
// (web/zova.js, its exports made plain declarations) in front of this script.
// Requests are { id, type, ... }; every reply carries the request's id, and
// `failure` instead of the result when the module itself failed.

let zova = null;
const chosen = new Map(); // id → File
const shiftJis = new TextDecoder('shift_jis');

// A chosen file that can no longer be read (gone from the disk, or a folder
// that was dropped) is left out of the run's files, so that zova reports it
// as it reports a missing file at the console.
function readable(file) {
  try {
    new FileReaderSync().readAsArrayBuffer(file.slice(0, 1));
    return true;
  } catch {
    return false;
  }
}

const missing = { error: { type: ErrorKinds.Open, num: 0 }, lines: '', groupCount: 0, colorCount: 0, bitsPerColor: 0, groups: [] };

// What the page shows of one file: the reader's result and the file's size
// (which the page's thread would have to ask the system for).
function palette(source) {
  const size = source instanceof Blob ? source.size : source.length;
  if (source instanceof Blob && !readable(source)) return { ...missing, size };
  const p = zova.readPalette(source);
  return {
    size,
    error: p.error,
    lines: shiftJis.decode(p.console),
    groupCount: p.groupCount,
    colorCount: p.colorCount,
    bitsPerColor: p.bitsPerColor,
    groups: p.groups,
  };
}

const requests = {
  // { wasm: bytes of zova.wasm } → { texts: { kind: decoded text } }
  async init({ wasm }) {
    zova = await loadZova(wasm);
    const texts = zova.texts();
    return { texts: Object.fromEntries(TextKinds.map((kind, i) => [kind, shiftJis.decode(texts[i])])) };
  },
  // { files: [{ id, file }] } → { palettes: [palette, in the same order] }
  // The files are kept for the runs, by id.
  read({ files }) {
    for (const { id, file } of files) chosen.set(id, file);
    return { palettes: files.map(f => palette(f.file)) };
  },
  // { ids } → nothing: the files are no longer chosen.
  forget({ ids }) {
    for (const id of ids) chosen.delete(id);
    return null;
  },
  // { args, files: [{ name, id }], output: name or null }
  //   → { text, status, output: null or { bytes, palette } }
  run({ args, files, output }) {
    const sources = files.map(f => [f.name, chosen.get(f.id)]).filter(([, file]) => file && readable(file));
    const r = zova.run(args, new Map(sources));
    const bytes = output === null ? undefined : r.files.get(output);
    return {
      // zova prints a file's name without the hyphen that "--name" adds.
      text: decodeConsole(r.console, [...args, ...files.map(f => f.name)]),
      status: r.status,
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
    if (reply) self.postMessage({ id: data.id, ...reply });
  });
};
