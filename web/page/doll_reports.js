// The doll's reports, as the module made them for each set: every line
// once, with the sets it concerns, its names isolated and in the page's
// language where the page has words for it.

import { element, isolated } from './dom.js';
import { state } from './state.js';
import { words } from './words.js';

const doll = state.doll;

// The reports of every set, once per object: a report of one object in
// several sets (its line, its set and where it moved aside) is listed once,
// in its first set's words, with the sets it concerns; null: every set.
export function reportsOf(drawings) {
  const byObject = new Map();
  for (const d of drawings) {
    for (const line of d.reports) {
      const key = objectKey(line);
      if (!byObject.has(key)) byObject.set(key, { line, sets: [] });
      const of = byObject.get(key).sets;
      if (!of.includes(d.set)) of.push(d.set);
    }
  }
  return [...byObject.values()].map(({ line, sets }) => ({ line, sets: sets.length === drawings.length ? null : sets }));
}

// What a report says of its object, without the set it was made in.
const objectKey = line => line.replace(/^(.*?):\d+: /s, '$1: ').replace(/\bset \d+/g, 'set').replace(/ to \d+,\d+$/, '');

// The names in a report of the core: the configuration's at its start,
// and the file the text names, before the words that follow a name.
const NamedInReport = [
  /^(more than \d+ (?:cels|palette files): )(.*)( is ignored)$/s,
  new RegExp('^()(.*?)( cannot be opened| ends before its pixels do: not drawn| is not a cel: not drawn'
    + '| ends before its colours do| is not a palette file zova reads| uses palette file \\d+ of \\d+: .*'
    + '| has \\d+ groups?, the set uses group .*| lies (?:partly )?outside the playfield'
    + '| uses colour \\d+ beyond .*| is not a palette file of the configuration: .*|: a colon with no set after it: .*)$', 's'),
];

// A report line as nodes, its names isolated.
function reportParts(line) {
  const head = line.startsWith(doll.cnf) ? /^(:\d+)?: (.*)$/s.exec(line.slice(doll.cnf.length)) : null;
  if (!head) return [line];
  const parts = [element('bdi', '', doll.cnf), `${head[1] ?? ''}: `];
  const named = NamedInReport.map(r => r.exec(head[2])).find(Boolean);
  if (!named) return [...parts, head[2]];
  return [...parts, named[1], element('bdi', '', named[2]), named[3]];
}

// A report line as nodes, in the page's language where its words have the
// report's pattern, else as the core said it: { parts, lang }.
export function reportItem(line) {
  const head = line.startsWith(doll.cnf) ? /^(:\d+)?: (.*)$/s.exec(line.slice(doll.cnf.length)) : null;
  const said = head && words().dollReport(head[2]);
  if (!said) return { parts: reportParts(line), lang: 'en' };
  const args = said.args.map(a => (/^\d+$/.test(a) ? a : { name: a }));
  return { parts: [element('bdi', '', doll.cnf), `${head[1] ?? ''}: `, ...isolated(said.say, ...args)],
    lang: state.language };
}

