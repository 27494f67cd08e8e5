/* The floor for zova's benchmark: the same console bytes and output file as
 * zova for valid palette files, with /sN and /oNAME only, made with the
 * fewest system calls: per file one write per line, one open, one read, one
 * close. Not a palette tool: it checks nothing it does not need. */
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char Analysing[] = "\x82\xf0\x89\xf0\x90\xcd\x92\x86...";
static const char Groups[] = "\x83\x70\x83\x8c\x83\x62\x83\x67\x91\x67\x90\x94 = ";
static const char Colors[] = "  \x90\x46\x90\x94 = ";
static const char Bits[] = "  \x82\x50\x90\x46\x82\xa0\x82\xbd\x82\xe8\x82\xcc\x83\x72\x83\x62\x83\x67\x90\x94 = ";
static const char SkipBefore[] = "\x8a\x65\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc";
static const char SkipAfter[] =
    "\x91\x67\x82\xdd\x82\xcc\x83\x70\x83\x8c\x83\x62\x83\x67\x82\xf0\x83\x58\x83\x4c\x83\x62"
    "\x83\x76\x82\xb5\x82\xc4\x8f\x88\x97\x9d\x82\xb5\x82\xdc\x82\xb7\x81\x42";
static const char Writing[] = "\x82\xc9\x8f\x6f\x97\xcd\x92\x86...";

static unsigned char table[32][256][3];
static unsigned char file[65536];
static unsigned char out[32 + 32 * 256 * 3];

static char line[4096];
static size_t used;

static void put(const char* s, size_t n) {
  memcpy(line + used, s, n);
  used += n;
}
static void puts_(const char* s) { put(s, strlen(s)); }
static void putn(unsigned v) {
  char digits[12];
  int i = sizeof digits;
  do digits[--i] = (char)('0' + v % 10); while (v /= 10);
  put(digits + i, sizeof digits - i);
}
static void endLine(void) {
  line[used++] = '\n';
  if (write(1, line, used) < 0) { /* the console may be gone */ }
  used = 0;
}
static void info(unsigned g, unsigned c, unsigned b) {
  puts_(Groups); putn(g); puts_(Colors); putn(c); puts_(Bits); putn(b); endLine();
}

int main(int argc, char** argv) {
  const char* output = 0;
  unsigned skip = 0, groups = 0, colors = 0, bits = 0;
  unsigned char header[32] = {0};
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '/') continue;
    if (argv[i][1] == 'o') output = argv[i] + 2;
    if (argv[i][1] == 's') skip = (unsigned)atoi(argv[i] + 2);
  }
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '/') continue;
    puts_(argv[i]); puts_(Analysing); endLine();
    int fd = open(argv[i], O_RDONLY);
    ssize_t n = read(fd, file, sizeof file);
    close(fd);
    if (n < 32) return 2;
    unsigned fb = file[5], fc = file[8] | file[9] << 8, fg = file[10] | file[11] << 8;
    info(fg, fc, fb);
    unsigned size = fb == 24 ? 3 : 2;
    const unsigned char* p = file + 32 + (size_t)(fg < skip ? fg : skip) * fc * size;
    for (unsigned g = skip; g < fg; ++g, ++groups) {
      for (unsigned c = 0; c < fc; ++c, p += size) {
        unsigned char* slot = table[groups][c];
        if (size == 3) { slot[0] = p[0]; slot[1] = p[1]; slot[2] = p[2]; }
        else { slot[0] = (p[0] >> 4) * 17; slot[1] = (p[1] & 15) * 17; slot[2] = (p[0] & 15) * 17; }
      }
    }
    if (fb > bits) bits = fb;
    if (fc > colors) colors = fc;
    memcpy(header, file, 8);
  }
  if (!output) return 0;
  if (skip) { puts_(SkipBefore); putn(skip); puts_(SkipAfter); endLine(); }
  puts_(output); puts_(Writing); endLine();
  info(groups, colors, bits);
  memcpy(out, header, 32);
  out[5] = (unsigned char)bits;
  out[8] = (unsigned char)colors; out[9] = (unsigned char)(colors >> 8);
  out[10] = (unsigned char)groups; out[11] = (unsigned char)(groups >> 8);
  size_t n = 32;
  for (unsigned g = 0; g < groups; ++g)
    for (unsigned c = 0; c < colors; ++c) {
      const unsigned char* s = table[g][c];
      if (bits == 24) { out[n++] = s[0]; out[n++] = s[1]; out[n++] = s[2]; }
      else { out[n++] = (unsigned char)((s[0] & 0xF0) | s[2] >> 4); out[n++] = (unsigned char)(s[1] >> 4); }
    }
  int fd = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (write(fd, out, n) != (ssize_t)n) return 1;
  return close(fd) == 0 ? 0 : 1;
}
