// Which doll the editor's edits belong to, kept in the browser's storage
// beside the edits: the doll's name, its configuration, the palette file
// the edits are tried on in place of and the palette's own name. When that
// doll is chosen again, the try-on choice comes back.

import { editor } from './editor.js';
import { state } from './state.js';

const doll = state.doll;
const Key = 'zova-doll-edits';

// The record, or null: none kept, or not of the palette in the editor.
export function recalled(storage = globalThis.localStorage) {
  let record = null;
  try {
    record = JSON.parse(storage.getItem(Key) || 'null');
  } catch {
    record = null;
  }
  const whole = record && ['doll', 'cnf', 'edited', 'palette'].every(k => typeof record[k] === 'string');
  return whole && editor.palette && record.palette === editor.palette.name && record.edited ? record : null;
}

// Keeps the doll and the try-on choice of the edits now; a choice of no
// file keeps the record before (the edits still belong to that doll).
export function remember(storage = globalThis.localStorage) {
  if (!doll.edited || !editor.palette || !doll.name) return;
  try {
    storage.setItem(Key, JSON.stringify({ doll: doll.name, cnf: doll.cnf, edited: doll.edited, palette: editor.palette.name }));
  } catch {
    // A browser that keeps nothing: the page works on without.
  }
}

// A doll just opened, of these configurations: the configuration and the
// try-on choice of the edits, where they belong to it (a choice of a file
// the configuration does not name is dropped once it is drawn).
export function recall(configurations) {
  const record = recalled();
  if (!record || record.doll !== doll.name) return;
  if (configurations.includes(record.cnf)) doll.cnf = record.cnf;
  doll.edited = record.edited;
}
