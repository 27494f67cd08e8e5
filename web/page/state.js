// The page's state: everything the page shows is drawn from this one object
// by the renderer that main.js registers. The switches and the language are
// remembered in the browser's storage.

export const state = {
  files: [], // { id, name: as zova is given it, file: File, palette: null or the reader's result }
  filesVersion: 0, // changes whenever `files` does
  inputsVersion: 0, // changes whenever the files or the switches do
  switches: { skip: '', bits: '', groups: '', colors: '', output: 'merged.kcf' },
  language: 'en', // 'en' or 'ja'
  texts: null, // zova's fixed texts, decoded, by language and kind
  usage: null, // zova's usage text, decoded, by language
  busy: 0, // requests the worker has not answered
  failure: '', // the worker's last failure, if any
  // { inputsVersion, args, argumentFiles: file id or null an argument, text,
  //   status, outcome, output: null or { name, bytes, palette } }
  result: null,
  undo: null, // the last remove or move: { kind, entry, from, to }
  showPadding: false, // padding is folded away unless asked for
  doll: {
    files: [], // { name, file: File or bytes }, one of a name in any case
    cnf: '', // the configuration drawn
    replace: [], // the doll's palette files that the merged palette replaces, in the doll's order
    view: 'all', // 'all' sets, 'one', or 'groups': one set in each group
    set: 0, // the set shown alone, or in each group
    group: null, // the palette group every set is drawn in, or null: each set's own
    highlight: false, // differing pixels in magenta
    drawings: null, // drawSet's results, set by set
    mergedDrawings: null, // the same with the merged palette, or null
    groupDrawings: null, // the set shown in each group ('groups' view), or null
    error: '', // what went wrong with an archive: '' or { file, fault, details, message } (doll.js)
    lzh: false, // whether the page can unpack .lzh (it holds lzh.wasm)
    name: '', // the doll's name: its archive's, its folder's, or its first configuration's
    generation: 0, // counts the doll's requests: a reply to one older than the last is dropped
  },
};

let renderer = () => {};

export function setRenderer(render) {
  renderer = render;
}

// Draws the page from the state.
export function render() {
  renderer();
}

// The files or the switches changed: the result, if any, is older now.
export function inputsChanged() {
  state.inputsVersion++;
}

const StorageKey = 'zova-page';

// The remembered switches and language; the language otherwise from the
// browser's.
export function restore() {
  let saved = null;
  try {
    saved = JSON.parse(localStorage.getItem(StorageKey) || 'null');
  } catch {
    saved = null;
  }
  const language = saved?.language ?? (navigator.languages?.[0] || navigator.language || '');
  state.language = /^ja\b/i.test(language) ? 'ja' : 'en';
  if (saved?.switches && typeof saved.switches === 'object') {
    for (const key of Object.keys(state.switches)) {
      if (typeof saved.switches[key] === 'string') state.switches[key] = saved.switches[key];
    }
  }
}

export function remember() {
  try {
    localStorage.setItem(StorageKey, JSON.stringify({ language: state.language, switches: state.switches }));
  } catch {
    // A browser that keeps nothing: the page works on without.
  }
}
