// Reading a browser's screenshot: 8-bit RGB or RGBA PNG, not interlaced.

import assert from 'node:assert/strict';
import { inflateSync } from 'node:zlib';

// → { width, height, channels, px: the unfiltered rows }
export function pngRows(png) {
  assert.equal(png.toString('latin1', 1, 4), 'PNG');
  let at = 8;
  let width, height, channels;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'PNG bit depth');
      assert.equal(body[12], 0, 'PNG not interlaced');
      channels = { 2: 3, 6: 4 }[body[9]];
      assert.ok(channels, 'PNG colour type');
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const px = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? px[y * stride + x - channels] : 0;
      const b = y > 0 ? px[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? px[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
        : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      px[y * stride + x] = (v + [0, a, b, (a + b) >> 1, paeth][filter]) & 255;
    }
  }
  return { width, height, channels, px };
}

// (x, y) → [r, g, b] of a screenshot.
export function pngPixels(png) {
  const { width, channels, px } = pngRows(png);
  return (x, y) => [...px.subarray((y * width + x) * channels, (y * width + x) * channels + 3)];
}
