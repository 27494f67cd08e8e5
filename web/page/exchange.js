// Palettes of image editors: the formats a chosen file may come in, and the
// control that downloads a KiSS palette (the merged one, or a chosen file)
// in any of them, converted by the module as zova-pal converts.

import { element } from './dom.js';
import { save } from './save.js';
import { words } from './words.js';
import { ask } from './worker-client.js';

// The formats exported, by the API's keywords, with the extension of each.
export const exportFormats = [
  ['gimp', '.gpl'], ['jasc', '.pal'], ['riff', '.pal'], ['act', '.act'], ['aco', '.aco'],
  ['paintnet', '.txt'], ['hex', '.hex'], ['png', '.png'], ['gif', '.gif'], ['ase', '.ase'],
  ['kcf', '.kcf'],
];

// The extensions the file chooser offers besides .kcf.
export const importExtensions = ['.pal', '.gpl', '.act', '.aco', '.txt', '.hex', '.png', '.gif', '.ase'];

// A name an editor's palette goes by.
export const looksExchanged = name => importExtensions.some(e => name.toLowerCase().endsWith(e));

// The download of the name `name` (without its extension) for group `group`
// of a palette of `groups` groups, in the format chosen; a KiSS palette file
// holds every group.
export function exportName(base, format, group, groups) {
  const extension = exportFormats.find(([f]) => f === format)[1];
  return `${base}${groups > 1 && format !== 'kcf' ? `-${group}` : ''}${extension}`;
}

// A file's name without its folder and extension; 'palette' for none.
export const baseName = name => (name.split(/[\\/:]/).pop() || 'palette').replace(/\.[^.]*$/, '') || 'palette';

// A form that downloads a group of the KiSS palette `source` ({ fileId } of a
// chosen file, or { bytes }) named after `name`, in a format chosen.
export function exportControl(source, name, groups) {
  const w = words();
  const form = element('div', 'export');
  const base = baseName(name);
  const format = element('select', 'export-format');
  format.setAttribute('aria-label', w.exportFormat(name));
  for (const [keyword] of exportFormats) {
    const option = element('option', '', w.formatName[keyword]);
    option.value = keyword;
    format.append(option);
  }
  const group = element('select', 'export-group');
  group.setAttribute('aria-label', w.exportGroup(name));
  for (let g = 0; g < groups; ++g) {
    const option = element('option', '', w.exportGroupOption(g));
    option.value = String(g);
    group.append(option);
  }
  const showGroup = () => (group.hidden = groups < 2 || format.value === 'kcf');
  format.addEventListener('change', showGroup);
  showGroup();
  const button = element('button', 'small export-button', w.exportButton);
  button.type = 'button';
  const problem = element('span', 'export-problem note');
  problem.setAttribute('role', 'status');
  button.addEventListener('click', async () => {
    const g = Number(group.value);
    const out = exportName(base, format.value, g, groups);
    const reply = await ask('export', { ...source, format: format.value, group: g, name: out });
    problem.textContent = reply.error || '';
    if (reply.bytes) save(out, reply.bytes);
  });
  form.append(element('span', '', w.exportLabel), ' ', format, ' ', group, ' ', button, ' ', problem);
  return form;
}
