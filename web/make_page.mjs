// Makes zova.html, the page as one self-contained file: page/page.html with
// its style, its script, the worker (the API in front of page/worker.js) and
// zova.wasm (base64) inline, so that it needs nothing else, also from file://.
//
//   node make_page.mjs ZOVA.WASM OUT.html

import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const [wasmPath, outPath] = process.argv.slice(2);
if (!wasmPath || !outPath) {
  console.error('usage: node make_page.mjs ZOVA.WASM OUT.html');
  process.exit(2);
}

const here = dirname(fileURLToPath(import.meta.url));
const read = name => readFileSync(join(here, name), 'utf8');

function fail(message) {
  console.error(`make_page: ${message}`);
  process.exit(1);
}

// A page from file:// can start a worker from a blob: URL but not a module
// worker, so the API's module becomes a plain script: its declarations stay
// private to a function that returns what it exports.
function asScript(module, name) {
  const exported = [];
  const body = module
    .replace(/^export\s+(?:async\s+)?(?:function\*?|class|const|let|var)\s+([\w$]+)/gm, (all, id) => {
      exported.push(id);
      return all.replace(/^export\s+/, '');
    })
    .replace(/^export\s*\{([^}]*)\};?$/gm, (all, list) => {
      exported.push(...list.split(',').map(s => s.trim()).filter(Boolean));
      return '';
    });
  if (/^\s*(?:import|export)\b/m.test(body)) fail(`${name} has an import or export this step cannot inline`);
  return `const { ${exported.join(', ')} } = (() => {\n${body}\nreturn { ${exported.join(', ')} };\n})();\n`;
}

function inline(text, name) {
  if (/<\/script|<!--/i.test(text)) fail(`${name} holds "</script" or "<!--", which would end its inline script`);
  return text;
}

function replaceOnce(html, tag, by) {
  const at = html.indexOf(tag);
  if (at < 0 || html.indexOf(tag, at + 1) >= 0) fail(`page.html must hold ${tag} exactly once`);
  return html.slice(0, at) + by + html.slice(at + tag.length);
}

const workerSource = inline(asScript(read('zova.js'), 'zova.js') + read('page/worker.js'), 'the worker');
const wasm = readFileSync(wasmPath).toString('base64');
let html = read('page/page.html');
html = replaceOnce(html, '<link rel="stylesheet" href="page.css">', `<style>\n${read('page/page.css')}</style>`);
html = replaceOnce(
  html,
  '<script type="module" src="page.js"></script>',
  `<script type="text/plain" id="zova-worker">\n${workerSource}</script>\n` +
    `<script type="text/plain" id="zova-wasm">${wasm}</script>\n` +
    `<script type="module">\n${inline(read('page/page.js'), 'page.js')}</script>`,
);
writeFileSync(outPath, html);
console.log(`${outPath}: ${Buffer.byteLength(html)} bytes`);
