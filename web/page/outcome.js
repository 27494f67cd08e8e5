// The outcome of a run in plain words: what zova did with each argument, as
// the module's run told it, in the chosen language, with zova's own texts
// for what zova says (its reports and its summary line).

import { element } from './dom.js';
import { state } from './state.js';
import { words } from './words.js';

// ErrorKinds of zova.js, and the rows of the merge buffer.
const Kind = { Fatal: 1, Open: 2, Read: 3, BadFile: 4, TooManyGroups: 5, BadSwitch: 6 };
const MaxGroups = 32;

// The core's texts in the chosen language, by kind.
export const texts = () => state.texts?.[state.language] ?? state.texts?.ja ?? {};

const line = text => text.replace(/\n$/, '');

// zova's report of an error record, as one line.
export function errorText({ type, num }) {
  const t = texts();
  switch (type) {
    case Kind.Fatal: return `${line(t.ErrorFatal)} type=${type} num=${num}`;
    case Kind.Open: return line(t.ErrorOpen);
    case Kind.Read: return line(t.ErrorRead);
    case Kind.BadFile: return line(t.ErrorBadFile);
    case Kind.TooManyGroups: return `${t.ErrorTooManyGroupsBefore}${MaxGroups}${line(t.ErrorTooManyGroupsAfter)}`;
    case Kind.BadSwitch: return line(t.ErrorBadSwitch);
    default: return `${line(t.ErrorUndefined)} type=${type} num=${num}`;
  }
}

// The counts as the page says them ("10 groups of 16, 12 bits").
const shapeText = ({ groups, colors, bits }) => words().fileShape(groups, colors, bits);

// zova's notes on a file it read: headerless, reserved bytes set.
export function readerNotes(shape) {
  const t = texts();
  return [shape.legacy && t.LegacyFormat, shape.reserved && t.ReservedNotZero].filter(Boolean);
}

// What the page knows the file `p` (its palette) for, where it is no
// palette: a picture, an archive, a cel, a large headerless file.
export function notPaletteText(p) {
  const said = words().warning[p.warning];
  return said instanceof Function ? said(p.size) : said;
}

// Why a file the page leaves out is no palette to merge.
export function leftOutWhy(p) {
  const w = words();
  if (p.warning) return notPaletteText(p);
  if (p.total > 256) return w.notConvertedShort((p.fit ? w.fitRefused(p.fit, p.total) : w.tooMany(p.total)).replace(/[.。]$/, ''));
  return w.notConvertedShort(p.exchangeError);
}

const bdi = text => element('bdi', '', text);

// What the run did with the file `id`: { merged, error } or null.
export function fileOutcome(id) {
  const r = state.result;
  if (!r?.outcome) return null;
  const at = r.argumentFiles.indexOf(id);
  return at < 0 ? null : r.outcome.arguments[at];
}

const fileName = (r, at) => state.files.find(f => f.id === r.argumentFiles[at])?.name ?? r.args[at].replace(/^--/, '-');

// Where each group of the output came from: one { file, group, own } a row
// (null for a row /p added), from the files' first rows and counts.
export function rowSources(r) {
  const o = r.outcome;
  const rows = Array(o.output?.groups ?? 0).fill(null);
  o.arguments.forEach((a, at) => {
    if (a?.kind !== 'file' || !a.merged) return;
    const m = a.merged;
    for (let k = 0; k < m.groups - m.dropped; k++) {
      const row = m.firstRow + k;
      if (row < rows.length) rows[row] = { file: fileName(r, at), group: m.dropped + k, own: Math.min(m.colors, o.output.colors) };
    }
  });
  return rows;
}

// The summary of the run `r`: a list, one item an argument that did
// something to tell, then the skip, the result and what /p left out.
export function summaryList(r) {
  const w = words();
  const t = texts();
  const o = r.outcome;
  const list = element('ul', 'summary-list');
  const item = (className, ...parts) => {
    const li = element('li', className);
    li.append(...parts);
    list.append(li);
    return li;
  };
  if (r.status === 255) {
    item('', w.usagePrinted);
    const usage = state.usage?.[state.language];
    if (usage) list.lastChild.append(element('pre', 'usage', usage));
    return list;
  }
  o.arguments.forEach((a, at) => {
    if (!a) return;
    if (a.kind === 'switch') {
      if (a.refused) item('refused', bdi(r.args[at]), ' ', errorText(a.refused));
      return;
    }
    const name = bdi(fileName(r, at));
    if (a.error) {
      const why = state.files.find(f => f.id === r.argumentFiles[at])?.palette?.shortfall;
      item('skipped', name, line(t.Skipping), ' ', errorText(a.error), ...(why ? [element('span', 'reason', w.aside(w.shortfall(why)))] : []));
      return;
    }
    const m = a.merged;
    const notes = readerNotes(m).map(n => `${w.gap}${n}`).join('');
    const parts = [`${w.fileShape(m.groups, m.colors, m.bits)}; `, w.mergedAs(m.firstRow, m.firstRow + m.groups - m.dropped - 1)];
    if (m.dropped) parts.push(`; ${w.droppedBySkip(m.dropped)}`);
    const fitted = r.fits?.get(r.argumentFiles[at]);
    if (fitted) parts.push(`; ${w.fitWords(fitted.fit, fitted.total)}`);
    const asIs = r.asIs?.has(r.argumentFiles[at]);
    if (asIs) parts.push(`; ${w.asIsSummary}`);
    item(asIs ? 'merged as-is' : 'merged', name, ': ', ...parts, `${w.stop}${notes}`);
  });
  for (const f of r.leftOut ?? []) item('left-out', bdi(f.name), ': ', w.leftOutSummary(leftOutWhy(f.palette)));
  const skip = o.arguments.findIndex((a, at) => a?.kind === 'switch' && !a.refused && /^[/-][sS]/.test(r.args[at]));
  const skipped = skip < 0 ? 0 : Number(r.args[skip].slice(2).trim()) || 0;
  if (skipped > 0) item('', `${t.SkipCountBefore}${skipped}${t.SkipCountAfter}`);
  if (o.output) {
    item('result', bdi(r.outputName), w.outputLine, ' ', shapeText(o.output));
    if (o.output.error) item('skipped', errorText(o.output.error));
    if (r.nothingMerged) item('nothing', w.nothingMerged);
    if (o.output.groups < o.merged.groups) {
      const li = item('dropped', w.droppedByGroups(o.output.groups, o.output.groups, o.merged.groups - 1), ' ');
      let first = true;
      o.arguments.forEach((a, at) => {
        const m = a?.merged;
        if (!m) return;
        const top = Math.max(m.firstRow, o.output.groups);
        const last = m.firstRow + m.groups - m.dropped - 1;
        if (top > last) return;
        const from = m.dropped + top - m.firstRow;
        const to = m.dropped + last - m.firstRow;
        li.append(first ? '' : '; ', bdi(fileName(r, at)), ` ${w.groupsOf(from, to)}`);
        first = false;
      });
    }
  } else if (o.merged) {
    item('result', w.noOutput, ' ', shapeText(o.merged));
  }
  return list;
}
