// Small helpers for the page's elements.

export const $ = id => document.getElementById(id);

// A new element with its class and text, where given.
export function element(tag, className = '', text = null) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== null) e.textContent = text;
  return e;
}

// The page's words `text(...args)` as nodes, each argument given as
// { name } isolated in a <bdi> of its own, so that a name's own direction
// marks turn nothing around it.
export function isolated(text, ...args) {
  const names = [];
  const marked = text(...args.map(a => (a !== null && typeof a === 'object' ? `\u0000${names.push(a.name) - 1}\u0000` : a)));
  return marked.split(/\u0000(\d+)\u0000/).map((part, i) => (i % 2 ? element('bdi', '', names[Number(part)]) : part));
}
