#include "backends/qt/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gribolin {
namespace fs = std::filesystem;

namespace {

IoResult failure(const std::string& reason) { return IoResult{false, reason}; }

// The system's own words for the last error, in brackets after ours.
std::string because(int err) { return " (" + std::string(std::strerror(err)) + ")"; }
std::string because(const std::error_code& ec) { return " (" + ec.message() + ")"; }

bool hasNoWriteBits(const fs::path& p) {
  std::error_code ec;
  const fs::perms perms = fs::status(p, ec).permissions();
  if (ec) return false;
  return (perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) == fs::perms::none;
}

// A link is kept as it is: what gets replaced is the file it points to.  A
// link that points nowhere is replaced by the new file itself.
fs::path fileToReplace(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
  const fs::path target = fs::canonical(path, ec);
  return ec ? path : target;
}

// The new file gets the old file's permissions, so that a file the user
// made private stays private; a first file gets what the user's umask allows.
mode_t modeForNewFile(const fs::path& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// After a rename the folder's entry must reach the disk too, or a crash
// could bring back the old name.  The new file is in place either way, so
// a failure here is not the user's concern.
void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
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
  IoResult result = begin(path);
  failed_ = !result.ok;
  failure_ = result.reason;
  return result;
}

IoResult AtomicTextFile::begin(const std::string& path) {
  const fs::path target = fileToReplace(fs::path(path));
  path_ = target.string();
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  const fs::file_status folderStatus = fs::status(folder, ec);
  if (folderStatus.type() == fs::file_type::not_found) {
    const std::string cannot = "the folder " + folder.string() + " cannot be created";
    // The read-only rule holds for the folder the new ones would go in, too.
    fs::path existing = folder.parent_path();
    while (!existing.empty() && !fs::exists(existing, ec) && existing != existing.parent_path()) {
      existing = existing.parent_path();
    }
    if (!existing.empty() && fs::exists(existing, ec)) {
      if (!fs::is_directory(existing, ec)) return failure(cannot + " (" + existing.string() + " is not a folder)");
      if (hasNoWriteBits(existing)) return failure(cannot + " (" + existing.string() + " is read-only)");
    }
    fs::create_directories(folder, ec);
    if (ec) return failure(cannot + because(ec));
  } else if (ec) {
    return failure("the folder " + folder.string() + " cannot be reached" + because(ec));
  } else if (!fs::is_directory(folderStatus)) {
    return failure(folder.string() + " is not a folder");
  }
  if (hasNoWriteBits(folder)) return failure("the folder " + folder.string() + " is read-only");
  if (fs::exists(target, ec)) {
    if (fs::is_directory(target, ec)) return failure("a folder of that name is in the way");
    if (hasNoWriteBits(target)) return failure("the file is read-only");
  }
  // A hidden name beside the file: a half-written copy never looks like a
  // settings file to anyone listing the folder.
  std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const mode_t mode = modeForNewFile(target);
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return failure("no new file can be made in the folder " + folder.string() + because(errno));
  ::fchmod(fd, mode);
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    const int err = errno;
    ::close(fd);
    std::remove(temp.c_str());
    return failure("no new file can be made in the folder " + folder.string() + because(err));
  }
  tempPath_ = temp;
  return {};
}

IoResult AtomicTextFile::writeLine(const std::string& text) {
  if (file_ == nullptr || failed_) {
    failed_ = true;
    return failure(failure_.empty() ? "the file is not open" : failure_);
  }
  const std::string bytes = text + "\r\n";
  // Most failures (a full disk among them) show only when the buffer is
  // flushed, in close; a short write here is one that shows at once.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    failed_ = true;
    failure_ = "the new content cannot be written" + because(errno);
    return failure(failure_);
  }
  return {};
}

IoResult AtomicTextFile::close() {
  if (file_ == nullptr) {
    discard();
    return {};
  }
  std::string reason = failed_ ? failure_ : std::string();
  if (std::fflush(file_) != 0 && reason.empty()) reason = "the new content cannot be written" + because(errno);
  // The data must be on the disk before the new name points at it.
  if (reason.empty() && ::fsync(::fileno(file_)) != 0) reason = "the new content cannot be written" + because(errno);
  if (std::fclose(file_) != 0 && reason.empty()) reason = "the new content cannot be written" + because(errno);
  file_ = nullptr;
  if (!reason.empty()) {
    discard();
    failed_ = true;
    failure_ = reason;
    return failure(reason);
  }
  std::error_code ec;
  fs::rename(tempPath_, path_, ec);
  if (ec) {
    discard();
    return failure("the new file cannot be put in place" + because(ec));
  }
  tempPath_.clear();
  const fs::path target(path_);
  syncFolder(target.has_parent_path() ? target.parent_path() : fs::path("."));
  return {};
}

}  // namespace gribolin
