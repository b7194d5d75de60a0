// The settings file on Windows, written as a whole: the lines go to a
// temporary file in the same folder, which MoveFileExA puts in place of the
// old file once everything is written.  A failure at any step leaves the old
// file byte for byte and says why.
#pragma once

#include <string>

#include "platform/platform.h"

namespace gribolin {

class Win32TextFile {
 public:
  Win32TextFile() = default;
  ~Win32TextFile();
  Win32TextFile(const Win32TextFile&) = delete;
  Win32TextFile& operator=(const Win32TextFile&) = delete;

  // Refuses a missing folder, a folder in the way and a file marked
  // read-only (FILE_ATTRIBUTE_READONLY), before anything is written.
  IoResult open(const std::string& path);
  // Writes `text` and CR LF, as single bytes.
  IoResult writeLine(const std::string& text);
  // Puts the new file in place; after a failed open or write it only drops
  // the temporary file.
  IoResult close();

 private:
  void discard();
  std::string path_;
  std::string tempPath_;
  void* handle_ = nullptr;  // the temporary file's HANDLE
  bool failed_ = false;
};

// The folder part of a Windows path ("c:\windows" for "c:\windows\x.ini"),
// or "." when it has none.
std::string folderOf(const std::string& path);

}  // namespace gribolin
