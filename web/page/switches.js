// The switches: the values a field may hold, and the argument list they
// make with the files.

import { state } from './state.js';
import { words } from './words.js';

// A name that begins with "-" is given as "--name", since zova takes "-x" for
// a switch.
const fileArgument = name => (name.startsWith('-') ? '-' + name : name);

// zova reads a switch's number from its leading digits, wrapping past 32
// bits: a value is passed on only where that reading is the number shown
// (an optional sign and digits, within 32 bits), out of range or not, so
// that zova itself judges the range.
export function numberProblem(value) {
  const v = value.trim();
  if (v === '') return '';
  if (!/^[+-]?\d+$/.test(v)) return words().notWhole;
  const n = Number(v);
  return n >= -2147483648 && n <= 2147483647 ? '' : words().notWhole;
}

// A download keeps the name zova wrote only where it has no control
// character (a NUL would also end zova's name early) and no lone surrogate.
export function nameProblem(name) {
  return /[\u0000-\u001f\u007f]/.test(name) || !name.isWellFormed() ? words().badName : '';
}

const numberFields = ['skip', 'groups', 'colors'];

// Each field's problem, '' where none.
export function problems() {
  const s = state.switches;
  const found = { output: nameProblem(s.output) };
  for (const key of numberFields) found[key] = numberProblem(s[key]);
  return found;
}

// Whether the page did not read the file of palette `p` as a palette (the
// worker's `unread`): such a file shows no colours and no shape, and is
// neither downloaded nor edited as one.
export const notRead = p => Boolean(p?.unread);

// Whether the file `entry` stays out of the run: the page did not read it
// as a palette, and the user has not asked for it to be read as zova reads
// any file.
export const leftOut = entry => notRead(entry.palette) && !entry.readAsIs;

// The switches as typed, out-of-range values too, so that zova reports them,
// and the files not left out. An empty field is a switch not given. Returns the
// arguments and, for each, the id of the file it names or null.
export function argumentList() {
  const s = state.switches;
  const args = [];
  const files = [];
  for (const [letter, value] of [['s', s.skip], ['b', s.bits], ['p', s.groups], ['c', s.colors]]) {
    if (value.trim() !== '') (args.push(`/${letter}${value.trim()}`), files.push(null));
  }
  for (const f of state.files) if (!leftOut(f)) (args.push(fileArgument(f.name)), files.push(f.id));
  if (s.output !== '') (args.push(`/o${s.output}`), files.push(null));
  return { args, files };
}

// The argument as a POSIX shell reads it back.
export const shellWord = a => (/^[\w./+=-]+$/.test(a) ? a : `'${a.replace(/'/g, `'\\''`)}'`);
