// The checksums of the archives the page writes: CRC-32 (zip: reflected
// polynomial 0xEDB88320, start value and final xor all ones) and CRC-16
// (LZH: reflected polynomial 0xA001, start value 0, no final xor).

const table = poly => Uint32Array.from({ length: 256 }, (_, n) => {
  for (let k = 0; k < 8; ++k) n = n & 1 ? (poly ^ (n >>> 1)) >>> 0 : n >>> 1;
  return n;
});
const table32 = table(0xedb88320);
const table16 = table(0xa001);

export function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = table32[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

export function crc16(bytes) {
  let c = 0;
  for (const b of bytes) c = table16[(c ^ b) & 0xff] ^ (c >>> 8);
  return c;
}
