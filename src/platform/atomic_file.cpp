/*
 * Writes a text file under a temporary name beside its target and renames it over the target at
 * the end, so a failure before the rename leaves the old file as it was. The calls go open,
 * writeLine for each line, then close. A failed write sets failed_, which makes close drop the
 * temporary file instead of renaming it. While tempPath_ is set, discard deletes that file.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gribolin {
namespace fs = std::filesystem;

namespace {

IoResult failure(const std::string& reason) { return IoResult{false, reason}; }

bool hasNoWriteBits(const fs::path& p) {
  std::error_code ec;
  const fs::perms perms = fs::status(p, ec).permissions();
  if (ec) return false;
  // True only when nobody may write: mode 0555 counts as read-only, 0755 does not.
  return (perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) == fs::perms::none;
}

}  // namespace

AtomicTextFile::~AtomicTextFile() { discard(); }

void AtomicTextFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!tempPath_.empty()) std::remove(tempPath_.c_str());
  tempPath_.clear();
}

IoResult AtomicTextFile::open(const std::string& path) {
  discard();
  path_ = path;
  // Set before the checks, so that every early return leaves writeLine refusing; only a complete
  // open clears it.
  failed_ = true;
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::exists(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) return failure("the folder " + folder.string() + " could not be created (" + ec.message() + ")");
  }
  if (!fs::is_directory(folder, ec)) return failure(folder.string() + " is not a folder");
  if (hasNoWriteBits(folder)) return failure("the folder " + folder.string() + " is read-only");
  if (fs::exists(target, ec)) {
    if (fs::is_directory(target, ec)) return failure("a folder of that name is in the way");
    // On POSIX a rename needs write access to the folder, not to the file, so without this check a
    // read-only file would be replaced.
    if (hasNoWriteBits(target)) return failure("the file is read-only");
  }
  // The suffix goes on the full path, which keeps the temporary file in the target's folder and so
  // lets a plain rename replace the target.
  std::string temp = path + ".tmp-XXXXXX";
#if defined(_WIN32)
  // _mktemp_s fills in the X's with a name that is free in the folder.
  if (_mktemp_s(temp.data(), temp.size() + 1) != 0) return failure("no temporary name is free in the folder");
  file_ = std::fopen(temp.c_str(), "wbx");
  if (file_ == nullptr) return failure(std::strerror(errno));
#else
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return failure(std::strerror(errno));
  ::fchmod(fd, 0644);
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    // Saved first, because the clean-up calls can change errno.
    const int err = errno;
    ::close(fd);
    std::remove(temp.c_str());
    return failure(std::strerror(err));
  }
#endif
  tempPath_ = temp;
  failed_ = false;
  return {};
}

IoResult AtomicTextFile::writeLine(const std::string& text) {
  if (file_ == nullptr || failed_) {
    failed_ = true;
    return failure("the file is not open");
  }
  const std::string bytes = text + "\r\n";
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    failed_ = true;
    return failure(std::strerror(errno));
  }
  return {};
}

IoResult AtomicTextFile::close() {
  // With no file open there is nothing to put in place, so this succeeds even after a failed open,
  // which has already returned its reason.
  if (file_ == nullptr) {
    discard();
    return {};
  }
  // A write that failed earlier leaves the reason empty here, hence the general text below.
  bool ok = !failed_;
  std::string reason;
  if (std::fflush(file_) != 0) {
    ok = false;
    reason = std::strerror(errno);
  }
#if !defined(_WIN32)
  // The data must be on the disk before the new name points at it.
  if (ok && ::fsync(::fileno(file_)) != 0) {
    ok = false;
    reason = std::strerror(errno);
  }
#endif
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    reason = std::strerror(errno);
  }
  file_ = nullptr;
  if (!ok) {
    discard();
    return failure(reason.empty() ? "the file could not be written" : reason);
  }
  std::error_code ec;
  fs::rename(tempPath_, path_, ec);
  if (ec) {
    discard();
    return failure(ec.message());
  }
  tempPath_.clear();
  return {};
}

}  // namespace gribolin
