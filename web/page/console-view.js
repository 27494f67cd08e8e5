// zova's console text, a line an element, each with its English meaning.

import { element } from './dom.js';
import { state } from './state.js';

const usageGlosses = [
  line => `zova version 1.02, the ${line.split(' ').pop()} build.`,
  () => 'Usage: zova, then switches and file names.',
  () => '/oNAME: NAME is the output file.',
  () => '/bN: N bits per colour (12 or 24).',
  line => `/pN: N palette groups (at most ${line.match(/\d+/g).pop()}).`,
  line => `/cN: N colours a group (at most ${line.match(/\d+/g).pop()}).`,
  () => '/sN: N palette groups to skip in every file.',
];

function between(line, before, after) {
  if (!line.startsWith(before) || !line.endsWith(after)) return null;
  return line.slice(before.length, line.length - after.length);
}

export function summary(line, t) {
  const rest = between(line, t.InfoGroups, '');
  if (rest === null) return null;
  const c = rest.indexOf(t.InfoColors);
  const b = rest.indexOf(t.InfoBits);
  if (c < 0 || b < c) return null;
  return [rest.slice(0, c), rest.slice(c + t.InfoColors.length, b), rest.slice(b + t.InfoBits.length)];
}

export const plural = (n, word) => (n === '1' ? word : word + 's');

function gloss(line, t) {
  const report = kind => t[kind].replace(/\n$/, '');
  let m;
  if (line === report('ErrorFatal')) return 'A fatal error occurred:';
  if (line === report('ErrorOpen')) return 'The file could not be opened.';
  if (line === report('ErrorRead')) return 'The file could not be read, or it ends before its colours do.';
  if (line === report('ErrorBadFile'))
    return 'Not a palette file zova can read (its mark, depth or colour count), or no depth to write with.';
  if (line === report('ErrorUndefined')) return 'An undefined error:';
  if ((m = /^type=(-?\d+) num=(-?\d+)$/.exec(line))) return `error type ${m[1]}, number ${m[2]}.`;
  if (line === t.LegacyFormat) return 'An old headerless file: read as 10 groups of 16 colours, 12 bits.';
  if (line === t.ReservedNotZero)
    return 'The reserved header bytes are not 0: the file may be of an unknown kind, but it is read on.';
  if ((m = between(line, t.ErrorTooManyGroupsBefore, report('ErrorTooManyGroupsAfter'))) !== null)
    return `The merged palette would have more than ${m} groups.`;
  if ((m = between(line, t.SkipCountBefore, t.SkipCountAfter)) !== null)
    return `The first ${m} ${plural(m, 'group')} of every file are skipped.`;
  if ((m = summary(line, t)) !== null)
    return `${m[0]} palette ${plural(m[0], 'group')}, ${m[1]} ${plural(m[1], 'colour')}, ${m[2]} bits per colour.`;
  if ((m = between(line, '', ' ' + report('ErrorBadSwitch'))) !== null)
    return `${m}: not a valid switch; it is ignored.`;
  if ((m = between(line, '', t.Analysing)) !== null) return `Analysing ${m}…`;
  if ((m = between(line, '', t.Skipping)) !== null) return `${m} is skipped: nothing of it is merged.`;
  if ((m = between(line, '', t.Writing)) !== null) return `Writing the merged palette to ${m}…`;
  return '';
}

// The lines of a console text, each with its meaning.
function glossedLines(text, usage) {
  const lines = text.split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  return lines.map((line, i) => [line, usage && usageGlosses[i] ? usageGlosses[i](line) : gloss(line, state.texts)]);
}

export function consoleElement(text, usage, label) {
  const box = element('div', 'console');
  if (label) box.setAttribute('aria-label', label);
  for (const [line, meaning] of glossedLines(text, usage)) {
    const row = element('div', 'line');
    const jp = element('span', '', line);
    jp.lang = 'ja';
    row.append(jp, element('span', 'gloss', meaning));
    box.append(row);
  }
  return box;
}
