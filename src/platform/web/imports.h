#pragma once

// The calls that the JavaScript side (web/zova.js) provides to the module,
// all in the import module "zova". Names are passed as pointer and length;
// handles are the JavaScript side's small numbers, -1 for none.

#include <cstddef>
#include <cstdint>

#define ZOVA_IMPORT(name) __attribute__((import_module("zova"), import_name(name)))
#define ZOVA_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace zova::web {

extern "C" {
// The console's handle.
ZOVA_IMPORT("console") std::int32_t importConsole();
// Opens the input file `name`; -1 when there is none.
ZOVA_IMPORT("open_read") std::int32_t importOpenRead(const char* name, std::size_t size);
// Copies up to `size` bytes of the file's next bytes to `to`: the count, 0
// at the end, -1 on an error.
ZOVA_IMPORT("read") std::int32_t importRead(std::int32_t file, void* to, std::size_t size);
// Takes all `size` bytes; 0, or an error number.
ZOVA_IMPORT("write")
std::int32_t importWrite(std::int32_t file, const void* from, std::size_t size);
ZOVA_IMPORT("close") void importClose(std::int32_t file);
// 1 when `name` is an existing regular file, 0 otherwise.
ZOVA_IMPORT("is_file") std::int32_t importIsFile(const char* name, std::size_t size);
// Starts collecting the output file `name`; -1 when it cannot be made.
ZOVA_IMPORT("create_output") std::int32_t importCreateOutput(const char* name, std::size_t size);
// Ends the output: kept as the file written. 0, or an error number.
ZOVA_IMPORT("commit_output") std::int32_t importCommitOutput(std::int32_t file);
// Ends the output after a failure.
ZOVA_IMPORT("abandon_output") void importAbandonOutput(std::int32_t file);
// Calls zova_invoke(body, context) inside a JavaScript try; 1 when it
// returned, 0 when it raised (the stack pointer is then put back).
ZOVA_IMPORT("protect") std::int32_t importProtect(void (*body)(void*), void* context);
// Throws the JavaScript exception that ends the innermost protect.
[[noreturn]] ZOVA_IMPORT("raise") void importRaise();
// What a run did, as zova::RunObserver is told it; `event` is one of
// ObserveEvent, `arg` the argument's index, `type` and `num` an error
// record (0 where none), `words` the event's counts (ObserveWords of them).
ZOVA_IMPORT("observe")
void importObserve(std::int32_t event, std::int32_t arg, std::int32_t type, std::int32_t num,
                   const std::uint32_t* words);
}

// The events of importObserve, and its words: for FileMerged groups,
// colours, bits, legacy, reserved set, dropped, first row; for Merged and
// OutputCounts groups, colours, bits.
enum ObserveEvent : std::int32_t {
  SwitchRead = 1,
  SwitchRefused,
  FileMerged,
  FileSkipped,
  Merged,
  OutputCounts,
  OutputWritten,
  OutputFailed,
};
inline constexpr int ObserveWords = 7;

}  // namespace zova::web
