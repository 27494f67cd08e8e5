// lzh.wasm: the page's LZH unpacker. The page copies an archive into the
// module's memory and calls lzh_unpack; each file that unpacks whole is
// handed to the page's lzh_file(name, bytes, size) while the call runs.
#include <stdlib.h>

#include "lzh_unpack.h"

extern "C" {
__attribute__((import_module("env"), import_name("lzh_file"))) void lzhFile(
    const char* name, const unsigned char* bytes, size_t size);
}

namespace {

char faultName[256];
char faultMethod[6];

struct ToPage final : zova::lzh::Visitor {
  void file(const char* name, const unsigned char* bytes, size_t size) override {
    lzhFile(name, bytes, size);
  }
};

}  // namespace

extern "C" {

__attribute__((export_name("lzh_alloc"))) void* lzhAlloc(size_t size) {
  return malloc(size == 0 ? 1 : size);
}

__attribute__((export_name("lzh_free"))) void lzhFree(void* p) { free(p); }

// 0 when every file unpacked, else the fault (zova::lzh::Fault) with its
// file's name in lzh_fault_name and, for a method not known, the method in
// lzh_fault_method.
__attribute__((export_name("lzh_unpack"))) int lzhUnpack(const unsigned char* data, size_t size) {
  ToPage page;
  return static_cast<int>(
      zova::lzh::unpack(data, size, page, faultName, sizeof faultName, &faultMethod));
}

__attribute__((export_name("lzh_fault_name"))) const char* lzhFaultName() { return faultName; }
__attribute__((export_name("lzh_fault_method"))) const char* lzhFaultMethod() { return faultMethod; }
}
