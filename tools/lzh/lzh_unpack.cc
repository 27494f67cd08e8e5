#include "lzh_unpack.h"

#include <lhasa.h>
#include <stdlib.h>
#include <string.h>

namespace zova::lzh {
namespace {

// The archive, and what the reader asked of it while it looked for the
// next file header: where that header begins (after any data passed over)
// and whether a read ran past the end.
struct Memory {
  const unsigned char* next;
  const unsigned char* end;
  const unsigned char* header = nullptr;
  bool seeking = false;
  bool ranOut = false;
};

int readMemory(void* handle, void* buf, size_t len) {
  Memory& m = *static_cast<Memory*>(handle);
  const size_t left = static_cast<size_t>(m.end - m.next);
  m.seeking = false;
  if (len > left) {
    len = left;
    m.ranOut = true;
  }
  if (len == 0) return 0;
  memcpy(buf, m.next, len);
  m.next += len;
  return static_cast<int>(len);
}

int skipMemory(void* handle, size_t len) {
  Memory& m = *static_cast<Memory*>(handle);
  if (len > static_cast<size_t>(m.end - m.next)) return 0;
  m.next += len;
  if (m.seeking) m.header = m.next;
  return 1;
}

// A buffer owned by malloc, freed on every way out.
struct Buffer {
  unsigned char* bytes = nullptr;
  size_t capacity = 0;
  ~Buffer() { free(bytes); }
  bool reserve(size_t size) {
    if (size <= capacity) return true;
    unsigned char* grown = static_cast<unsigned char*>(realloc(bytes, size));
    if (grown == nullptr) return false;
    bytes = grown;
    capacity = size;
    return true;
  }
};

void copyName(char* to, size_t size, const char* path, const char* name) {
  if (size == 0) return;
  size_t n = 0;
  const char* parts[2] = {path, name};
  for (const char* part : parts) {
    for (; part != nullptr && *part != '\0' && n + 1 < size; ++part) to[n++] = *part;
  }
  to[n] = '\0';
}

// Whether `bytes` begin as a file header does: its size, its checksum,
// then a method "-l??-".
bool looksLikeHeader(const unsigned char* bytes, size_t size) {
  return size >= 7 && bytes[2] == '-' && bytes[3] == 'l' && bytes[6] == '-';
}

// Looks for the next file header. A null answer is the archive's end when
// nothing, or its closing 0 byte, is left where the header would begin;
// else the archive ends early (the reader ran out of bytes inside the
// header) or the header is damaged. Before the first file, bytes that do
// not begin as a header are no archive at all.
LHAFileHeader* nextHeader(LHAReader* reader, Memory& m, bool first, Fault& fault) {
  m.header = m.next;
  m.seeking = true;
  m.ranOut = false;
  LHAFileHeader* header = lha_reader_next_file(reader);
  m.seeking = false;
  if (header != nullptr || m.header == m.end || *m.header == 0) return header;
  if (first && !looksLikeHeader(m.header, static_cast<size_t>(m.end - m.header))) return nullptr;
  fault = m.ranOut ? Fault::EndsEarly : Fault::BadHeader;
  return nullptr;
}

}  // namespace

unsigned crc16(const unsigned char* bytes, size_t size, unsigned crc) {
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc & 0xFFFF;
}

Fault unpack(const unsigned char* data, size_t size, Visitor& visitor, char* faultName,
             size_t faultNameSize, char (*method)[6]) {
  copyName(faultName, faultNameSize, nullptr, nullptr);
  if (method != nullptr) (*method)[0] = '\0';
  Memory memory{data, data + size};
  LHAInputStreamType type = {readMemory, skipMemory, nullptr};
  LHAInputStream* stream = lha_input_stream_new(&type, &memory);
  if (stream == nullptr) return Fault::NoMemory;
  LHAReader* reader = lha_reader_new(stream);
  if (reader == nullptr) {
    lha_input_stream_free(stream);
    return Fault::NoMemory;
  }
  // Directories come as entries of their own; the files carry their path.
  lha_reader_set_dir_policy(reader, LHA_READER_DIR_PLAIN);
  Fault fault = Fault::None;
  Buffer buffer;
  Buffer name;
  size_t total = 0;
  int files = 0;     // entries read, folders too
  int unpacked = 0;  // files given to the visitor
  Fault atEnd = Fault::None;
  for (LHAFileHeader* header; (header = nextHeader(reader, memory, files == 0, atEnd));) {
    ++files;
    const bool folder = strcmp(header->compress_method, LHA_COMPRESS_TYPE_DIR) == 0;
    if (header->filename == nullptr && !folder) continue;
    const size_t nameSize = (header->path ? strlen(header->path) : 0) +
                            (header->filename ? strlen(header->filename) : 0) + 1;
    if (!name.reserve(nameSize)) {
      fault = Fault::NoMemory;
      break;
    }
    copyName(reinterpret_cast<char*>(name.bytes), nameSize, header->path, header->filename);
    // A folder's entry holds nothing; data in one is no folder's.
    if (folder) {
      if (header->compressed_length == 0 && header->length == 0) continue;
      fault = Fault::Damaged;
      break;
    }
    if (unpacked == MaxFiles) {
      fault = Fault::TooMany;
      break;
    }
    if (lha_decoder_for_name(header->compress_method) == nullptr) {
      if (method != nullptr) {
        for (int i = 0; i < 5; ++i) {
          const char c = header->compress_method[i];
          (*method)[i] = c > ' ' && c < 0x7F ? c : '?';
        }
        (*method)[5] = '\0';
      }
      fault = Fault::UnknownMethod;
      break;
    }
    if (header->length > MaxFileSize || header->length > MaxTotalSize - total) {
      fault = Fault::TooLarge;
      break;
    }
    // One byte more than the header says, to see a file that runs on.
    if (!buffer.reserve(header->length + 1)) {
      fault = Fault::NoMemory;
      break;
    }
    size_t got = 0;
    for (size_t n; got <= header->length && (n = lha_reader_read(reader, buffer.bytes + got,
                                                                 header->length + 1 - got)) > 0;) {
      got += n;
    }
    if (got != header->length || crc16(buffer.bytes, got) != header->crc) {
      fault = Fault::Damaged;
      break;
    }
    total += got;
    ++unpacked;
    visitor.file(reinterpret_cast<const char*>(name.bytes), buffer.bytes, got);
  }
  if (fault == Fault::None) fault = atEnd;
  if (fault == Fault::None && files == 0) fault = Fault::NotAnArchive;
  if (fault != Fault::None && fault != Fault::NotAnArchive && fault != Fault::EndsEarly &&
      fault != Fault::BadHeader) {
    copyName(faultName, faultNameSize, reinterpret_cast<const char*>(name.bytes), nullptr);
  }
  lha_reader_free(reader);
  lha_input_stream_free(stream);
  return fault;
}

}  // namespace zova::lzh
