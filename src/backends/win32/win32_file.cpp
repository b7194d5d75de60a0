// Our headers come before <windows.h>: their constants share names with its macros.
#include "backends/win32/win32_file.h"

#include "backends/win32/win32_messages.h"

#include "backends/win32/windows_api.h"

namespace gribolin {

namespace {

IoResult failure(const std::string& reason) { return IoResult{false, reason}; }

HANDLE asHandle(void* h) { return static_cast<HANDLE>(h); }

}  // namespace

std::string folderOf(const std::string& path) {
  const std::string::size_type slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  // The root of a drive keeps its backslash: "c:\" is a folder, "c:" is not.
  if (slash == 2 && path[1] == ':') return path.substr(0, 3);
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

Win32TextFile::~Win32TextFile() { discard(); }

void Win32TextFile::discard() {
  if (handle_ != nullptr) ::CloseHandle(asHandle(handle_));
  handle_ = nullptr;
  if (!tempPath_.empty()) ::DeleteFileA(tempPath_.c_str());
  tempPath_.clear();
}

IoResult Win32TextFile::open(const std::string& path) {
  discard();
  path_ = path;
  failed_ = true;
  const std::string folder = folderOf(path);
  const DWORD folderAttributes = ::GetFileAttributesA(folder.c_str());
  if (folderAttributes == INVALID_FILE_ATTRIBUTES) {
    return failure("the folder " + folder + " cannot be used (" + systemMessage(::GetLastError()) + ")");
  }
  if ((folderAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return failure(folder + " is not a folder");
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return failure("a folder of that name is in the way");
    // Replacing the file by a rename would get around the mark; the user
    // set it to keep the file as it is.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return failure("the file is read-only");
  }
  // GetTempFileNameA makes an empty file with a name that is free in the folder.
  char temp[MAX_PATH + 1] = {};
  if (::GetTempFileNameA(folder.c_str(), "grb", 0, temp) == 0) {
    return failure("no temporary file can be made in " + folder + " (" + systemMessage(::GetLastError()) + ")");
  }
  tempPath_ = temp;
  const HANDLE h = ::CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    discard();
    return failure(systemMessage(error));
  }
  handle_ = h;
  failed_ = false;
  return {};
}

IoResult Win32TextFile::writeLine(const std::string& text) {
  if (handle_ == nullptr || failed_) {
    failed_ = true;
    return failure("the file is not open");
  }
  const std::string bytes = text + "\r\n";
  DWORD written = 0;
  if (::WriteFile(asHandle(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) == 0 ||
      written != bytes.size()) {
    failed_ = true;
    return failure(systemMessage(::GetLastError()));
  }
  return {};
}

IoResult Win32TextFile::close() {
  if (handle_ == nullptr) {
    discard();
    return {};
  }
  bool ok = !failed_;
  std::string reason;
  // The data must be on the disk before the name points at it.
  if (ok && ::FlushFileBuffers(asHandle(handle_)) == 0) {
    ok = false;
    reason = systemMessage(::GetLastError());
  }
  if (::CloseHandle(asHandle(handle_)) == 0 && ok) {
    ok = false;
    reason = systemMessage(::GetLastError());
  }
  handle_ = nullptr;
  if (!ok) {
    discard();
    return failure(reason.empty() ? "the file could not be written" : reason);
  }
  if (::MoveFileExA(tempPath_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    const DWORD error = ::GetLastError();
    discard();
    return failure(systemMessage(error));
  }
  tempPath_.clear();
  return {};
}

}  // namespace gribolin
