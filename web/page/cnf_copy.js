// A copy of a doll's configuration in which some sets show other palette
// groups: the group digits of their "$" lines changed, every other byte as
// it was.

// `bytes` of a .cnf and `groups` (set → group 0-9) → the copy's bytes. Set n
// is the n-th line that begins with "$"; its group is the number after it.
export function withGroups(bytes, groups) {
  const out = [];
  let set = 0;
  for (let at = 0; at < bytes.length;) {
    let end = bytes.indexOf(10, at);
    end = end < 0 ? bytes.length : end + 1;
    const line = bytes.subarray(at, end);
    const group = line[0] === 36 ? groups[set++] : undefined;
    if (group === undefined) {
      out.push(line);
    } else {
      let from = 1;
      while (line[from] === 32 || line[from] === 9) ++from;
      let to = from;
      while (line[to] >= 48 && line[to] <= 57) ++to;
      out.push(line.subarray(0, from), new TextEncoder().encode(String(group)), line.subarray(to));
    }
    at = end;
  }
  const copy = new Uint8Array(out.reduce((n, part) => n + part.length, 0));
  out.reduce((at, part) => (copy.set(part, at), at + part.length), 0);
  return copy;
}
