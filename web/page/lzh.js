// lzh.wasm's loader: unpacks an LZH archive in the module's memory through
// liblhasa. The module hands each file back while lzh_unpack runs.

const Faults = [
  '',
  'not an LZH archive',
  'is damaged; it and the files after it are left out',
  'is too large to unpack; it and the files after it are left out',
  'is too large to unpack',
];
// The same faults as the page's words name them.
const FaultKeys = ['', 'notLzh', 'lzhDamaged', 'lzhTooLarge', 'lzhTooLargeOne'];

// → { unpack(bytes) → { files: [{ name, bytes }], error, fault, name } }: `error`
// in English or '', `fault` its key ('' for none), `name` the file it is about.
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
      const error = fault === 0 ? '' : fault === 1 ? Faults[1] : `${name} ${Faults[fault] ?? Faults[2]}`;
      const out = { files, error, fault: fault === 0 ? '' : FaultKeys[fault] ?? FaultKeys[2], name };
      files = null;
      return out;
    },
  };
}
