// The chromium the browser tests drive: ZOVA_CHROMIUM, or the first one on
// PATH; a user's browser may be installed anywhere.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { delimiter, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    if (dir && existsSync(join(dir, name))) return join(dir, name);
  }
  return null;
}

// Starts it headless, with none of its own connections to the network and
// its colours as sRGB, so that pixels read back as drawn. Only root, which
// chromium will not run as otherwise, turns its sandbox off.
export async function launchChromium() {
  const executablePath = process.env.ZOVA_CHROMIUM || onPath('chromium') || onPath('chromium-browser');
  assert.ok(executablePath, 'chromium is on PATH');
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-gpu', '--force-color-profile=srgb'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath, args });
}

// A fresh page of `browser` from the file `pagePath`, in a context of
// `options` (a viewport of 1000 x 900 unless given) closed after test `t`,
// once it is ready to run; any script error fails the test.
export async function openPage(browser, t, pagePath, options = {}) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 }, ...options });
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  t.after(() => assert.deepEqual(errors, [], 'no script errors'));
  await page.goto(pathToFileURL(pagePath).href);
  // Ready: the page has its module (Merge itself waits for a palette file).
  await page.waitForSelector('body[data-ready=true][aria-busy=false]');
  return page;
}
