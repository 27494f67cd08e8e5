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
};

let renderer = () => {};

export function setRenderer(render) {
  renderer = render;
}

// Draws the page from the state.
export function render() {
  renderer();
}
