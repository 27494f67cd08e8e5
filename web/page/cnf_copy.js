// A copy of a doll's configuration in which some sets show other palette
// groups, or "%" lines name other palette files: the group digits of their
// "$" lines or the names changed, every other byte as it was. Where those
// lie is the module's to say (drawSet's setGroupDigits and palettes'
// nameBytes), as its reader took the lines.

// `bytes` of a .cnf and `changes` ([{ at, size, group } or { at, size,
// text }]: `size` bytes from byte `at` become the group 0-255 or the text;
// none overlapping) → the copy's bytes.
export function withGroups(bytes, changes) {
  const out = [];
  let from = 0;
  for (const { at, size, group, text } of [...changes].sort((a, b) => a.at - b.at)) {
    out.push(bytes.subarray(from, at), new TextEncoder().encode(text ?? String(group)));
    from = at + size;
  }
  out.push(bytes.subarray(from));
  const copy = new Uint8Array(out.reduce((n, part) => n + part.length, 0));
  out.reduce((at, part) => (copy.set(part, at), at + part.length), 0);
  return copy;
}
