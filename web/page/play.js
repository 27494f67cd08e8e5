// The doll in play: the set shown played as a viewer plays it, with the
// mouse, a finger or the keyboard, its timers run in doll time a frame at a
// time while it is shown (and paused at will), drawn with the replacements
// the doll's other drawings have. A pick (in pick mode, or with Alt)
// chooses a colour for the editor and moves nothing.

import { $, element } from './dom.js';
import { playSources } from './doll_draw.js';
import { pickPixel } from './doll_editing.js';
import { hideReadout, moved, placeReadout, tellPixel } from './doll_readout.js';
import { state } from './state.js';
import { ask } from './worker-client.js';
import { words } from './words.js';

const doll = state.doll;

let on = null; // the doll played: { files, cnf }, or null
let run = 0; // counts the openings: a reply of an earlier one is dropped
let d = null; // the drawing shown
let sources = null; // what the replacements were at the opening
let queue = []; // events to send: { e: [kind, a, b] or ['open'], upTo }
let sending = false;
let given = 0; // the events given, and those of them the drawing shows
let held = null; // the pointer that pressed, or 'key'
let cursor = { x: 0, y: 0 };
let paused = false;
let frame = 0;
let last = null; // the time of the frame before, in ms
let owed = 0; // doll time passed and not yet sent, in ms
let box = null; // { box, canvas, mark }

const sameList = (a, b) => a?.length === b.length && a.every((k, i) => k === b[i]);
const keyOf = ({ extra, replacements }) => [...extra.map(e => e.bytes), JSON.stringify(replacements)];
const startEvents = () => (doll.set ? [['set', doll.set, 0]] : []);
const picking = e => e.altKey || $('play-pick').checked;

// An event of play, sent after those before it; moves and waits still
// waiting are run together. A frame's wait is not counted as given.
function give(e, counted = true) {
  if (counted && box) box.canvas.dataset.given = String(++given);
  else if (counted) ++given;
  const tail = queue.at(-1);
  if (tail && tail.e[0] === e[0] && (e[0] === 'move' || e[0] === 'wait')) {
    tail.e = e[0] === 'move' ? e : ['wait', tail.e[1] + e[1]];
  } else {
    queue.push({ e });
  }
  queue.at(-1).upTo = given;
  pump();
}

async function pump() {
  if (sending || !queue.length) return;
  sending = true;
  const of = run;
  const { e, upTo } = queue.shift();
  let reply;
  if (e[0] === 'open') {
    const s = playSources();
    sources = keyOf(s);
    reply = await ask('playOpen', { cnf: on.cnf, ...s, keep: e[1] === 'keep', events: e[1] === 'keep' ? [] : startEvents() },
      { quiet: true });
  } else {
    reply = await ask('playStep', { kind: e[0], a: e[1], b: e[2] }, { quiet: true });
  }
  sending = false;
  if (of === run && on && reply.drawing) show(reply.drawing, e[0] !== 'open', upTo);
  pump();
}

// Opens the doll anew, as it opened: the events before are gone.
function open() {
  ++run;
  queue = [];
  held = null;
  owed = 0;
  given = 0;
  give(['open']);
}

function stop() {
  ++run;
  on = d = box = null;
  queue = [];
  held = null;
  cancelAnimationFrame(frame);
  frame = 0;
  $('play-view').replaceChildren();
  $('play-state').textContent = $('play-said').textContent = '';
}

// Doll time, a frame's elapsed milliseconds at a time, while the doll in
// play is in the page and not paused; a frame missed for long (a hidden
// page) counts as one of 250 ms.
function tick(t) {
  frame = 0;
  if (!on || paused) return void (last = null);
  if (last !== null) {
    owed += Math.min(250, t - last);
    const ms = Math.floor(owed);
    if (ms > 0 && box?.canvas.isConnected) {
      owed -= ms;
      give(['wait', ms], false);
    }
  }
  last = t;
  frame = requestAnimationFrame(tick);
}
const runTimers = () => { if (on && !paused && !frame) frame = requestAnimationFrame(tick); };

function show(drawing, stepped, upTo) {
  d = drawing;
  if (!box || box.canvas.width !== d.width || box.canvas.height !== d.height) mount();
  box.canvas.getContext('2d').putImageData(new ImageData(d.rgba, d.width, d.height), 0, 0);
  box.canvas.dataset.shown = String(upTo);
  box.canvas.dataset.given = String(given);
  if (stepped && d.reports.length) $('play-said').textContent = d.reports.join('\n');
  tellState();
}

function tellState() {
  if (!d) return;
  const w = words();
  box.canvas.setAttribute('aria-label', w.playLabel(d.set, d.group));
  const said = w.playState(d.set, d.group, d.now);
  if ($('play-state').textContent !== said) $('play-state').textContent = said;
}

// The canvas of the doll in play, shown at a whole multiple where it fits.
function mount() {
  const canvas = element('canvas', 'doll-canvas');
  canvas.width = d.width;
  canvas.height = d.height;
  const fit = Math.min(8, 320 / d.width, 320 / d.height);
  canvas.style.width = `${d.width * (fit >= 1 ? Math.floor(fit) : fit)}px`;
  canvas.tabIndex = 0;
  canvas.setAttribute('role', 'img');
  canvas.setAttribute('aria-describedby', 'play-keys');
  const mark = element('span', 'doll-cursor');
  mark.setAttribute('aria-hidden', 'true');
  mark.hidden = true;
  const outer = element('span', 'doll-canvas-box');
  outer.append(canvas, mark);
  box = { box: outer, canvas, mark };
  $('play-view').replaceChildren(outer);
  const at = e => {
    const r = canvas.getBoundingClientRect();
    const size = canvas.clientWidth / d.width;
    return [Math.floor((e.clientX - r.left - canvas.clientLeft) / size), Math.floor((e.clientY - r.top - canvas.clientTop) / size)];
  };
  canvas.addEventListener('pointerdown', e => {
    if (e.button !== 0 || picking(e) || held !== null) return;
    e.preventDefault();
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    held = e.pointerId;
    give(['press', ...at(e)]);
  });
  canvas.addEventListener('pointermove', e => {
    const [x, y] = at(e);
    if (held === e.pointerId) give(['move', x, y]);
    else if (tellPixel(d, canvas.getAttribute('aria-label'), x, y)) placeReadout(e.clientX, e.clientY);
  });
  const up = e => {
    if (held !== e.pointerId) return;
    held = null;
    give(['release', ...at(e)]);
  };
  canvas.addEventListener('pointerup', up);
  canvas.addEventListener('pointercancel', up);
  canvas.addEventListener('click', e => {
    if (picking(e)) pickPixel(d, ...at(e));
  });
  canvas.addEventListener('pointerleave', () => hideReadout());
  canvas.addEventListener('focus', placeMark);
  canvas.addEventListener('blur', () => {
    mark.hidden = true;
    hideReadout();
  });
  canvas.addEventListener('keydown', keyed);
}

function placeMark() {
  const { canvas, mark } = box;
  const size = canvas.clientWidth / d.width;
  mark.style.left = `${canvas.clientLeft + cursor.x * size}px`;
  mark.style.top = `${canvas.clientTop + cursor.y * size}px`;
  mark.style.width = mark.style.height = `${size}px`;
  mark.hidden = document.activeElement !== canvas;
  mark.classList.toggle('held', held === 'key');
  if (!tellPixel(d, canvas.getAttribute('aria-label'), cursor.x, cursor.y)) return;
  const r = mark.getBoundingClientRect();
  placeReadout(r.right, r.top, r.bottom);
}

// A digit shows its set, Ctrl and a digit its group (Shift and a digit
// too, where the browser keeps Ctrl and a digit for its tabs); Enter or
// Space takes the object under the cursor and drops it, the cursor's keys
// move it meanwhile; Escape drops it too.
function keyed(e) {
  const digit = /^Digit(\d)$/.exec(e.code)?.[1] ?? (/^\d$/.test(e.key) ? e.key : null);
  if (digit && !e.altKey && !e.metaKey) {
    e.preventDefault();
    return give([e.ctrlKey || e.shiftKey ? 'group' : 'set', Number(digit), 0]);
  }
  const drop = held === 'key' && e.key === 'Escape';
  if (e.key === 'Enter' || e.key === ' ' || drop) {
    e.preventDefault();
    if (!drop && picking(e)) return pickPixel(d, cursor.x, cursor.y);
    if (held !== null && held !== 'key') return;
    give([held ? 'release' : 'press', cursor.x, cursor.y]);
    held = held ? null : 'key';
    return placeMark();
  }
  const next = moved(cursor, d, e);
  if (!next) return;
  e.preventDefault();
  cursor = next;
  if (held === 'key') give(['move', cursor.x, cursor.y]);
  placeMark();
}

// The doll's new replacements (an edit, a merge) redraw the doll in play as it stands.
export function followPlay() {
  if (on && sources && !sameList(sources, keyOf(playSources()))) give(['open', 'keep']);
}

export function renderPlay() {
  // A doll drawn again (a merge, say) goes on playing; another doll ends it.
  if (on && (on.files !== doll.files || on.cnf !== doll.cnf)) stop();
  $('play').hidden = !on && !doll.drawings?.some(s => s.drawn);
  $('play-start').setAttribute('aria-pressed', String(Boolean(on)));
  $('play-pause').setAttribute('aria-pressed', String(paused));
  $('play-reset').disabled = !on;
  tellState();
}

export function mountPlay() {
  $('play-start').addEventListener('click', () => {
    if (on) stop();
    else {
      on = { files: doll.files, cnf: doll.cnf };
      cursor = { x: 0, y: 0 };
      open();
      runTimers();
    }
    renderPlay();
  });
  $('play-pause').addEventListener('click', () => {
    paused = !paused;
    runTimers();
    renderPlay();
  });
  $('play-reset').addEventListener('click', () => {
    open();
    $('play-said').textContent = '';
  });
  // For the tests: doll time passed at once, counted as given.
  $('play').wait = ms => give(['wait', ms]);
}
