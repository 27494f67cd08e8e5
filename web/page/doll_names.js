// Names of a doll's files: a file's own name without its folders, compared
// in any case, as a KiSS configuration names them.

import { state } from './state.js';

export const leaf = name => name.split(/[\\/]/).pop();

export const sameName = (a, b) => leaf(a).toLowerCase() === leaf(b).toLowerCase();

// The doll's configurations, in the doll's order.
export const configurations = () => state.doll.files.filter(f => /\.cnf$/i.test(f.name)).map(f => f.name);

// The doll's palette files, as the first set names them.
export const paletteFiles = () => (state.doll.drawings?.[0]?.palettes ?? []).map(p => p.name);
