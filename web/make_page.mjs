// Makes zova.html, the page as one self-contained file: page/page.html with
// its style, its script and its worker's script, each bundled by esbuild
// from the page's modules, and zova.wasm, all inline (the worker's script and
// the module packed: gzip, then base64), so that it needs nothing else, also
// from file://; and lzh.wasm, where it was built, for the doll's .lzh archives.
//
//   node make_page.mjs ZOVA.WASM OUT.html [NODE_MODULES [LZH.WASM LZH-LICENCE]]
//
// LZH-LICENCE: liblhasa's notice, which the page then carries in a comment.
// NODE_MODULES: the folder that holds esbuild (default: web/node_modules).

import { readFileSync, writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const [wasmPath, outPath, modules, lzhPath, lzhLicencePath] = process.argv.slice(2);
if (!wasmPath || !outPath) {
  console.error('usage: node make_page.mjs ZOVA.WASM OUT.html [NODE_MODULES [LZH.WASM LZH-LICENCE]]');
  process.exit(2);
}

const here = dirname(fileURLToPath(import.meta.url));
const esbuild = createRequire(join(resolve(modules || join(here, 'node_modules')), 'x.js'))('esbuild');

function fail(message) {
  console.error(`make_page: ${message}`);
  process.exit(1);
}

// One bundle as text. A page from file:// can start a worker from a blob:
// URL but not a module worker, and cannot import modules: so every bundle is
// a plain script.
async function bundle(entry, options = {}) {
  const built = await esbuild.build({
    entryPoints: [join(here, 'page', entry)],
    bundle: true,
    minify: true,
    write: false,
    target: 'chrome100',
    // The page is UTF-8: its Japanese words as they are, not as \u escapes.
    charset: 'utf8',
    logLevel: 'warning',
    ...options,
  });
  return built.outputFiles[0].text;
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

const [style, page, worker] = await Promise.all([
  bundle('page.css', { loader: { '.css': 'css' } }),
  bundle('main.js', { format: 'iife' }),
  bundle('worker.js', { format: 'iife' }),
]);
// The browser unpacks them with DecompressionStream: half the bytes.
const pack = bytes => gzipSync(bytes, { level: 9 }).toString('base64');
const packed = path => pack(readFileSync(path));
const wasm = packed(wasmPath);
// Without it, the page has no "zova-lzh" and says it cannot unpack .lzh.
let lzh = '';
if (lzhPath) {
  if (!lzhLicencePath) fail('LZH.WASM needs its LZH-LICENCE');
  const notice = readFileSync(lzhLicencePath, 'utf8').trim();
  if (notice.includes('--')) fail('the liblhasa notice holds "--", which would end its comment');
  lzh = `<!-- zova-lzh is liblhasa, compiled:\n${notice}\n-->\n` +
    `<script type="text/plain" id="zova-lzh">${packed(lzhPath)}</script>\n`;
}
let html = readFileSync(join(here, 'page', 'page.html'), 'utf8');
html = replaceOnce(html, '<link rel="stylesheet" href="page.css">', `<style>${inline(style, 'page.css')}</style>`);
html = replaceOnce(
  html,
  '<script type="module" src="main.js"></script>',
  `<script type="text/plain" id="zova-worker">${pack(Buffer.from(worker))}</script>\n` +
    `<script type="text/plain" id="zova-wasm">${wasm}</script>\n` +
    lzh +
    `<script>${inline(page, 'the page')}</script>`,
);
writeFileSync(outPath, html);
console.log(`${outPath}: ${Buffer.byteLength(html)} bytes`);
