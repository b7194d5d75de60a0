// The Linux backend's settings file: where it lives, and the writer on the
// real file system: what lands on the disk, and that a failure at any step
// leaves everything as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backends/qt/atomic_file.h"
#include "backends/qt/settings_path.h"
#include "settings/settings_dialog.h"

namespace gribolin {
namespace {
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error, so a check is only telling
// when the bytes it expects are not empty.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Overwrites in place, keeping an existing file's permissions. A failed ASSERT returns from this
// helper only: the test is marked as failed, but its caller goes on.
void writeAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << p;
}

// lstat looks at a link itself, not at its target. The mask drops the file type and keeps the
// permission bits. Since a function returning a value cannot use ASSERT, a failed lstat is
// reported and gives 0 from the zeroed struct.
mode_t modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Everything under a folder: each entry's kind, permissions and bytes.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  // Keyed by relative path in a sorted map, so two snapshots compare equal whatever order the
  // directory walk takes.
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).string();
    std::string what = e.is_directory() ? "folder " : "file ";
    // The mode goes in as a decimal number: a 0444 file holding "ab" becomes "file 292 ab". Only
    // equality between two snapshots matters.
    what += std::to_string(modeOf(e.path()));
    if (!e.is_directory()) what += " " + readAll(e.path());
    entries[name] = what;
  }
  return entries;
}

// A fresh folder for each test, removed afterwards whatever was made
// read-only inside it.
class SettingsFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so it needs a buffer it may
    // change, and dir is set only after the call.
    std::string pattern = (fs::temp_directory_path() / "gribolin-file-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // Entries cannot be removed from a folder without write permission, so the owner's rights come
    // back first. The walk reaches a folder before what is inside it.
    for (const auto& e : fs::recursive_directory_iterator(dir))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  // open, one line, close: what the Ok button does.
  static IoResult save(const fs::path& path, int value) {
    // close is called even after a failed open or write, and the first failure is the one
    // reported. A failure seen only by close is returned when the earlier steps succeeded.
    AtomicTextFile file;
    IoResult r = file.open(path.string());
    if (r.ok) r = file.writeLine(settingsLine(static_cast<std::int16_t>(value)));
    const IoResult closed = file.close();
    return r.ok ? closed : r;
  }
  fs::path dir;
};

TEST_F(SettingsFileOnDisk, ExactBytesReplacingALongerFileAndNothingElseLeft) {
  struct Case {
    int value;
    std::string bytes;
  };
  // The number stands between two blanks and ends with CR LF, so 50 takes 6 bytes and 10000 takes
  // 9.
  const Case cases[] = {
      {50, std::string("\x20\x35\x30\x20\x0D\x0A")},
      {51, std::string("\x20\x35\x31\x20\x0D\x0A")},
      {9999, std::string("\x20\x39\x39\x39\x39\x20\x0D\x0A")},
      {10000, std::string("\x20\x31\x30\x30\x30\x30\x20\x0D\x0A")},
  };
  const fs::path path = dir / "gribolin.ini";
  for (const Case& c : cases) {
    // The old content is far longer than any new one, so bytes left over from it would show in the
    // comparison, and it ends in a well-formed line that could pass for a setting.
    writeAll(path, std::string(4096, 'x') + "\r\n 32767 \r\n");
    const IoResult r = save(path, c.value);
    ASSERT_TRUE(r.ok) << c.value << ": " << r.reason;
    EXPECT_EQ(readAll(path), c.bytes) << c.value;
    EXPECT_EQ(snapshot(dir).size(), 1u) << "no temporary file is left beside it";
  }
}

TEST_F(SettingsFileOnDisk, MissingFoldersAreCreated) {
  // Two levels are missing, so creating just the last folder would not be enough.
  const fs::path path = dir / "a" / "b" / "gribolin.ini";
  const IoResult r = save(path, 50);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(readAll(path), " 50 \r\n");
}

TEST_F(SettingsFileOnDisk, AFailureLeavesEveryFileAsItWas) {
  struct Case {
    const char* what;
    // Prepares the folder and gives the path to write.
    std::function<fs::path(const fs::path&)> prepare;
    // A fragment the reason must contain, which leaves the rest of the wording free.
    const char* reasonHas;
  };
  // The lambdas below hold this by reference, so it has to outlive the table.
  const std::string old = " 777 \r\n";
  const Case cases[] = {
      {"read-only file",
       [&](const fs::path& d) {
         writeAll(d / "gribolin.ini", old);
         // On Linux, renaming over a file needs write permission on its folder, not on the file.
         // The folder stays writable here, and the save must still be refused.
         fs::permissions(d / "gribolin.ini", fs::perms(0444));
         return d / "gribolin.ini";
       },
       "read-only"},
      {"read-only folder holding the file",
       [&](const fs::path& d) {
         fs::create_directory(d / "cfg");
         writeAll(d / "cfg" / "gribolin.ini", old);
         // Locked only after the file is inside, since nothing can be created in the folder
         // afterwards.
         fs::permissions(d / "cfg", fs::perms(0555));
         return d / "cfg" / "gribolin.ini";
       },
       "read-only"},
      {"read-only folder with no file yet",
       [&](const fs::path& d) {
         fs::create_directory(d / "cfg");
         fs::permissions(d / "cfg", fs::perms(0555));
         return d / "cfg" / "gribolin.ini";
       },
       "read-only"},
      {"missing parent under a plain file",
       [&](const fs::path& d) {
         // A plain file stands where a folder is needed, so no folder can be made below it,
         // whatever the permissions.
         writeAll(d / "plain", old);
         return d / "plain" / "cfg" / "gribolin.ini";
       },
       "cannot be created"},
      {"missing parent under a read-only folder",
       [&](const fs::path& d) {
         fs::create_directory(d / "locked");
         fs::permissions(d / "locked", fs::perms(0555));
         return d / "locked" / "cfg" / "gribolin.ini";
       },
       "cannot be created"},
      {"a folder in the file's place",
       [&](const fs::path& d) {
         fs::create_directories(d / "gribolin.ini");
         return d / "gribolin.ini";
       },
       "folder"},
  };
  for (const Case& c : cases) {
    // The row's index, 0 to 5, names its folder, so what one case locks or leaves cannot reach the
    // next. The subtraction works because c is a reference into the array, not a copy.
    const fs::path caseDir = dir / std::to_string(&c - cases);
    fs::create_directory(caseDir);
    const fs::path path = c.prepare(caseDir);
    // Taken after the preparation and before the save, so that any difference later comes from the
    // save alone.
    const auto before = snapshot(caseDir);
    const IoResult r = save(path, 50);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.reason.find(c.reasonHas), std::string::npos) << c.what << ": " << r.reason;
    EXPECT_EQ(snapshot(caseDir), before) << c.what;
  }
}

// A write that the system cuts short, as a full disk does: the size limit
// lets only 3 of the 6 bytes through, and the error shows when the buffer
// is flushed at close.
TEST_F(SettingsFileOnDisk, AWriteCutShortLeavesTheOldFile) {
  const fs::path path = dir / "gribolin.ini";
  const std::string old = " 777 \r\n";
  writeAll(path, old);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Past the limit the system would otherwise stop the process.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, which lets an ordinary account raise the
  // soft one again afterwards.
  small.rlim_cur = 3;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  AtomicTextFile file;
  // The three results are kept and judged later: an ASSERT returning from here would leave the
  // limit and the ignored signal in force for the tests that follow.
  const IoResult opened = file.open(path.string());
  const IoResult written = file.writeLine(settingsLine(50));
  const IoResult closed = file.close();
  // Restored before any check, so that the test's own output is not cut.
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  ASSERT_TRUE(opened.ok) << opened.reason;
  EXPECT_TRUE(written.ok) << "buffered: " << written.reason;
  EXPECT_FALSE(closed.ok);
  EXPECT_NE(closed.reason.find("cannot be written"), std::string::npos) << closed.reason;
  EXPECT_EQ(readAll(path), old);
  EXPECT_EQ(snapshot(dir).size(), 1u) << "the unfinished copy is gone";
}

TEST_F(SettingsFileOnDisk, UnfinishedOrRepeatedOpensLeaveNoStrayFile) {
  const fs::path path = dir / "gribolin.ini";
  const std::string old = " 777 \r\n";
  writeAll(path, old);
  {
    // The inner scope makes the destructor run before the checks below. It has to discard the
    // second copy, as the reopening had to discard the first, and neither 60 nor 61 may reach the
    // file.
    AtomicTextFile file;
    ASSERT_TRUE(file.open(path.string()).ok);
    ASSERT_TRUE(file.writeLine(" 60 ").ok);
    ASSERT_TRUE(file.open(path.string()).ok) << "a second open drops the first copy";
    ASSERT_TRUE(file.writeLine(" 61 ").ok);
    // Never closed: the program ended before its Ok finished.
  }
  EXPECT_EQ(readAll(path), old);
  EXPECT_EQ(snapshot(dir).size(), 1u);
  // A new object that was never opened: writing is refused, while close succeeds and leaves the
  // file alone.
  AtomicTextFile file;
  EXPECT_FALSE(file.writeLine(" 62 ").ok) << "writing needs an open file";
  EXPECT_TRUE(file.close().ok) << "closing with nothing open is no error";
  EXPECT_EQ(readAll(path), old);
}

TEST_F(SettingsFileOnDisk, PermissionsAndLinksAreKept) {
  // Fixes the outcome whatever mask the tests were started with: 0666 without the bits of 022 is
  // 0644. The mask belongs to the whole process, so it is put back before the first ASSERT can
  // return.
  const mode_t savedMask = ::umask(022);
  const fs::path fresh = dir / "fresh.ini";
  const IoResult first = save(fresh, 50);
  ::umask(savedMask);
  ASSERT_TRUE(first.ok) << first.reason;
  EXPECT_EQ(modeOf(fresh), 0644u) << "a first file as the umask allows";

  const fs::path privateFile = dir / "private.ini";
  writeAll(privateFile, " 777 \r\n");
  // Narrower than the 0644 above, so a replacement that took its mode from a usual umask instead
  // of from the old file would show.
  fs::permissions(privateFile, fs::perms(0600));
  ASSERT_TRUE(save(privateFile, 51).ok);
  EXPECT_EQ(modeOf(privateFile), 0600u) << "a private file stays private";

  // A settings file kept elsewhere and linked into the folder.
  fs::create_directory(dir / "elsewhere");
  const fs::path real = dir / "elsewhere" / "gribolin.ini";
  writeAll(real, " 777 \r\n");
  const fs::path link = dir / "gribolin.ini";
  fs::create_symlink(real, link);
  // The save is given the link's path, yet the new bytes must arrive in the file it points to.
  // Renaming a new file over the link would turn the link into a plain file and leave the real one
  // old.
  const IoResult linked = save(link, 52);
  ASSERT_TRUE(linked.ok) << linked.reason;
  EXPECT_TRUE(fs::is_symlink(link)) << "the link is still a link";
  EXPECT_EQ(readAll(real), " 52 \r\n");
  EXPECT_EQ(snapshot(dir / "elsewhere").size(), 1u);
}

// A relative XDG value is ignored in favour of HOME, and a trailing slash is not doubled: "/"
// gives "/gribolin.ini".
TEST(SettingsPath, XdgConfigHomeWhenAbsoluteOtherwiseDotConfigInHome) {
  struct Case {
    const char* xdg;  // "" stands for unset as well as empty
    const char* home;
    const char* path;
  };
  const Case cases[] = {
      {"/tmp/cfg", "/home/ada", "/tmp/cfg/gribolin.ini"},
      {"/tmp/cfg/", "/home/ada", "/tmp/cfg/gribolin.ini"},
      {"", "/home/ada", "/home/ada/.config/gribolin.ini"},
      {"", "/home/ada/", "/home/ada/.config/gribolin.ini"},
      {"relative/cfg", "/home/ada", "/home/ada/.config/gribolin.ini"},
      {"/", "/home/ada", "/gribolin.ini"},
  };
  for (const Case& c : cases) EXPECT_EQ(xdgSettingsPath(c.xdg, c.home), c.path) << '"' << c.xdg << '"';
}

// The process's own path: the environment as it is, and with no HOME at all.
TEST(SettingsPath, FromTheEnvironmentAndTheAccountWithoutHome) {
  // Copied into a string, because setenv and unsetenv may invalidate the pointer getenv returned.
  // The XDG pointer below is later only compared with null.
  const std::string savedHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string xdg = savedXdg != nullptr ? savedXdg : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(settingsFilePath(), "/tmp/cfg/gribolin.ini");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", "/home/ada", 1);
  EXPECT_EQ(settingsFilePath(), "/home/ada/.config/gribolin.ini");
  ::unsetenv("HOME");
  // With HOME gone, the folder must come from the account database entry of the real user id.
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr) << "the tests run as an account the system knows";
  EXPECT_EQ(settingsFilePath(), std::string(user->pw_dir) + "/.config/gribolin.ini") << "the account's own folder";
  ::setenv("HOME", savedHome.c_str(), 1);
  // A variable that was unset at the start stays unset, rather than being set to an empty text.
  if (savedXdg != nullptr) ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
}

}  // namespace
}  // namespace gribolin
