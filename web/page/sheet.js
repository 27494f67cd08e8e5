// The swatch sheet of a palette as a PNG, laid out and coloured as
// zova-sheet draws it (tools/sheet/sheet.h): a caption, the column indexes
// 0 to F, one block per group with its number at its left, 16 squares a
// line, each line of a longer group labelled with the index of its first
// colour; every square outlined in a shade that contrasts with it and the
// background, colour 0 marked by a triangle of that shade.

const Margin = 8;
const Swatch = 16;
const Gap = 2;
const GroupGap = 6;
const LabelGap = 6;
const CaptionGap = 6;
const HeaderGap = 3;
const MarkSize = 5;
const PerLine = 16;

const Background = [0x30, 0x30, 0x30];
const Ink = [0xd0, 0xd0, 0xd0];
const Dim = [0x90, 0x90, 0x90];
export const LightOutline = [0xff, 0xff, 0xff];
export const DarkOutline = [0x68, 0x68, 0x68];

// zova-sheet's font: printable ASCII in a 5 x 8 cell, a glyph's 8 rows as
// base-32 digits, its leftmost pixel in bit 4.
const GlyphWidth = 5;
const GlyphHeight = 8;
const CapHeight = 7;
const Advance = GlyphWidth + 1;
const Font = '0000000044444040AA000000AAVAVAA04FKE5U40OP248J30CIK8LID044000000248884208422248004LEL400044V440000000448000V00000000004011248GG0EHJLPHE04C4444E0EH1248V0EH161HE026AIV220VGU11HE068GUHHE0V1248880EHHEHHE0EHHF12C00040040000400448248G842000V0V00084212480EH124040EHNLNGF0EHHVHHH0UHHUHHU0EHGGGHE0SIHHHIS0VGGUGGV0VGGUGGG0EHGNHHF0HHHVHHH0E44444E072222IC0HIKOKIH0GGGGGGV0HRLLHHH0HHPLJHH0EHHHHHE0UHHUGGG0EHHHLID0UHHUKIH0FGGE11U0V4444440HHHHHHE0HHHHHA40HHHLLLA0HHA4AHH0HHA44440V1248GV0E88888E0GG842110E22222E04AH000000000000V8400000000E1FHF0GGUHHHU000EGGGE011FHHHF000EHVGE0698S888000FHHF1EGGUHHHH040C444E0206222ICGGIKOKI0C44444E000QLLLL000UHHHH000EHHHE000UHHUGG00FHHF1100MPGGG000FGE1U088S8896000HHHJD000HHHA4000HHLLA000HA4AH000HHHF1E00V248V0244844204444444084424480008L2000';

const glyphRow = (c, row) => parseInt(Font[(c - 0x20) * GlyphHeight + row], 32);
const textWidth = length => (length === 0 ? 0 : length * Advance - 1);

// WCAG's relative luminance, from the sRGB components; each component's
// linear value from a table, as a swatch asks for thousands at a time.
const linear = Array.from({ length: 256 }, (_, v) => {
  const s = v / 255;
  return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
});
function luminance([r, g, b]) {
  return 0.2126 * linear[r] + 0.7152 * linear[g] + 0.0722 * linear[b];
}

function contrast(a, b) {
  const [la, lb] = [luminance(a), luminance(b)];
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

// The outline of a square of colour [r, g, b]: the light one, unless it
// stands out from the square less than the dark one does from the background.
const darkOnBackground = contrast(DarkOutline, Background);
export function outline(colour) {
  return contrast(LightOutline, colour) < darkOnBackground ? DarkOutline : LightOutline;
}

// The caption "NAME: G groups, C colours, B bits", the name's characters
// outside printable ASCII each drawn as one '?'.
export function caption(name, p) {
  const count = (n, what) => `${n} ${what}${n === 1 ? '' : 's'}`;
  let text = '';
  for (const ch of name) {
    const code = ch.codePointAt(0);
    text += code >= 0x20 && code < 0x7f ? ch : '?';
  }
  return `${text}: ${count(p.groupCount, 'group')}, ${count(p.colorCount, 'colour')}, ${count(p.bitsPerColor, 'bit')}`;
}

// The sheet of palette p (the API's readPalette result) under the caption
// of `name`, as ImageData.
export function drawSheet(p, name) {
  const title = caption(name, p);
  const groups = p.groups.length;
  const colors = p.colorCount;
  const columns = groups === 0 ? 0 : Math.min(colors, PerLine);
  const lines = Math.max(1, Math.ceil(colors / PerLine));
  const span = (count, size, gap) => (count === 0 ? 0 : count * size + (count - 1) * gap);
  const blockHeight = span(lines, Swatch, Gap);
  const numberWidth = groups === 0 ? 0 : textWidth(String(groups - 1).length);
  const lineLabelLeft = Margin + numberWidth + LabelGap;
  const swatchLeft = lineLabelLeft + (lines > 1 ? textWidth(2) + LabelGap : 0);
  const captionBottom = Margin + GlyphHeight;
  const gridTop = captionBottom + CaptionGap + (columns === 0 ? 0 : CapHeight + HeaderGap);
  const labelDrop = Math.floor((Swatch - CapHeight) / 2);
  const width = Math.max(groups === 0 ? 0 : swatchLeft + span(columns, Swatch, Gap) + Margin,
    2 * Margin + textWidth(title.length));
  const height = groups === 0 ? captionBottom + Margin : gridTop + span(groups, blockHeight, GroupGap) + Margin;
  const image = new ImageData(width, height);
  const px = image.data;
  const fill = (x, y, w, h, [r, g, b]) => {
    for (let row = y; row < y + h; row++) {
      for (let at = 4 * (row * width + x), end = at + 4 * w; at < end; at += 4) {
        px[at] = r;
        px[at + 1] = g;
        px[at + 2] = b;
        px[at + 3] = 255;
      }
    }
  };
  const text = (x, y, s, ink) => {
    for (const ch of s) {
      for (let row = 0; row < GlyphHeight; row++) {
        const bits = glyphRow(ch.charCodeAt(0), row);
        for (let col = 0; col < GlyphWidth; col++) if ((bits >> (GlyphWidth - 1 - col)) & 1) fill(x + col, y + row, 1, 1, ink);
      }
      x += Advance;
    }
  };
  fill(0, 0, width, height, Background);
  text(Margin, Margin, title, Ink);
  const hex = '0123456789ABCDEF';
  for (let c = 0; c < columns; c++) {
    text(swatchLeft + c * (Swatch + Gap) + Math.floor((Swatch - GlyphWidth) / 2), gridTop - HeaderGap - CapHeight, hex[c], Dim);
  }
  for (let g = 0; g < groups; g++) {
    const top = gridTop + g * (blockHeight + GroupGap);
    const number = String(g);
    text(Margin + numberWidth - textWidth(number.length), top + labelDrop, number, Ink);
    if (lines > 1) {
      for (let line = 0; line < lines; line++) text(lineLabelLeft, top + line * (Swatch + Gap) + labelDrop, hex[line] + '0', Dim);
    }
    const group = p.groups[g];
    for (let c = 0; c < colors; c++) {
      const x = swatchLeft + (c % PerLine) * (Swatch + Gap);
      const y = top + Math.floor(c / PerLine) * (Swatch + Gap);
      const colour = [group[3 * c], group[3 * c + 1], group[3 * c + 2]];
      const line = outline(colour);
      fill(x, y, Swatch, Swatch, line);
      fill(x + 1, y + 1, Swatch - 2, Swatch - 2, colour);
      if (c === 0) for (let row = 0; row < MarkSize; row++) fill(x + 1, y + 1 + row, MarkSize - row, 1, line);
    }
  }
  return image;
}

// The sheet as PNG bytes in a Blob.
export function sheetPng(p, name) {
  const image = drawSheet(p, name);
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  canvas.getContext('2d').putImageData(image, 0, 0);
  return new Promise(resolve => canvas.toBlob(resolve, 'image/png'));
}
