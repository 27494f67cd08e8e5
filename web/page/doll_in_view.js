// The doll in view beside the editor: the set being edited, drawn with the
// edited palette (a pick on it chooses its colour), the chosen colours in
// every group of the palette side by side, and, before a change is made,
// the cels that read the chosen colours and how many pixels of the shown
// sets it would touch.

import { $, element } from './dom.js';
import { editor, selected, shownColour } from './editor.js';
import { drawnEdit, editedOn } from './doll_draw.js';
import { offer } from './doll_editing.js';
import { canvasOf } from './doll_figures.js';
import { sameName } from './doll_names.js';
import { toHex } from './ramp.js';
import { state } from './state.js';
import { words } from './words.js';

const doll = state.doll;

// The chosen colours shown across the groups, at most.
const MaxShown = 48;

// The set edited: the set chosen, with the edited palette where it is drawn.
function editedDrawing() {
  if (!doll.edited || !editor.palette || !doll.drawings) return null;
  const merged = doll.view !== 'groups' && editedOn() ? doll.mergedDrawings?.find(m => m.set === doll.set) : null;
  const d = merged ?? doll.drawings.find(o => o.set === doll.set) ?? null;
  return d?.drawn ? d : null;
}

// The pixels of the shown sets that a change of `indices` of `group` of the
// edited palette would touch, and the cels they belong to:
// { total, cels: [[name, pixels]] } in the doll's cel order.
export function touched(drawings, edited, group, indices) {
  const chosen = new Uint8Array(256);
  for (const i of indices) chosen[i] = 1;
  const byCel = new Map();
  let total = 0;
  for (const d of drawings) {
    const palette = d.palettes.findIndex(p => sameName(p.name, edited));
    if (!d.drawn || palette < 0 || d.palettes[palette].group !== group) continue;
    // Per cel of the drawing (0: the background, colour 0 of the first palette): whether it reads the palette.
    const reads = Uint8Array.from([palette === 0 ? 1 : 0, ...d.cels.map(c => (c.palette === palette && c.bits !== 32 ? 1 : 0))]);
    const counts = new Uint32Array(reads.length);
    const { cel, index } = d;
    for (let i = 0; i < cel.length; ++i) {
      const top = cel[i];
      if (reads[top] && chosen[top === 0 ? 0 : index[i]]) counts[top]++;
    }
    counts.forEach((n, top) => {
      if (!n) return;
      total += n;
      const name = top === 0 ? '' : d.cels[top - 1].name;
      byCel.set(name, (byCel.get(name) ?? 0) + n);
    });
  }
  return { total, cels: [...byCel] };
}

let panel = null; // { d, key, picture, paint }
let touchedKey = null;
let groupsKey = null;

function renderPicture(w, d) {
  const label = w.studioInView(w.dollCaption(d.set, d.group), doll.edited);
  const key = [label, d.width, d.height, state.language];
  if (panel && key.every((k, i) => k === panel.key[i])) {
    if (panel.d !== d) panel.paint(d, null);
    panel.d = d;
    return;
  }
  const view = $('editor-view');
  const wide = window.matchMedia('(min-width: 64rem)').matches;
  const box = { width: Math.max(120, wide ? view.clientWidth || 360 : document.documentElement.clientWidth - 32),
    height: Math.max(80, window.innerHeight * (wide ? 0.6 : 0.3)) };
  panel = { d, key, ...canvasOf(d, label, w.studioInViewLabel, null, box) };
  $('editor-view-set').replaceChildren(panel.picture);
}

// The chosen colours in each group, side by side: a row a group.
function renderGroups(w, indices) {
  const p = editor.palette;
  const key = [p, editor.group, editor.preview, editor.pick, indices.join(), state.language];
  if (groupsKey && key.every((k, i) => k === groupsKey[i])) return;
  groupsKey = key;
  const shown = indices.slice(0, MaxShown);
  $('editor-view-groups').replaceChildren(...p.groups.map((_, g) => {
    const row = element('div', 'studio-row');
    row.append(element('span', 'studio-group', w.dollGroupOption(g)));
    for (const i of shown) {
      const hex = toHex(shownColour(g, i)).toUpperCase();
      const swatch = element('span', 'studio-swatch');
      swatch.style.background = hex;
      swatch.title = `${i} ${hex}`;
      row.append(swatch);
    }
    row.setAttribute('aria-label', w.studioGroupColours(g, shown.map(i => `${i} ${toHex(shownColour(g, i)).toUpperCase()}`)));
    row.setAttribute('role', 'img');
    return row;
  }));
  $('editor-view-more').textContent = indices.length > MaxShown ? w.studioMoreColours(indices.length - MaxShown) : '';
}

function renderTouched(w, group, indices) {
  // The sets as drawn with the edited palette, where they are: its groups,
  // not the original's. Their pixels' cels and indices change only with the
  // sets shown, their group and the palette's groups, not with its colours.
  const withEdits = doll.view !== 'groups' && editedOn() ? doll.mergedDrawings ?? [] : [];
  const originals = (doll.drawings ?? []).filter(d => doll.view === 'all' || d.set === doll.set);
  const key = [originals.length, ...originals, withEdits.length > 0, doll.group, editor.palette.groups.length,
    doll.edited, group, indices.join(), state.language];
  if (touchedKey && key.length === touchedKey.length && key.every((k, i) => k === touchedKey[i])) return;
  const shown = originals.map(d => withEdits.find(m => m.set === d.set) ?? d);
  // Not yet drawn with the edited palette: counted once it is.
  if (withEdits.length === 0 && editedOn()) return;
  touchedKey = key;
  const { total, cels } = touched(shown, doll.edited, group, indices);
  $('editor-view-touch').textContent = w.studioTouches(total, cels.map(([name, n]) => [name || w.studioBackground, n]));
}

export function renderInView() {
  const view = $('editor-view');
  const d = editedDrawing();
  view.hidden = !d;
  $('editor-body').classList.toggle('with-doll', Boolean(d));
  if (!d) {
    panel = null;
    return;
  }
  const w = words();
  $('editor-view-heading').textContent = w.studioInViewHeading;
  renderPicture(w, d);
  // Which edits the picture shows: how many hold, and whether a preview's or
  // the picker's colours are in it (for a test to wait on its own edit).
  const shows = editedOn() ? drawnEdit() : null;
  view.dataset.edits = shows ? String(shows[3]) : '';
  view.dataset.preview = shows && (shows[5] || shows[6]) ? 'yes' : 'no';
  const { group, indices } = selected();
  renderGroups(w, indices);
  renderTouched(w, group, indices);
  const has = Boolean(offer && offer.group === group);
  $('editor-view-offer').hidden = !has;
  if (has) {
    $('editor-view-cel').textContent = w.studioOfferCel(offer.cel, offer.uses?.length ?? 0);
    $('editor-view-cel').disabled = !offer.uses?.length;
    $('editor-view-one').textContent = w.studioOfferOne(offer.index);
  }
}
