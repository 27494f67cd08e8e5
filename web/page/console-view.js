// zova's console text, exactly as zova printed it, a line an element. A
// line that begins with a name zova was given (a file, a switch) has that
// name isolated, so that a right-to-left character in it cannot reorder the
// rest of the line.

import { element } from './dom.js';

// The console box's lines for `text`; `names`, the names its lines may
// begin with.
export function consoleLines(text, names = []) {
  const lines = text.split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  const longestFirst = [...new Set(names)].filter(Boolean).sort((a, b) => b.length - a.length);
  return lines.map(line => {
    const row = element('div', 'line');
    const span = element('span');
    span.lang = 'ja';
    const name = longestFirst.find(n => line.startsWith(n));
    if (name) span.append(element('bdi', '', name), line.slice(name.length));
    else span.textContent = line;
    row.append(span);
    return row;
  });
}
