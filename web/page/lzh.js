// lzh.wasm's loader: unpacks an LZH archive in the module's memory through
// liblhasa. The module hands each file back while lzh_unpack runs.

// By the module's fault number; a function of the file's name and the
// method where the fault is about a file.
const Faults = [
  null,
  () => 'not an LZH archive',
  name => `${name} is damaged; it and the files after it are left out`,
  name => `${name} is too large to unpack; it and the files after it are left out`,
  name => `${name} is too large to unpack`,
  () => 'the archive ends early, inside a file header; the files from there on are left out',
  (name, method) =>
    `${name} is packed with ${method}, which this page cannot unpack; it and the files after it are left out`,
  () => 'a file header is damaged; the files from there on are left out',
  name => `${name} is past the 4096 files a doll holds; it and the files after it are left out`,
];
// The same faults as the page's words name them.
const FaultKeys = ['', 'notLzh', 'lzhDamaged', 'lzhTooLarge', 'lzhTooLargeOne', 'lzhEnds', 'lzhMethod', 'lzhHeader', 'lzhTooMany'];

// → { unpack(bytes) → { files: [{ name, bytes }], error, fault, name, method } }:
// `error` in English or '', `fault` its key ('' for none), `name` the file it
// is about, `method` the packing method it names.
export async function loadLzh(wasm) {
  let files = null;
  let exports = null;
  const text = new TextDecoder();
  const string = at => {
    const memory = new Uint8Array(exports.memory.buffer);
    let end = at;
    while (memory[end] !== 0) ++end;
    return text.decode(memory.subarray(at, end));
  };
  const env = {
    lzh_file(name, bytes, size) {
      files.push({ name: string(name), bytes: new Uint8Array(exports.memory.buffer, bytes, size).slice() });
    },
  };
  ({ instance: { exports } } = await WebAssembly.instantiate(wasm, { env }));
  exports._initialize();
  return {
    unpack(bytes) {
      const at = exports.lzh_alloc(bytes.length);
      if (at === 0) return { files: [], error: 'too large to unpack', fault: 'lzhAlloc', name: '' };
      new Uint8Array(exports.memory.buffer, at, bytes.length).set(bytes);
      files = [];
      const fault = exports.lzh_unpack(at, bytes.length);
      exports.lzh_free(at);
      const name = fault >= 2 ? string(exports.lzh_fault_name()) : '';
      const method = fault === 6 ? string(exports.lzh_fault_method()) : '';
      const error = fault === 0 ? '' : (Faults[fault] ?? Faults[2])(name, method);
      const out = { files, error, fault: fault === 0 ? '' : FaultKeys[fault] ?? FaultKeys[2], name, method };
      files = null;
      return out;
    },
  };
}
