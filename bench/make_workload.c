/* Writes COUNT palette files NAME00000.kcf... of GROUPS x COLORS records at
 * BITS bits into the current directory, their colours a fixed function of
 * file, group and colour. Usage: make_workload NAME COUNT GROUPS COLORS BITS */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  const int count = atoi(argv[2]), groups = atoi(argv[3]), colors = atoi(argv[4]), bits = atoi(argv[5]);
  for (int f = 0; f < count; ++f) {
    char name[256];
    snprintf(name, sizeof name, "%s%05d.kcf", argv[1], f);
    FILE* out = fopen(name, "wb");
    if (!out) return 1;
    unsigned char h[32] = {'K', 'i', 'S', 'S', 0x10, (unsigned char)bits};
    h[8] = (unsigned char)colors; h[9] = (unsigned char)(colors >> 8);
    h[10] = (unsigned char)groups;
    fwrite(h, 1, sizeof h, out);
    for (int g = 0; g < groups; ++g)
      for (int c = 0; c < colors; ++c) {
        const unsigned v = (unsigned)(f * 31 + g * 7 + c * 3);
        if (bits == 24) { fputc(v & 255, out); fputc((v * 5) & 255, out); fputc((v * 13) & 255, out); }
        else { fputc(((v & 15) << 4) | ((v * 13) & 15), out); fputc((v * 5) & 15, out); }
      }
    if (fclose(out) != 0) return 1;
  }
  return 0;
}
