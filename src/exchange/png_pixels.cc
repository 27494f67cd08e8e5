/*
 * Turns the compressed pixels of a greyscale or truecolour PNG into palette entries without ever
 * holding the whole image. Inflater pulls IDAT bytes from PngChunks, undoes the deflate coding and
 * hands each decoded byte to Grid::put, which undoes the row filter and keeps just two rows. A
 * finished row is cut into runs of one colour, or merely adds to the height of the band above when
 * it is the same. Grid::finish then derives the size of the squares from the run lengths and band
 * heights and writes the colours out. The large buffers are statics shared by both classes, so one
 * image can be decoded at a time.
 */
#include <cstring>

#include "exchange/notes.h"
#include "exchange/png_chunks.h"

namespace zova::exchange {
namespace {

// Bounds that every palette image keeps, checked against the header before
// a byte of pixels is read: a row of at most 64 KiB, 64 MiB in all.
constexpr std::uint32_t MaxRowBytes = 1u << 16;
constexpr std::uint32_t MaxImageBytes = 1u << 26;
// Runs of one colour a row holds, counted over the rows that differ from
// the row above: a picture has more.
constexpr std::uint32_t MaxRuns = 8192;

// Zero works as a neutral start: gcd(0, 16) gives 16. So horizontal_ and vertical_ can begin at 0
// and take in one length after another.
std::uint32_t gcd(std::uint32_t a, std::uint32_t b) {
  while (b != 0) {
    const std::uint32_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

struct Run {
  std::uint64_t key;  // the pixel's samples, alpha included
  std::uint32_t length;
};

// A band stands for one or more consecutive rows with the same bytes. Its runs lie in `runs` from
// `first` on, stored once however high the band is.
struct Band {
  std::uint32_t first;   // its first run
  std::uint32_t runs;
  std::uint32_t height;  // rows alike
};

// Of these arrays only `rows` is cleared for a new image. `runs` and `bands` are read no further
// than their counts, and `window` no further back than the bytes written. Its size must stay a
// power of two, since positions are masked with size - 1. Where a function has a Window parameter
// called `window`, that name hides this array.
unsigned char rows[2][MaxRowBytes];
unsigned char window[1u << 15];
Run runs[MaxRuns];
Band bands[MaxRuns];

// The rows of the image as they are unfiltered: each one taken as runs of
// one colour, rows alike as one band.
class Grid {
 public:
  // Filters work on whole bytes, so pixels of 1, 2 or 4 bits count as one byte apart. Clearing
  // `rows` gives the first row the zero row above it that the filters expect.
  Grid(const PngHeader& h, Report& report) : h_(h), report_(report) {
    const unsigned channels = h.colorType == 2 ? 3 : h.colorType == 4 ? 2 : h.colorType == 6 ? 4 : 1;
    bits_ = channels * h.depth;
    pixelBytes_ = bits_ < 8 ? 1 : bits_ / 8;
    std::memset(rows, 0, sizeof rows);
  }

  // Must pass before a Grid is fed, since rowBytes is what keeps put() within `rows`. The width is
  // tested by division first so that width * bits cannot wrap: at 24 bits, 65536 / 24 * 8 allows
  // 21840 pixels, a row of 65520 bytes. The 1 added to rowBytes is the filter byte ahead of each
  // row.
  static bool fits(const PngHeader& h, std::uint32_t& rowBytes) {
    const unsigned channels = h.colorType == 2 ? 3 : h.colorType == 4 ? 2 : h.colorType == 6 ? 4 : 1;
    const std::uint32_t bits = channels * h.depth;
    if (h.width > MaxRowBytes / bits * 8) return false;
    rowBytes = (h.width * bits + 7) / 8;
    return h.height <= MaxImageBytes / (rowBytes + 1);
  }

  // Call this before the first put(): row ends are found by rowBytes_.
  void begin(std::uint32_t rowBytes) { rowBytes_ = rowBytes; }

  // Takes one decompressed byte. x_ counts the filter byte too, so x_ 0 means a row is starting
  // and pixel data sits at x_ - 1. Bytes beyond the last row are refused here, and too few of them
  // in finish().
  void put(std::uint8_t byte) {
    if (y_ == h_.height) fail(report_, Problem::PngDataSize);
    if (x_ == 0) {
      if (byte > 4) fail(report_, Problem::PngData);
      filter_ = byte;
      x_ = 1;
      return;
    }
    // The two buffers swap roles by the parity of y_. `cur` still holds the row before `prev`, but
    // to the left of i it has already been overwritten with this row's values, the only part read.
    unsigned char* cur = rows[y_ & 1];
    const unsigned char* prev = rows[(y_ & 1) ^ 1];
    const std::uint32_t i = x_ - 1;
    const unsigned a = i >= pixelBytes_ ? cur[i - pixelBytes_] : 0;
    const unsigned b = prev[i];
    const unsigned c = i >= pixelBytes_ ? prev[i - pixelBytes_] : 0;
    unsigned add = 0;
    switch (filter_) {
      case 1: add = a; break;
      case 2: add = b; break;
      case 3: add = (a + b) / 2; break;
      // The Paeth predictor: whichever of left, above and upper left is nearest to a + b - c, ties
      // going to a, then b. With a 50, b 60 and c 40, p is 70 and the distances are 20, 10 and 30,
      // so b is added.
      case 4: {
        const int p = static_cast<int>(a + b) - static_cast<int>(c);
        const int pa = p > static_cast<int>(a) ? p - static_cast<int>(a) : static_cast<int>(a) - p;
        const int pb = p > static_cast<int>(b) ? p - static_cast<int>(b) : static_cast<int>(b) - p;
        const int pc = p > static_cast<int>(c) ? p - static_cast<int>(c) : static_cast<int>(c) - p;
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        break;
      }
      default: break;
    }
    cur[i] = static_cast<unsigned char>(byte + add);
    if (++x_ == rowBytes_ + 1) {
      row(cur, prev);
      x_ = 0;
      ++y_;
    }
  }

  // After the last byte: the palette in reading order.
  void finish(Palette& palette, const Window& window) {
    // The header's height is not 0, so once this test passes there is at least one band and
    // bandCount_ - 1 is a valid index.
    if (y_ != h_.height || x_ != 0) fail(report_, Problem::PngDataSize);
    // row() folds in a band's height only when the next band starts, so the last one is still to
    // be added.
    vertical_ = gcd(vertical_, bands[bandCount_ - 1].height);
    // The side is the largest square that divides all runs and bands. A 48 x 16 image with three
    // runs of 16 gives side 16 and three colours. Equal neighbours are told apart by this side
    // alone: runs of 32 and 16 in the same image still make three entries, the first two alike.
    const std::uint32_t side = gcd(horizontal_, vertical_);
    const std::uint32_t across = h_.width / side;
    std::uint32_t total = 0;
    for (std::uint32_t b = 0; b < bandCount_; ++b) {
      // The product cannot wrap: fits() bounds the image to 2^26 bytes, hence to at most 2^29
      // pixels. The comparison subtracts from MaxRuns so that the sum cannot wrap either.
      const std::uint32_t cells = bands[b].height / side * across;
      if (cells > MaxRuns - total) fail(report_, Problem::PngPicture, 0, h_.width, h_.height);
      total += cells;
    }
    // One pixel a colour over more than one row and column: a palette only
    // when no colour comes twice.
    if (side == 1 && h_.width > 1 && h_.height > 1) {
      // Fewer runs than cells means that some colour touches itself sideways or downwards, which
      // is already a repeat. Otherwise each run is one pixel, and comparing keys in pairs finds
      // the rest. Keys include alpha, so pixels differing only in alpha count as different.
      if (runCount_ != total) fail(report_, Problem::PngPicture, 0, h_.width, h_.height);
      for (std::uint32_t i = 0; i < runCount_; ++i) {
        for (std::uint32_t j = 0; j < i; ++j) {
          if (runs[i].key == runs[j].key) fail(report_, Problem::PngPicture, 0, h_.width, h_.height);
        }
      }
    }
    if (total > window.limit()) fail(report_, Problem::TooManyColors, 0, total);
    std::uint32_t index = 0;
    // A band is walked once for each row of squares in its height, and a run gives one entry for
    // each side in its length. index counts the whole palette, while only entries the window keeps
    // are stored, shifted by window.first.
    for (std::uint32_t b = 0; b < bandCount_; ++b) {
      for (std::uint32_t r = 0; r < bands[b].height / side; ++r) {
        for (std::uint32_t k = 0; k < bands[b].runs; ++k) {
          const Run& run = runs[bands[b].first + k];
          for (std::uint32_t n = 0; n < run.length / side; ++n, ++index) {
            if (window.keeps(index)) palette.colors[index - window.first] = color(run.key);
          }
        }
      }
    }
    palette.total = total;
    palette.count = window.kept(total);
    if (transparent_) palette.notes |= NoteTransparency;
  }

 private:
  // Small pixels are packed from the high bit down: at 2 bits, pixel 5 starts at bit 10, so byte 1
  // is shifted right by 4. Larger ones are joined big-endian, and 16-bit RGBA fills the 64 bits
  // exactly.
  std::uint64_t key(const unsigned char* row, std::uint32_t i) const {
    if (bits_ < 8) {
      const std::uint32_t bit = i * bits_;
      return static_cast<unsigned>(row[bit / 8] >> (8 - bits_ - bit % 8)) & ((1u << bits_) - 1);
    }
    std::uint64_t k = 0;
    for (unsigned n = 0; n < pixelBytes_; ++n) k = k << 8 | row[i * pixelBytes_ + n];
    return k;
  }

  // The sample `n` (from 0) of a key, to 8 bits.
  std::uint8_t sample(std::uint64_t key, unsigned n) const {
    const unsigned channels = pixelBytes_ * 8 / h_.depth;
    // Below 8 bits there is one grey sample, spread over the full range: at 2 bits, 1 becomes 85
    // and 3 becomes 255. 16-bit samples are scaled with rounding instead of cut to the high byte.
    if (h_.depth < 8) return static_cast<std::uint8_t>(key * 255 / ((1u << h_.depth) - 1));
    const unsigned shift = (channels - 1 - n) * h_.depth;
    const auto v = static_cast<std::uint32_t>(key >> shift) & ((1u << h_.depth) - 1);
    return static_cast<std::uint8_t>(h_.depth == 8 ? v : (v * 255 + 32767) / 65535);
  }

  Rgb color(std::uint64_t key) const {
    if (h_.colorType == 0 || h_.colorType == 4) {
      const std::uint8_t g = sample(key, 0);
      return {g, g, g};
    }
    return {sample(key, 0), sample(key, 1), sample(key, 2)};
  }

  void row(const unsigned char* cur, const unsigned char* prev) {
    if (y_ > 0 && std::memcmp(cur, prev, rowBytes_) == 0) {
      ++bands[bandCount_ - 1].height;
      return;
    }
    // A different row closes the band above, whose height is final only now.
    if (bandCount_ > 0) vertical_ = gcd(vertical_, bands[bandCount_ - 1].height);
    Band& band = bands[bandCount_++];
    band = {runCount_, 0, 1};
    for (std::uint32_t x = 0; x < h_.width;) {
      const std::uint64_t k = key(cur, x);
      std::uint32_t end = x + 1;
      while (end < h_.width && key(cur, end) == k) ++end;
      if (runCount_ == MaxRuns) fail(report_, Problem::PngPicture, 0, h_.width, h_.height);
      runs[runCount_++] = {k, end - x};
      // An alpha below opaque is transparency a palette does not hold.
      if ((h_.colorType == 4 || h_.colorType == 6) && (k & ((1u << h_.depth) - 1)) != (1u << h_.depth) - 1)
        transparent_ = true;
      ++band.runs;
      horizontal_ = gcd(horizontal_, end - x);
      x = end;
    }
  }

  const PngHeader& h_;
  Report& report_;
  unsigned bits_ = 0;
  unsigned pixelBytes_ = 1;
  std::uint32_t rowBytes_ = 0;
  std::uint32_t x_ = 0, y_ = 0;
  std::uint8_t filter_ = 0;
  std::uint32_t runCount_ = 0, bandCount_ = 0;
  std::uint32_t horizontal_ = 0, vertical_ = 0;
  bool transparent_ = false;
};

// A canonical code: count[n] is the number of codes n bits long, and symbol lists the symbols by
// code length, then by value. 288 is the size of the fixed literal and length alphabet.
struct Huffman {
  std::uint16_t count[16];
  std::uint16_t symbol[288];
};

// zlib's deflate, decoded into the grid: a code at a time, each bit read
// as it comes, which is slow but small.
class Inflater {
 public:
  Inflater(PngChunks& chunks, Report& report, Grid& grid)
      : chunks_(chunks), report_(report), grid_(grid) {}

  // Checks the zlib header, then decodes blocks until one is marked last. The two header bytes
  // must be a multiple of 31 read as one number, as 0x7801 is (31 x 991), and a preset dictionary
  // is refused.
  void run() {
    const unsigned cmf = byte(), flg = byte();
    if ((cmf & 0x0F) != 8 || cmf >> 4 > 7 || (cmf << 8 | flg) % 31 != 0 || (flg & 0x20) != 0)
      bad();
    for (bool last = false; !last;) {
      last = bits(1) != 0;
      switch (bits(2)) {
        case 0: stored(); break;
        case 1: fixed(); break;
        case 2: dynamic(); break;
        default: bad();
      }
    }
    bitCount_ = 0;  // the Adler-32 begins at a byte
    std::uint32_t adler = 0;
    for (int i = 0; i < 4; ++i) adler = adler << 8 | byte();
    if (adler != (b_ << 16 | a_)) fail(report_, Problem::PngAdler);
  }

 private:
  [[noreturn]] void bad() { fail(report_, Problem::PngData); }

  unsigned byte() {
    const int c = chunks_.data();
    if (c < 0) bad();
    return static_cast<unsigned>(c);
  }

  // Takes bits from the low end of each byte: after 0xB5, bits(3) gives 5 and leaves 22 in five
  // bits. It loads no more than it needs, so fewer than 8 bits remain afterwards. bits(0) gives 0,
  // which codes() relies on for symbols without extra bits.
  unsigned bits(unsigned need) {
    while (bitCount_ < need) {
      bitBuffer_ |= std::uint32_t{byte()} << bitCount_;
      bitCount_ += 8;
    }
    const unsigned value = bitBuffer_ & ((1u << need) - 1);
    bitBuffer_ >>= need;
    bitCount_ -= need;
    return value;
  }

  // Both stored and coded bytes pass through here, which keeps the history, the Adler-32 sums and
  // the grid in step.
  void out(std::uint8_t c) {
    window[written_ & (sizeof window - 1)] = c;
    ++written_;
    a_ = (a_ + c) % 65521;
    b_ = (b_ + a_) % 65521;
    grid_.put(c);
  }

  // Stored data starts at a byte boundary. At most 7 bits are waiting, so dropping them loses no
  // whole byte.
  void stored() {
    bitBuffer_ = 0;
    bitCount_ = 0;
    const unsigned length = byte() | byte() << 8;
    const unsigned check = byte() | byte() << 8;
    if ((length ^ 0xFFFF) != check) bad();
    for (unsigned i = 0; i < length; ++i) out(static_cast<std::uint8_t>(byte()));
  }

  // Walks the lengths upwards; `first` is the first code of the current length and `index` the
  // place of its symbol. For code lengths 2, 1, 3, 3 the bits 110 match neither of the shorter
  // lengths, then reach first 6 and index 2, which is symbol 2.
  int decode(const Huffman& h) {
    int code = 0, first = 0, index = 0;
    for (int length = 1; length < 16; ++length) {
      code |= static_cast<int>(bits(1));
      const int count = h.count[length];
      if (code - count < first) return h.symbol[index + (code - first)];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    bad();
  }

  // Canonical codes of `n` code lengths; an over-full set is refused, an
  // incomplete one fails only where a missing code is met.
  void build(Huffman& h, const std::uint8_t* lengths, unsigned n) {
    std::memset(&h, 0, sizeof h);
    for (unsigned i = 0; i < n; ++i) ++h.count[lengths[i]];
    // `left` is the number of codes still free at each length. Three codes of one bit would make
    // it 2 - 3 = -1.
    int left = 1;
    for (int length = 1; length < 16; ++length) {
      left = (left << 1) - h.count[length];
      if (left < 0) bad();
    }
    std::uint16_t offsets[16];
    offsets[1] = 0;
    for (int length = 1; length < 15; ++length)
      offsets[length + 1] = static_cast<std::uint16_t>(offsets[length] + h.count[length]);
    for (unsigned i = 0; i < n; ++i) {
      if (lengths[i] != 0) h.symbol[offsets[lengths[i]]++] = static_cast<std::uint16_t>(i);
    }
    h.count[0] = 0;
  }

  void codes() {
    static constexpr std::uint16_t lengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                     15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                     67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr std::uint8_t lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static constexpr std::uint16_t distBase[30] = {
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static constexpr std::uint8_t distExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (;;) {
      int symbol = decode(lengths_);
      if (symbol < 256) {
        out(static_cast<std::uint8_t>(symbol));
        continue;
      }
      if (symbol == 256) return;
      symbol -= 257;
      if (symbol >= 29) bad();
      const unsigned length = lengthBase[symbol] + bits(lengthExtra[symbol]);
      symbol = decode(distances_);
      if (symbol >= 30) bad();
      const std::uint32_t distance = distBase[symbol] + bits(distExtra[symbol]);
      // A distance may not reach back before the first byte put out. The copy goes byte by byte
      // because source and target may overlap: distance 1 with length 5 repeats the last byte five
      // times.
      if (distance > written_) bad();
      for (unsigned i = 0; i < length; ++i)
        out(window[(written_ - distance) & (sizeof window - 1)]);
    }
  }

  void fixed() {
    std::uint8_t lengths[288 + 30];
    for (unsigned i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    for (unsigned i = 288; i < 288 + 30; ++i) lengths[i] = 5;
    build(lengths_, lengths, 288);
    build(distances_, lengths + 288, 30);
    codes();
  }

  // lengths_ serves twice: first for the code that packs the code lengths, then for the literals.
  // Literal and distance lengths form one list, so a repeat may run from one into the other.
  void dynamic() {
    static constexpr std::uint8_t order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                               11, 4,  12, 3, 13, 2, 14, 1, 15};
    const unsigned nlen = bits(5) + 257, ndist = bits(5) + 1, ncode = bits(4) + 4;
    if (nlen > 286 || ndist > 30) bad();
    std::uint8_t lengths[286 + 30] = {};
    for (unsigned i = 0; i < ncode; ++i) lengths[order[i]] = static_cast<std::uint8_t>(bits(3));
    build(lengths_, lengths, 19);
    for (unsigned i = 0; i < nlen + ndist;) {
      int symbol = decode(lengths_);
      if (symbol < 16) {
        lengths[i++] = static_cast<std::uint8_t>(symbol);
        continue;
      }
      std::uint8_t value = 0;
      unsigned repeat = 0;
      if (symbol == 16) {
        if (i == 0) bad();
        value = lengths[i - 1];
        repeat = 3 + bits(2);
      } else if (symbol == 17) {
        repeat = 3 + bits(3);
      } else {
        repeat = 11 + bits(7);
      }
      if (i + repeat > nlen + ndist) bad();
      while (repeat-- != 0) lengths[i++] = value;
    }
    // Symbol 256 ends a block, so a code without it could never leave codes().
    if (lengths[256] == 0) bad();
    build(lengths_, lengths, nlen);
    build(distances_, lengths + nlen, ndist);
    codes();
  }

  PngChunks& chunks_;
  Report& report_;
  Grid& grid_;
  std::uint32_t bitBuffer_ = 0;
  unsigned bitCount_ = 0;
  std::uint32_t written_ = 0;
  std::uint32_t a_ = 1, b_ = 0;
  Huffman lengths_{}, distances_{};
};

}  // namespace

void readPngPixels(PngChunks& chunks, const PngHeader& header, Palette& palette, Report& report,
                   const Window& window) {
  std::uint32_t rowBytes = 0;
  if (!Grid::fits(header, rowBytes)) fail(report, Problem::PngTooLarge, 0, header.width, header.height);
  // Adam7's passes would need the whole image at hand.
  if (header.interlace != 0) fail(report, Problem::PngInterlaced);
  Grid grid(header, report);
  grid.begin(rowBytes);
  Inflater inflater(chunks, report, grid);
  inflater.run();
  // This also leaves the chunk after the last IDAT begun, where readPng() carries on, and gets the
  // CRCs of the remaining IDATs checked.
  while (chunks.data() >= 0) {}  // data past the stream's end is passed over
  grid.finish(palette, window);
}

}  // namespace zova::exchange
