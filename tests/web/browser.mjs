// The chromium the browser tests drive: ZOVA_CHROMIUM, or the first one on
// PATH; a user's browser may be installed anywhere.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { delimiter, join } from 'node:path';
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
