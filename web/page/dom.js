// Small helpers for the page's elements.

export const $ = id => document.getElementById(id);

// A new element with its class and text, where given.
export function element(tag, className = '', text = null) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== null) e.textContent = text;
  return e;
}
