// Drawing swatches without holding the page up. Swatches are drawn by
// show(), after the render that makes their places, within a budget a task,
// the rest in the frames that follow, so that a thousand files do not hold
// the page up. A group's canvas is painted only once it comes near the
// screen, so that showing many palettes paints what is on or near the
// screen and the rest as it is scrolled near. The work of showing what was
// read (the render, the draws and their layout, and the painting of the
// canvases then on or near the screen) is recorded as the performance
// measure "zova:show".

import { $ } from './dom.js';
import { render } from './state.js';

const drawQueue = []; // { box, draw(width) }, or { box: a canvas, paints: true, draw() }
let drawing = false; // whether a frame is asked for
let again = false; // whether the page is to be rendered again in the next frame
let showing = null; // { start, work, longest, last: whether no more batches follow }

// Canvases not painted yet, each with its paint() and the box watched for
// it: the card or group around it that the browser lays out even while it
// is off the screen (content-visibility), so that its nearness is known
// before it comes into view. Of the boxes: their canvases not painted yet,
// those near, those whose first report is still to come; and the canvases
// in the draw queue.
const unpainted = new Map(); // canvas → { paint, box }
const watched = new Map(); // box → Set of canvases
const near = new Set();
const unreported = new Set();
const queued = new Set();

// Reports boxes within a screen height of the screen, once each is observed
// and then as each comes near or goes.
let nearby = null;
function observer() {
  nearby ??= new IntersectionObserver(reported, { rootMargin: '100% 0px' });
  return nearby;
}

function enqueue(canvas) {
  if (queued.has(canvas)) return;
  queued.add(canvas);
  drawQueue.push({ box: canvas, paints: true, draw: () => paintNow(canvas) });
}

// The canvases of a box that came near are queued for painting; those of
// one that went away again (pushed down by the cards drawn above it) are
// not painted yet.
function reported(entries) {
  const start = performance.now();
  let gone = false;
  for (const { target, isIntersecting } of entries) {
    unreported.delete(target);
    const canvases = watched.get(target);
    if (!canvases) continue;
    if (isIntersecting) {
      near.add(target);
      canvases.forEach(enqueue);
    } else if (near.delete(target)) {
      for (const canvas of canvases) gone = queued.delete(canvas) || gone;
    }
  }
  if (gone) drawQueue.splice(0, Infinity, ...drawQueue.filter(view => !view.paints || queued.has(view.box)));
  if (showing) measured(start);
  if (drawQueue.length || showing) scheduleDraws();
}

function forget(canvas) {
  const { box } = unpainted.get(canvas);
  unpainted.delete(canvas);
  queued.delete(canvas);
  const canvases = watched.get(box);
  canvases.delete(canvas);
  if (canvases.size) return;
  watched.delete(box);
  near.delete(box);
  unreported.delete(box);
  nearby.unobserve(box);
}

// Asks for `paint()` of `canvas` once `box`, around it, comes near the
// screen.
export function paintWhenNear(canvas, paint, box) {
  unpainted.set(canvas, { paint, box });
  const canvases = watched.get(box);
  if (canvases) {
    canvases.add(canvas);
    if (near.has(box)) (enqueue(canvas), scheduleDraws());
    return;
  }
  watched.set(box, new Set([canvas]));
  unreported.add(box);
  observer().observe(box);
}

// Paints `canvas` now if it is not painted yet: for what shows on it at once.
export function paintNow(canvas) {
  const paint = unpainted.get(canvas)?.paint;
  if (!paint) return;
  forget(canvas);
  paint();
}

// Whether a box in the page has yet to be reported near or not; canvases
// taken out of the page are let go.
function reportsDue() {
  for (const canvas of [...unpainted.keys()]) if (!canvas.isConnected) forget(canvas);
  for (const box of unreported) if (box.isConnected) return true;
  return false;
}

// A printed page holds every square.
addEventListener('beforeprint', () => {
  for (const canvas of [...unpainted.keys()]) paintNow(canvas);
});

// Asks for `view.draw(width)` once its box is in the page.
export function queueDraw(view) {
  drawQueue.push(view);
}

// The widths swatches are drawn for. #merged is as wide as the switches
// above it, which are laid out while the result is still hidden.
const swatchWidths = () => ({ inputs: $('files').clientWidth - 20, merged: $('switches-section').clientWidth });

// Draws what is queued until the task that began at `start` has had its
// share of a frame.
function drawSwatches(widths, start = performance.now()) {
  while (drawQueue.length && performance.now() - start < 4) {
    const view = drawQueue.shift();
    if (view.box.isConnected) view.draw(view.box.closest('#merged') ? widths.merged : widths.inputs);
  }
}

function measured(start) {
  const took = performance.now() - start;
  showing.work += took;
  showing.longest = Math.max(showing.longest, took);
}

// Renders the page and draws the swatches it gained. `last`: no more
// batches of files follow, so the measure ends with this.
export function show(last) {
  const start = performance.now();
  showing ??= { start, work: 0, longest: 0 };
  showing.last = last;
  // Read before render() adds what they are for: the layout this costs is
  // of nothing new, and the new swatches are drawn in this same task.
  const widths = swatchWidths();
  render();
  drawSwatches(widths, start);
  laidOut(start);
  if (drawQueue.length || again) scheduleDraws();
  else if (!reportsDue()) shown();
}

// Asks for render() again in the next frame: a render that left part of its
// work for later.
export function renderSoon() {
  again = true;
  scheduleDraws();
}

// The layout that the next frame would do is done here, so that the measure
// holds it: done by the frame, it would come after the browser's own work
// (a hit test for the pointer) that may do it first, out of the measure.
function laidOut(start) {
  void document.body.offsetHeight;
  measured(start);
}

// The measure's duration is the page's work in all; its detail, the longest
// piece of it in one task, and the browser's own work on the frame that
// shows the result (paint and commit, one canvas at a time), from the page's
// last callback before that frame to the first task after it. `inFrame`:
// called from that callback.
function shown(inFrame = false) {
  if (!showing?.last) return;
  const { start, work, longest } = showing;
  showing = null;
  const painted = () => {
    const painting = performance.now();
    const after = new MessageChannel();
    after.port1.onmessage = () => {
      const frame = performance.now() - painting;
      performance.measure('zova:show', { start, duration: work, detail: { longest, frame } });
    };
    after.port2.postMessage(null);
  };
  if (inFrame) painted();
  else requestAnimationFrame(painted);
}

function drainDraws() {
  const start = performance.now();
  const widths = swatchWidths();
  if (again) {
    again = false;
    render();
  }
  drawSwatches(widths, start);
  if (showing) laidOut(start);
  if (drawQueue.length || again) {
    requestAnimationFrame(drainDraws);
    return;
  }
  drawing = false;
  if (!reportsDue()) shown(true);
}

// Draws what is queued in the next frames, outside any measure.
export const drawSoon = () => scheduleDraws();

function scheduleDraws() {
  if (drawing) return;
  drawing = true;
  requestAnimationFrame(drainDraws);
}
