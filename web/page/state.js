// The page's state: everything the page shows is drawn from this one object
// by the renderer that main.js registers.

export const state = {
  files: [], // { id, name: as zova is given it, file: File, palette: null or the reader's result }
  filesVersion: 0, // changes whenever `files` does
  switches: { skip: '', bits: '', groups: '', colors: '', output: 'merged.kcf' },
  gloss: false,
  texts: null, // zova's fixed texts, decoded, by kind
  busy: 0, // requests the worker has not answered
  failure: '', // the worker's last failure, if any
  result: null, // { args, text, status, output: null or { name, bytes, palette } }
  doll: {
    files: [], // { name, file: File or bytes }, one of a name in any case
    cnf: '', // the configuration drawn
    replace: '', // the doll's palette file that the merged palette replaces, or ''
    view: 'all', // 'all' sets, or 'one'
    set: 0, // the set shown alone
    highlight: true, // differing pixels in magenta
    drawings: null, // drawSet's results, set by set
    mergedDrawings: null, // the same with the merged palette, or null
    error: '', // what went wrong with an archive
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
