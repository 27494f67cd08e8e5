// What the merged palette does to the doll, in sentences.

import { rowSources } from './outcome.js';
import { sameName } from './doll_names.js';
import { state } from './state.js';
import { words } from './words.js';

const doll = state.doll;

// What the merged palette does to the doll, in sentences: where its groups
// came from, which group each set shows, the groups no set can select, and
// where a replaced file's cels now read colours that are not their own.
export function explanation(merged) {
  const r = state.result;
  if (!merged || doll.replace.length === 0 || !doll.drawings || !r?.outcome?.output) return [];
  const w = words();
  const rows = rowSources(r);
  const lines = [];
  // Runs of rows from one file's consecutive groups, or added by /p.
  for (let from = 0; from < rows.length;) {
    let to = from;
    const a = rows[from];
    while (to + 1 < rows.length && (a === null ? rows[to + 1] === null
      : rows[to + 1]?.file === a.file && rows[to + 1].group === a.group + to + 1 - from)) ++to;
    lines.push(a === null ? w.dollGroupsAdded(merged.name, from, to)
      : w.dollGroupsFrom(merged.name, from, to, a.file, a.group, a.group + to - from));
    from = to + 1;
  }
  const shows = new Map();
  for (const d of doll.drawings) {
    if (!d.drawn) continue;
    if (!shows.has(d.group)) shows.set(d.group, []);
    shows.get(d.group).push(d.set);
  }
  const groups = [...shows.keys()].sort((a, b) => a - b);
  lines.push(w.dollSetsShow(groups.map(g => [g, shows.get(g)])));
  // A set line names a group of 0-9.
  if (rows.length > 10) {
    const files = [...new Set(rows.slice(10).filter(Boolean).map(row => row.file))];
    lines.push(w.dollUnselectable(merged.name, 10, rows.length - 1, files));
  }
  for (const file of doll.replace) {
    const own = new Map();
    rows.forEach((row, at) => {
      if (row && sameName(row.file, file)) own.set(row.group, at);
    });
    if (own.size === 0) {
      lines.push(w.dollNotMerged(file, merged.name));
      continue;
    }
    for (const g of groups) {
      if (g >= rows.length) {
        lines.push(w.dollMissingGroup(file, g, merged.name, rows.length));
        continue;
      }
      const holder = rows[g];
      if (holder && sameName(holder.file, file) && holder.group === g) continue;
      lines.push(w.dollMovedColours(file, g, holder, own.get(g) ?? null));
    }
  }
  return lines;
}
