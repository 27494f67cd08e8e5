// The switches and the argument list they make with the files.

import { state } from './state.js';

// A name that begins with "-" is given as "--name", since zova takes "-x" for
// a switch.
const fileArgument = name => (name.startsWith('-') ? '-' + name : name);

// The switches as typed, out-of-range values too, so that zova reports them.
// An empty field is a switch not given.
export function argumentList() {
  const s = state.switches;
  const args = [];
  for (const [letter, value] of [['s', s.skip], ['b', s.bits], ['p', s.groups], ['c', s.colors]]) {
    if (value.trim() !== '') args.push(`/${letter}${value.trim()}`);
  }
  for (const f of state.files) args.push(fileArgument(f.name));
  if (s.output !== '') args.push(`/o${s.output}`);
  return args;
}

// The argument as a POSIX shell reads it back.
export const shellWord = a => (/^[\w./+=-]+$/.test(a) ? a : `'${a.replace(/'/g, `'\\''`)}'`);
