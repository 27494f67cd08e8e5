// The button that saves a palette's sheet as a PNG picture.

import { element } from './dom.js';
import { save } from './save.js';
import { sheetPng } from './sheet.js';
import { words } from './words.js';

// A button that saves the sheet of palette p as NAME.png.
export function pngButton(name, p) {
  const w = words();
  const b = element('button', 'small save-png', w.savePng);
  b.type = 'button';
  b.setAttribute('aria-label', w.savePngOf(name));
  b.addEventListener('click', async () => {
    const blob = await sheetPng(p, name);
    save(`${(name.split(/[\\/:]/).pop() || 'palette').replace(/\.kcf$/i, '')}.png`, blob);
  });
  return b;
}
