// Downloads. Chromium drops, without a word, a page's download that begins
// when ten others of that page began within the second before it (the 11th
// of quick clicks gives no file). So every download of the page goes
// through here: at most ten in any window a little longer than a second,
// the rest waiting their turn in the order clicked.

import { element } from './dom.js';

const PerWindow = 10;
const WindowMs = 1200;

const started = []; // when each of the last downloads began, oldest first
let waiting = 0; // downloads waiting their turn
let queue = Promise.resolve();

// How long a download must wait before it may begin; 0 for none.
function delay() {
  const now = performance.now();
  while (started.length && now - started[0] >= WindowMs) started.shift();
  return started.length < PerWindow ? 0 : started[0] + WindowMs - now;
}

// Whether a download may begin now, none waiting before it; if so it is
// counted as begun. For the link the user clicks, whose default begins it.
export function mayBegin() {
  if (waiting > 0 || delay() > 0) return false;
  started.push(performance.now());
  return true;
}

function begin(name, blob) {
  started.push(performance.now());
  const url = URL.createObjectURL(blob);
  const link = element('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  // The browser reads the object URL once the download has begun, later
  // than the click; a minute is long enough.
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// Downloads `blob` (or bytes) as `name`: now if it may, or in its turn.
export function save(name, bytes) {
  const blob = bytes instanceof Blob ? bytes : new Blob([bytes], { type: 'application/octet-stream' });
  if (waiting === 0 && delay() === 0) {
    begin(name, blob);
    return;
  }
  waiting++;
  queue = queue.then(async () => {
    for (let ms = delay(); ms > 0; ms = delay()) await new Promise(resolve => setTimeout(resolve, ms));
    waiting--;
    begin(name, blob);
  });
}
