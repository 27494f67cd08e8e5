// Colour arithmetic of the palette editor, on [r, g, b] of 0..255: the
// 16 steps of a 12-bit channel, #RRGGBB, the hue, saturation and
// lightness shift that recolours shades, and ramps in OKLab.

// A 12-bit channel holds n of 0..15, read back as 17 n: the nearest of those.
export const snap12 = v => 17 * Math.round(v / 17);

// The colour as a palette of `bits` bits holds it.
export const snapped = (rgb, bits) => (bits === 12 ? rgb.map(snap12) : rgb.slice());

const hex2 = v => v.toString(16).toUpperCase().padStart(2, '0');
export const toHex = rgb => `#${rgb.map(hex2).join('')}`;

// #RRGGBB or RRGGBB, and #RGB or RGB as each digit doubled; else null.
export function parseHex(text) {
  const m = /^\s*#?([0-9a-f]{3}|[0-9a-f]{6})\s*$/i.exec(String(text));
  if (!m) return null;
  const digits = m[1].length === 3 ? [...m[1]].map(d => d + d).join('') : m[1];
  return [0, 2, 4].map(i => parseInt(digits.slice(i, i + 2), 16));
}

// [h in degrees 0 ≤ h < 360, s and l in 0..1]; a grey has hue 0.
export function toHsl([r, g, b]) {
  const [R, G, B] = [r / 255, g / 255, b / 255];
  const max = Math.max(R, G, B);
  const min = Math.min(R, G, B);
  const l = (max + min) / 2;
  const d = max - min;
  if (d === 0) return [0, 0, l];
  const s = d / (1 - Math.abs(2 * l - 1));
  let h;
  if (max === R) h = ((G - B) / d) % 6;
  else if (max === G) h = (B - R) / d + 2;
  else h = (R - G) / d + 4;
  h *= 60;
  return [h < 0 ? h + 360 : h, s, l];
}

export function fromHsl([h, s, l]) {
  const c = (1 - Math.abs(2 * l - 1)) * s;
  const hp = (((h % 360) + 360) % 360) / 60;
  const x = c * (1 - Math.abs((hp % 2) - 1));
  const m = l - c / 2;
  const [r, g, b] =
    hp < 1 ? [c, x, 0] : hp < 2 ? [x, c, 0] : hp < 3 ? [0, c, x] : hp < 4 ? [0, x, c] : hp < 5 ? [x, 0, c] : [c, 0, x];
  return [r, g, b].map(v => Math.min(255, Math.max(0, Math.round((v + m) * 255))));
}

const clamp01 = v => Math.min(1, Math.max(0, v));

// `rgb` with its hue turned by `hue` degrees and `saturation` and
// `lightness` (percentage points, -100..100) added to its own: the same
// shift given to every shade of a run keeps their differences, its light and
// shadow. A zero shift leaves the colour exactly as it was.
export function shiftColour(rgb, { hue = 0, saturation = 0, lightness = 0 }, bits = 24) {
  if (!hue && !saturation && !lightness) return rgb.slice();
  const [h, s, l] = toHsl(rgb);
  return snapped(fromHsl([h + hue, clamp01(s + saturation / 100), clamp01(l + lightness / 100)]), bits);
}

// OKLab, from sRGB bytes and back: [L, a, b], L of 0..1 from black to white.
const toLinear = v => {
  const c = v / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
};
const fromLinear = c => {
  const v = c <= 0.0031308 ? 12.92 * c : 1.055 * c ** (1 / 2.4) - 0.055;
  return Math.min(255, Math.max(0, Math.round(255 * v)));
};

export function toOklab(rgb) {
  const [r, g, b] = rgb.map(toLinear);
  const l = Math.cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const m = Math.cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const s = Math.cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return [
    0.2104542553 * l + 0.793617785 * m - 0.0040720468 * s,
    1.9779984951 * l - 2.428592205 * m + 0.4505937099 * s,
    0.0259040371 * l + 0.7827717662 * m - 0.808675766 * s,
  ];
}

export function fromOklab([L, A, B]) {
  const l = (L + 0.3963377774 * A + 0.2158037573 * B) ** 3;
  const m = (L - 0.1055613458 * A - 0.0638541728 * B) ** 3;
  const s = (L - 0.0894841775 * A - 1.291485548 * B) ** 3;
  return [
    4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
    -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
    -0.0041960863 * l - 0.7034186147 * m + 1.707614701 * s,
  ].map(fromLinear);
}

// `count` colours from `from` to `to`, evenly apart in OKLab: the first is
// `from` and the last `to`, exactly; one colour is `from`.
export function oklabRamp(from, to, count, bits = 24) {
  const a = toOklab(from);
  const b = toOklab(to);
  const out = [];
  for (let k = 0; k < count; k++) {
    if (k === 0) out.push(snapped(from, bits));
    else if (k === count - 1) out.push(snapped(to, bits));
    else {
      const t = k / (count - 1);
      out.push(snapped(fromOklab(a.map((v, c) => v + t * (b[c] - v))), bits));
    }
  }
  return out;
}
