// Writing a small text file as a whole: the lines go to a temporary file in
// the same folder, which replaces the old file only once everything is
// written and on the disk, so a failure at any step leaves the old file byte
// for byte and no stray file behind.  POSIX only: the Linux backend's way
// of writing the settings file.
#pragma once

#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace gribolin {

class AtomicTextFile {
 public:
  AtomicTextFile() = default;
  ~AtomicTextFile();
  AtomicTextFile(const AtomicTextFile&) = delete;
  AtomicTextFile& operator=(const AtomicTextFile&) = delete;

  // Creates the folder when missing, and refuses a file or folder that is
  // marked read-only (even for a user whose rights would override the mark).
  // A symbolic link is kept: the file it points to is the one replaced.
  IoResult open(const std::string& path);
  // Writes `text` and the line ending CR LF, as single bytes.
  IoResult writeLine(const std::string& text);
  // Puts the new file in place.  After a failed open or write it only drops
  // the temporary file.
  IoResult close();

 private:
  IoResult begin(const std::string& path);
  void discard();
  std::string path_;
  std::string tempPath_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  std::string failure_;
};

}  // namespace gribolin
