#pragma once

// A doll's files on disk. Only regular files are opened, and never in a way
// that waits (a FIFO, a terminal); a name the configuration gives is looked
// up in the doll's folder and is refused when it leads out of it, through
// a symbolic link as much as through its text.

#include <cstdint>
#include <string>

#include "doll/draw.h"
#include "platform.h"

namespace zova::dolltool {

// Opens `path` for reading when it is a regular file (a link followed);
// NoFile otherwise, with `why` FileOpen or NotRegularFile.
platform::File openRegular(const char* path, doll::Problem& why);
// The same, giving the file's size as it was when opened in `size`.
platform::File openRegular(const char* path, doll::Problem& why, std::uint64_t& size);

// The doll in `directory` (empty: the working directory). Its names are DOS
// names, matched without regard to case; the configuration and the
// replacements are paths as given.
class FolderFiles final : public doll::PlatformDollFiles {
 public:
  explicit FolderFiles(std::string directory) : directory_(std::move(directory)) {}

 protected:
  platform::File openFile(const char* name, Origin origin) override;

 private:
  // Opens the doll's file at `path` if it lies inside the folder.
  platform::File openInside(const std::string& path);

  std::string directory_;
  std::string real_;  // the folder's real path, once resolved
};

}  // namespace zova::dolltool
