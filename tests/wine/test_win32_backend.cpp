// The Win32 backend with real windows, controls, files and system calls,
// run under Wine on the test session's display.
//
// Our headers come before <windows.h>: their constants share names with its macros.
#include <gtest/gtest.h>

#include <cctype>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/palette.h"
#include "platform/trace.h"
#include "backends/win32/command_line.h"
#include "backends/win32/monitor_list.h"
#include "backends/win32/win32_file.h"
#include "backends/win32/win32_platform.h"
#include "scene/saver_window.h"
#include "settings/settings_dialog.h"
#include "startup/program.h"

#include "backends/win32/windows_api.h"

namespace gribolin {
namespace {

// ---- The argument text ----

TEST(CommandLine, TheArgumentTextIsWhatFollowsTheProgramsName) {
  // One command line as Windows hands it to a process, and the part of it that argumentTextOf must
  // give back.
  struct Case {
    const char* commandLine;
    const char* argumentText;
  };
  // The name ends at its closing quote if it starts with one, otherwise at the first blank or tab.
  // Then the blanks before the arguments are skipped and nothing else is touched: "gribolin.scr
  // /s " loses the three blanks in the middle and keeps the one at the end, giving "/s ".
  const Case cases[] = {
      // What Windows' screen-saver launcher and desk.cpl pass.
      {"\"C:\\Windows\\system32\\gribolin.scr\" /s", "/s"},
      {"\"C:\\Windows\\system32\\gribolin.scr\" /p 1234", "/p 1234"},
      {"\"C:\\Windows\\system32\\gribolin.scr\" /c:1234", "/c:1234"},
      {"C:\\WINDOWS\\GRIBOLIN.SCR /S", "/S"},
      // A name with blanks in quotes; nothing after it.
      {"\"C:\\Program Files\\gribolin\\gribolin.scr\"", ""},
      {"\"C:\\Program Files\\gribolin\\gribolin.scr\" /c", "/c"},
      {"gribolin.scr", ""},
      {"", ""},
      // Blanks and tabs after the name go; the rest stays exactly as written.
      {"gribolin.scr   /s ", "/s "},
      {"gribolin.scr\t/c", "/c"},
      {"gribolin.scr /s  /c", "/s  /c"},
      // A quoted name ends at its closing quote, blank or not.
      {"\"C:\\gribolin.scr\"/s", "/s"},
      // A name whose closing quote is missing takes the whole line.
      {"\"C:\\gribolin.scr /s", ""},
  };
  // The command line goes into the failure message, since all cases share the one EXPECT_EQ.
  for (const Case& c : cases) {
    EXPECT_EQ(argumentTextOf(c.commandLine), c.argumentText) << "command line: " << c.commandLine;
  }
}

// ---- The settings file ----

std::string readWhole(const std::string& path) {
  // Bytes are collected exactly as they are on the disk, with no translation of line ends, so the
  // tests can compare CR LF literally.
  std::string bytes;
  const HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // A file that cannot be opened gives this marker, which differs from the empty string of an
  // empty file. A folder of that name gives it too, because CreateFileA does not open a folder
  // without a special flag.
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  char buffer[256];
  // At the end of a file ReadFile succeeds with zero bytes, so the loop needs both conditions: the
  // result for an error, the count for the end.
  DWORD got = 0;
  while (::ReadFile(h, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) bytes.append(buffer, got);
  ::CloseHandle(h);
  return bytes;
}

// Gives a test its starting file. It returns void because ASSERT_NE returns from the function it
// stands in; a failure here is recorded, but the calling test goes on.
void writeWhole(const std::string& path, const std::string& bytes) {
  // CREATE_ALWAYS cuts an existing file to nothing first, so no tail of a longer old content
  // remains.
  const HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << "cannot write " << path;
  // WriteFile requires somewhere to put the count when no OVERLAPPED is given, even though nobody
  // reads it.
  DWORD written = 0;
  ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(h);
}

// Gives each test a folder of its own in the temporary folder, with the path of a settings file
// that does not exist yet. The members are public because the refusal cases reach them through a
// SettingsFile reference inside lambdas, and because that test calls SetUp and TearDown itself
// between its cases.
class SettingsFile : public ::testing::Test {
 public:
  // May run more than once in a test. A folder that already exists makes CreateDirectoryA fail,
  // which is ignored, and the folder is used as it is.
  void SetUp() override {
    // GetTempPathA ends its answer with a backslash, so the folder's name is appended directly.
    char temp[MAX_PATH];
    ::GetTempPathA(sizeof temp, temp);
    // The process id keeps two test programs running at the same time out of each other's files.
    folder = std::string(temp) + "gribolin-test-" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(folder.c_str(), nullptr);
    path = folder + "\\gribolin.ini";
  }
  // Empties the folder and removes it, since RemoveDirectoryA refuses a folder with anything in
  // it. It goes one level deep: files and empty folders, which is what the tests here create.
  void TearDown() override {
    WIN32_FIND_DATAA found;
    // The pattern matches every entry, among them "." and "..".
    const HANDLE search = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      // FindFirstFileA has already filled in the first entry, so the body must run before
      // FindNextFileA is asked for another.
      do {
        const std::string leaf = found.cFileName;
        // These two stand for the folder itself and its parent, and must not be handed to the
        // removal below.
        if (leaf == "." || leaf == "..") continue;
        const std::string name = folder + "\\" + leaf;
        // One refusal case makes a folder named gribolin.ini, which DeleteFileA cannot remove.
        // Another leaves a read-only file, which DeleteFileA refuses until its attributes are
        // reset to normal.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          ::RemoveDirectoryA(name.c_str());
        } else {
          ::SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL);
          ::DeleteFileA(name.c_str());
        }
      } while (::FindNextFileA(search, &found) != 0);
      ::FindClose(search);
    }
    ::RemoveDirectoryA(folder.c_str());
  }
  // The names in the folder other than the settings file: temporary files left behind.
  int strayFiles() {
    // Counts by name alone, so a folder called gribolin.ini is not a stray either.
    int count = 0;
    WIN32_FIND_DATAA found;
    const HANDLE search = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    // A folder that is not there holds nothing, so it counts as zero strays.
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
      const std::string name = found.cFileName;
      // "." and ".." come with every listing and would otherwise make the count two for an empty
      // folder.
      if (name != "." && name != ".." && name != "gribolin.ini") ++count;
    } while (::FindNextFileA(search, &found) != 0);
    ::FindClose(search);
    return count;
  }
  // The folder is kept without a closing backslash; the path is gribolin.ini inside it. SetUp sets
  // both, so they are empty before it has run.
  std::string folder, path;
};

// Follows one Win32TextFile through two complete rounds of open, writeLine and close, which also
// shows that the same object can be opened again after its close.
TEST_F(SettingsFile, WritesTheLinesAsSingleBytesWithCrLfAndReplacesTheWholeFile) {
  // The old content is longer than the new on purpose: a file overwritten in place without being
  // cut would keep a tail of it and fail the comparison after the close.
  writeWhole(path, "an old and much longer content\r\nover two lines\r\n");
  Win32TextFile file;
  ASSERT_TRUE(file.open(path).ok);
  // Nothing changes before the close puts the new file in place.
  EXPECT_EQ(readWhole(path), "an old and much longer content\r\nover two lines\r\n");
  // The caller gives the line without its end; writeLine adds the CR LF.
  ASSERT_TRUE(file.writeLine(" 50 ").ok);
  ASSERT_TRUE(file.close().ok);
  // Six bytes in all: blank, "5", "0", blank, CR, LF.
  EXPECT_EQ(readWhole(path), std::string("\x20\x35\x30\x20\x0d\x0a"));
  EXPECT_EQ(strayFiles(), 0) << "the temporary file is gone";

  // The second round replaces a file that the object itself wrote, this time with a longer one.
  ASSERT_TRUE(file.open(path).ok);
  ASSERT_TRUE(file.writeLine(" 10000 ").ok);
  ASSERT_TRUE(file.close().ok);
  EXPECT_EQ(readWhole(path), " 10000 \r\n");
}

// For each obstacle, open must fail with a reason that tells the user what is wrong, and the later
// calls on the same object must do no harm: writeLine fails, close succeeds, and the disk is as it
// was.
TEST_F(SettingsFile, RefusesWhatCannotBeWrittenAndKeepsTheOldFile) {
  struct Case {
    const char* what;
    // Takes the fixture as an argument, because the table's lambdas capture nothing. It runs after
    // the folder has been made afresh, so it sees the current path.
    std::function<std::string(SettingsFile&)> arrange;  // gives the path to open
    // A piece the reason must contain, not the whole text, so the wording around it may change.
    const char* reason;
  };
  const Case cases[] = {
      {"a read-only file",
       [](SettingsFile& t) {
         // The text goes in before the attribute is set, since a read-only file could not be
         // opened for writing.
         writeWhole(t.path, " 77 \r\n");
         ::SetFileAttributesA(t.path.c_str(), FILE_ATTRIBUTE_READONLY);
         return t.path;
       },
       "read-only"},
      {"a missing folder", [](SettingsFile& t) { return t.folder + "\\no-such-folder\\gribolin.ini"; },
       "no-such-folder"},
      {"a folder in the way",
       [](SettingsFile& t) {
         ::CreateDirectoryA((t.folder + "\\gribolin.ini").c_str(), nullptr);
         // The same name as the folder just created, so open finds a folder where the file should
         // go.
         return t.path;
       },
       "folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The framework has already called SetUp once, so each case first clears away what is there
    // and then starts with an empty folder. The last case is cleared by the framework's own
    // TearDown.
    TearDown();
    SetUp();
    const std::string target = c.arrange(*this);
    // Read after the obstacle is in place: " 77 \r\n" for the read-only file, and readWhole's
    // "<missing>" for the two paths that cannot be opened as a file.
    const std::string before = readWhole(target);
    Win32TextFile file;
    const IoResult opened = file.open(target);
    EXPECT_FALSE(opened.ok);
    // The reason is searched for the piece; for the missing folder that piece is the folder's
    // name, so the message has to name the path.
    EXPECT_NE(opened.reason.find(c.reason), std::string::npos) << "reason: " << opened.reason;
    EXPECT_FALSE(file.writeLine(" 50 ").ok) << "nothing is written after a failed open";
    EXPECT_TRUE(file.close().ok) << "closing after a failure only tidies up";
    // For the read-only file this shows the old text intact; for the other two it shows that no
    // readable file has appeared at the path.
    EXPECT_EQ(readWhole(target), before);
    EXPECT_EQ(strayFiles(), 0) << "no temporary file is left";
  }
}

// The part before the last separator, whichever slash it is. Two results are special: a file in
// the root keeps the backslash, since "c:" alone means the drive's current folder, and a bare name
// gives "." and not an empty string.
TEST(SettingsFilePath, FolderOfAWindowsPath) {
  EXPECT_EQ(folderOf("c:\\windows\\gribolin.ini"), "c:\\windows");
  EXPECT_EQ(folderOf("c:\\gribolin.ini"), "c:\\");
  EXPECT_EQ(folderOf("gribolin.ini"), ".");
  EXPECT_EQ(folderOf("d:/a/b.ini"), "d:/a");
}

// ---- The backend with real windows ----

std::string describe(const Event& e) {
  // Turns an event into the text the tests compare, for example "Form1 KeyDown", or "foto0
  // MouseMove 300 750" for a mouse event at 300, 750 twips.
  std::string text = std::string(objName(e.obj)) + " " + eventNameText(e.name);
  // Mouse events alone get a place in the text. The casts drop any fraction towards zero, so an
  // expected text must be built with the same casts.
  if (isMouseEvent(e.name)) {
    text += " " + std::to_string(static_cast<int>(e.x)) + " " + std::to_string(static_cast<int>(e.y));
  }
  return text;
}

// Handles every event (or those `accepts` allows) and writes each down.
class Recorder final : public EventSink {
 public:
  // Answers the platform's question whether a handler exists. A test replaces it to play a program
  // without handlers for some object.
  std::function<bool(Obj, EventName)> accepts = [](Obj, EventName) { return true; };
  // Runs inside the handler, so a test can call back into the platform or throw from there.
  std::function<void(const Event&)> then = [](const Event&) {};
  // In order of delivery, and it grows until a test clears it. Most tests clear it after Load,
  // which raises events of its own.
  std::vector<std::string> seen;
  bool handles(Obj obj, EventName name) const override { return accepts(obj, name); }
  void handle(const Event& event) override {
    // Written down before `then` runs, so an event whose handler throws is still in the list.
    seen.push_back(describe(event));
    then(event);
  }
  // Looks for the exact text anywhere in the list. Tests that care about order or about extra
  // events compare `seen` as a whole instead.
  bool saw(const std::string& text) const {
    for (const std::string& s : seen) {
      if (s == text) return true;
    }
    return false;
  }
};

// A Win32Platform whose events go to a Recorder. Tests make a form with Load or Show, put
// something in the Windows message queue, yield, and then look both at the recorded events and at
// the real windows behind the objects.
class Backend : public ::testing::Test {
 protected:
  // The default options let EndProgram throw ProgramEnded instead of ending the process, which
  // would take the whole test program with it. Covers passes its own options to add a monitor
  // list.
  explicit Backend(Win32PlatformOptions options = Win32PlatformOptions{false}) : platform(options) {
    // Done in the body, when the recorder exists: it is declared after the platform and so is
    // constructed after it.
    platform.SetEventSink(&recorder);
  }
  // The recorder is destroyed before the platform. Taking it out first keeps an event raised while
  // the platform goes down from reaching a destroyed object.
  ~Backend() override { platform.SetEventSink(nullptr); }

  ::HWND window(Obj obj) { return static_cast<::HWND>(platform.windowOf(obj)); }
  // Through the interface, as the saver calls it: no waiting.
  void yield() { static_cast<Platform&>(platform).YieldToEvents(); }
  // Defined further down, beside the tests that depend on it.
  void takeOneMessage();
  // Lets the system deliver what it has queued, for at most `seconds`, until `done`.
  void yieldUntil(const std::function<bool()>& done, double seconds = 3.0) {
    // The condition is looked at between yields of at most 20 ms. Running out of time is not
    // reported, so callers check their condition again afterwards. With a condition that stays
    // false this is simply a wait that keeps handling messages.
    const double until = platform.Now() + seconds;
    while (!done() && platform.Now() < until) platform.YieldToEvents(platform.Now() + 0.02);
  }

  // The order of these two members matters to the constructor and the destructor above.
  Win32Platform platform;
  Recorder recorder;
};

// Compares with values taken straight from Windows, so it holds for any resolution and DPI of the
// test's display.
TEST_F(Backend, ScreenMetricsAreThePrimaryScreenInTwips) {
  const ScreenSize s = platform.ScreenMetrics();
  const ::HDC screen = ::GetDC(nullptr);
  // An inch has 1440 twips, so 96 dots per inch give 15 twips per pixel, and a screen 1920 pixels
  // wide is 28800 twips wide.
  const float tppX = 1440.0f / static_cast<float>(::GetDeviceCaps(screen, LOGPIXELSX));
  const float tppY = 1440.0f / static_cast<float>(::GetDeviceCaps(screen, LOGPIXELSY));
  ::ReleaseDC(nullptr, screen);
  // Compared exactly, without tolerance: both sides are expected to come from the same division in
  // float.
  EXPECT_EQ(s.twipsPerPixelX, tppX);
  EXPECT_EQ(s.twipsPerPixelY, tppY);
  EXPECT_EQ(s.width, static_cast<float>(::GetSystemMetrics(SM_CXSCREEN)) * tppX);
  EXPECT_EQ(s.height, static_cast<float>(::GetSystemMetrics(SM_CYSCREEN)) * tppY);
}

// Checks everything Load makes of the design before Show is called: the window, its kept drawing,
// the six holders and the running timer.
TEST_F(Backend, Form1IsABlackToolPopUpOverTheScreenWithSixHoldersAndTheTimer) {
  platform.Load(form1Design());
  ASSERT_TRUE(recorder.saw("Form1 Load")) << "Load runs the Load handler before it returns";
  const ::HWND form = window(Obj::Form1);
  // Everything below asks Windows about this handle, so there is no point in going on without it.
  ASSERT_NE(form, nullptr);
  const LONG style = ::GetWindowLongA(form, GWL_STYLE);
  const LONG exStyle = ::GetWindowLongA(form, GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_TRUE(style & WS_CLIPCHILDREN);
  // WS_CAPTION is itself two bits, WS_BORDER and WS_DLGFRAME, so any kind of frame fails this.
  EXPECT_FALSE(style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME | WS_SYSMENU));
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW) << "no taskbar button";
  EXPECT_FALSE(::IsWindowVisible(form)) << "hidden until Show";
  RECT r;
  ::GetWindowRect(form, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  // A RECT's right and bottom lie one past the last pixel, so with the left at 0 the right equals
  // the width.
  EXPECT_EQ(r.right, ::GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(r.bottom, ::GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(platform.Width(Obj::Form1), platform.ScreenMetrics().width);

  // The memory DC starts black all over.
  const auto memory = static_cast<::HDC>(platform.memoryDcOf(Obj::Form1));
  ASSERT_NE(memory, nullptr);
  // GetPixel gives CLR_INVALID outside the bitmap, so black in both far corners also shows that
  // the kept drawing is at least as large as the window.
  EXPECT_EQ(::GetPixel(memory, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(::GetPixel(memory, r.right - 1, r.bottom - 1), RGB(0, 0, 0));

  // Every holder is a child with its first picture's size.
  const float design[kHolderCount][2] = {{975, 1815},  {1005, 1545}, {1050, 1860},
                                         {1155, 1575}, {1095, 1500}, {990, 1770}};
  // The table holds design twips at 15 per pixel. What counts is the pixels: foto0 is 975 / 15 =
  // 65 wide and 1815 / 15 = 121 high. On a screen with 12 twips per pixel it would report 65 * 12
  // = 780 twips, not 975.
  const float tpp = platform.ScreenMetrics().twipsPerPixelX;
  for (int n = 0; n < kHolderCount; ++n) {
    SCOPED_TRACE("foto" + std::to_string(n));
    const ::HWND holder = window(foto(n));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(::GetParent(holder), form);
    EXPECT_TRUE(::GetWindowLongA(holder, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(platform.Width(foto(n)), design[n][0] / 15.0f * tpp);
    EXPECT_EQ(platform.Height(foto(n)), design[n][1] / 15.0f * tpp);
  }
  // KillTimer succeeds for a timer that exists, which makes it a test for one. It also stops the
  // timer, so it comes last.
  EXPECT_TRUE(::KillTimer(form, 1)) << "Timer1 runs from the window's creation";
}

// A holder has two positions: the exact twips the program gave, which it reads back, and the whole
// pixel where its window stands. Rounding must not leak into the first, or small moves would add
// up wrongly.
TEST_F(Backend, HoldersKeepExactTwipsAndSitAtTheNearestPixel) {
  platform.Load(form1Design());
  const float tpp = platform.ScreenMetrics().twipsPerPixelX;
  struct Case {
    float left, top;
  };
  // At 15 twips per pixel, 1000.4 is 66.69 and goes to pixel 67, and 2000.6 is 133.37 and goes to
  // 133. The last two cases hit halves, which nearbyint sends to the even neighbour in the default
  // rounding mode: -34.5 to -34, 0.5 to 0 and 1.5 to 2.
  const Case cases[] = {{1000.4f, 2000.6f}, {1003.4f, 1997.6f}, {-517.5f, 12.25f}, {7.5f, 22.5f}};
  for (const Case& c : cases) {
    platform.Move(Obj::foto2, c.left, c.top);
    EXPECT_EQ(platform.Left(Obj::foto2), c.left) << "Move keeps the twips given";
    EXPECT_EQ(platform.Top(Obj::foto2), c.top);
    RECT r;
    ::GetWindowRect(window(Obj::foto2), &r);
    // GetWindowRect answers in screen coordinates, while Move counts from the form's client area,
    // so the corner is converted before it is compared.
    POINT p{r.left, r.top};
    ::ScreenToClient(window(Obj::Form1), &p);
    EXPECT_EQ(p.x, static_cast<LONG>(std::nearbyint(c.left / tpp))) << "left " << c.left;
    EXPECT_EQ(p.y, static_cast<LONG>(std::nearbyint(c.top / tpp))) << "top " << c.top;
  }
  // A picture of another group resizes the holder; its place stays.
  platform.SetPicture(Obj::foto2, 6);
  // The size comes from the picture in whole pixels, 67 x 103, and is reported in the screen's
  // twips.
  EXPECT_EQ(platform.Width(Obj::foto2), 67 * tpp);
  EXPECT_EQ(platform.Height(Obj::foto2), 103 * tpp);
  // 7.5 is the left of the last case above; a change of picture must not round it.
  EXPECT_EQ(platform.Left(Obj::foto2), 7.5f);
}

// Two handles are in play: `dc` is what the program draws through, `memory` is the bitmap that is
// kept. Whatever goes in through the first must be found in the second.
TEST_F(Backend, PixelsAndTextGoToTheKeptDrawing) {
  platform.Load(form1Design());
  const auto memory = static_cast<::HDC>(platform.memoryDcOf(Obj::Form1));
  const HDC dc = platform.hDC(Obj::Form1);
  ASSERT_NE(dc, nullptr);
  EXPECT_TRUE(platform.SetPixelV(dc, 10, 20, PaletteColour(14)));
  EXPECT_EQ(::GetPixel(memory, 10, 20), static_cast<::COLORREF>(PaletteColour(14)));
  // The neighbour is still black, so one call colours one pixel.
  EXPECT_EQ(::GetPixel(memory, 11, 20), RGB(0, 0, 0));

  // A phrase: glyph pixels only, in the fore colour, no shades between.
  const float tpp = platform.ScreenMetrics().twipsPerPixelX;
  // Pixels, turned into twips for CurrentX and CurrentY. The place is far from the pixel set
  // above, which would otherwise be counted as a wrong shade.
  const int x0 = 100, y0 = 200;
  platform.SetCurrentX(Obj::Form1, x0 * tpp);
  platform.SetCurrentY(Obj::Form1, y0 * tpp);
  platform.SetForeColor(Obj::Form1, PaletteColour(12));
  platform.PrintLine(Obj::Form1, "Mamma mia, che spavento!");
  // Counts over a box of 224 x 28 pixels that starts 4 pixels left of and above the text's corner,
  // so glyph parts reaching outside that corner are caught too.
  int lit = 0, other = 0;
  for (int y = y0 - 4; y < y0 + 24; ++y) {
    for (int x = x0 - 4; x < x0 + 220; ++x) {
      const ::COLORREF c = ::GetPixel(memory, x, y);
      // Each pixel is the fore colour, black, or something else; smoothed edges would land in the
      // third group.
      if (c == static_cast<::COLORREF>(PaletteColour(12))) {
        ++lit;
      } else if (c != RGB(0, 0, 0)) {
        ++other;
      }
    }
  }
  // A low bound, because the exact number depends on the font that is found.
  EXPECT_GT(lit, 50) << "the glyphs are drawn";
  EXPECT_EQ(other, 0) << "without anti-aliasing: no shade between glyph and background";

  // The same text in black at the same place removes exactly what it drew.
  platform.SetCurrentX(Obj::Form1, x0 * tpp);
  // The position is set anew for the second print, so it starts at the same corner whatever the
  // first did to it.
  platform.SetCurrentY(Obj::Form1, y0 * tpp);
  platform.SetForeColor(Obj::Form1, PaletteColour(0));
  platform.PrintLine(Obj::Form1, "Mamma mia, che spavento!");
  // Erasing by printing in black works only if the glyphs cover exactly the same pixels and left
  // no blended shades; one remaining pixel fails it.
  int left = 0;
  for (int y = y0 - 4; y < y0 + 24; ++y) {
    for (int x = x0 - 4; x < x0 + 220; ++x) left += ::GetPixel(memory, x, y) != RGB(0, 0, 0) ? 1 : 0;
  }
  EXPECT_EQ(left, 0);
}

// Messages are posted to the real windows one at a time, and the events of exactly one yield are
// compared: none missing, none extra, in the right order.
TEST_F(Backend, InputBecomesTheObjectsEventsOnlyInsideYield) {
  platform.Load(form1Design());
  const ::HWND form = window(Obj::Form1);
  const float tpp = platform.ScreenMetrics().twipsPerPixelX;
  recorder.seen.clear();
  // What the system queues for the window, and the events it must give.
  struct Case {
    // The object whose window gets the message. The events may name another object, as the timer's
    // do.
    Obj target;
    UINT message;
    WPARAM wp;
    LPARAM lp;
    std::vector<std::string> events;
  };
  const int px = 10, py = 20;
  // The place the events must carry: at 15 twips per pixel, (10, 20) becomes " 150 300".
  const std::string at =
      " " + std::to_string(static_cast<int>(px * tpp)) + " " + std::to_string(static_cast<int>(py * tpp));
  // Releasing a button gives two events, MouseUp and then Click. The timer's message goes to
  // Form1's window with 1 as its id, yet the event is Timer1's.
  const Case cases[] = {
      // TranslateMessage turns the key into a character: KeyDown, then KeyPress.
      {Obj::Form1, WM_KEYDOWN, 'A', 0x001E0001, {"Form1 KeyDown", "Form1 KeyPress"}},
      {Obj::Form1, WM_SYSKEYDOWN, VK_MENU, 0x20380001, {"Form1 KeyDown"}},
      {Obj::Form1, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(px, py), {"Form1 MouseDown" + at}},
      {Obj::Form1, WM_RBUTTONUP, 0, MAKELPARAM(px, py), {"Form1 MouseUp" + at, "Form1 Click"}},
      {Obj::Form1, WM_MOUSEMOVE, 0, MAKELPARAM(px, py), {"Form1 MouseMove" + at}},
      {Obj::Form1, WM_TIMER, 1, 0, {"Timer1 Timer"}},
      {Obj::foto3, WM_KEYDOWN, 'B', 0x00300001, {"foto3 KeyDown", "foto3 KeyPress"}},
      {Obj::foto3, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(px, py), {"foto3 MouseDown" + at}},
      // The holder's own: Form1 hears nothing of a move over a holder.
      {Obj::foto3, WM_MOUSEMOVE, 0, MAKELPARAM(px, py), {"foto3 MouseMove" + at}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events.front());
    // Cleared for every case, so the comparison at the end sees that case alone.
    recorder.seen.clear();
    ASSERT_TRUE(::PostMessageA(c.target == Obj::Form1 ? form : window(c.target), c.message, c.wp, c.lp));
    // PostMessageA only queues. The window procedure runs when the platform takes the message, so
    // an event here would mean that a handler had run at a moment the program did not choose.
    EXPECT_TRUE(recorder.seen.empty()) << "nothing is delivered outside a yield";
    yield();
    EXPECT_EQ(recorder.seen, c.events);
  }
  // An event without a handler is not delivered at all.
  recorder.accepts = [](Obj obj, EventName) { return obj != Obj::foto3; };
  recorder.seen.clear();
  ::PostMessageA(window(Obj::foto3), WM_LBUTTONUP, 0, MAKELPARAM(px, py));
  // The recorder now refuses everything for foto3, and the platform must ask it before it
  // delivers.
  yield();
  EXPECT_TRUE(recorder.seen.empty());
}

// Moves the real pointer instead of posting messages, so Windows itself decides which window is
// under it. The form must be shown for that.
TEST_F(Backend, TheSystemSendsThePointersMovesToTheObjectUnderIt) {
  platform.Load(form1Design());
  platform.Show(form1Design());
  const float tpp = platform.ScreenMetrics().twipsPerPixelX;
  // foto0 is 65 x 121 pixels and stands at (300, 200). The other five share a place at (600, 500),
  // and the largest sides among them are 77 and 124 pixels, so they cover neither of the two
  // pointer places below.
  platform.Move(Obj::foto0, 300 * tpp, 200 * tpp);
  for (int n = 1; n < kHolderCount; ++n) platform.Move(foto(n), 600 * tpp, 500 * tpp);
  // Lets the messages caused by showing and moving the windows pass before the list is cleared.
  yieldUntil([] { return false; }, 0.3);
  recorder.seen.clear();
  ::SetCursorPos(320, 250);
  // The pointer at (320, 250) is (20, 50) inside foto0, and at 15 twips per pixel that is 300 and
  // 750. The texts here are written for a display of 96 dots per inch.
  yieldUntil([&] { return recorder.saw("foto0 MouseMove 300 750"); });
  EXPECT_TRUE(recorder.saw("foto0 MouseMove 300 750")) << "(20, 50) pixels into the holder";
  // rfind with position 0 looks at the beginning of the text alone, so it finds any Form1 move
  // wherever the pointer was.
  for (const std::string& s : recorder.seen) EXPECT_EQ(s.rfind("Form1 MouseMove", 0), std::string::npos) << s;
  ::SetCursorPos(100, 80);
  // Over the bare form the place counts from the form's own corner: 100 * 15 = 1500 and 80 * 15 =
  // 1200.
  yieldUntil([&] { return recorder.saw("Form1 MouseMove 1500 1200"); });
  EXPECT_TRUE(recorder.saw("Form1 MouseMove 1500 1200"));
}

// A handler runs below a window procedure that Windows calls, and a C++ exception must not travel
// through Windows' own frames. It has to arrive at the caller of the yield nevertheless, with its
// status.
TEST_F(Backend, AHandlersExceptionLeavesThroughYieldNotThroughWindows) {
  platform.Load(form1Design());
  recorder.seen.clear();
  // EndProgram throws ProgramEnded out of this handler, in the middle of the yield.
  recorder.then = [&](const Event& e) {
    if (e.name == EventName::KeyDown) platform.EndProgram(3);
  };
  ::PostMessageA(window(Obj::Form1), WM_KEYDOWN, 'A', 0x001E0001);
  try {
    yield();
    FAIL() << "EndProgram ends the yield";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.status, 3);
  }
  // The same key gives KeyDown and KeyPress in an ordinary yield. Here the KeyPress must be
  // missing, because its character comes after the end.
  EXPECT_EQ(recorder.seen, std::vector<std::string>{"Form1 KeyDown"}) << "no handler runs after EndProgram";
}

// A yield with an end time waits until that time, but a message that is already queued is still
// handled within it.
TEST_F(Backend, APacedYieldReturnsAtTheTimeAskedAndHandlesEventsMeanwhile) {
  platform.Load(form1Design());
  recorder.seen.clear();
  ::PostMessageA(window(Obj::Form1), WM_TIMER, 1, 0);
  const double until = platform.Now() + 0.05;
  platform.YieldToEvents(until);
  // Only the early return is ruled out. There is no upper bound, so a busy machine cannot fail it.
  EXPECT_GE(platform.Now(), until);
  EXPECT_EQ(recorder.seen, std::vector<std::string>{"Timer1 Timer"});
}

// Waits, without taking anything from the queue, until the system has put
// a message of one of these kinds in it; false after `ms` milliseconds.
bool queueGets(DWORD kinds, DWORD ms) {
  // MWMO_INPUTAVAILABLE makes the wait succeed for messages that were already seen but not
  // removed; without it, only newly arrived ones would count. With no handles to wait for,
  // WAIT_OBJECT_0 means messages and a timeout gives another value.
  return ::MsgWaitForMultipleObjectsEx(0, nullptr, ms, kinds, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0;
}

// A yield that takes a message.  The backend also calls PeekMessage every
// few seconds whatever the queue says; just after this, that call is not due
// within the test and cannot make up for a wrong look at the queue.
void Backend::takeOneMessage() {
  ::PostMessageA(window(Obj::Form1), WM_NULL, 0, 0);
  // WM_NULL does nothing in a window procedure, so this yield takes a message without raising an
  // event for it.
  yield();
}

// The key is in the queue before the yield begins, and that single yield has to notice it, not the
// one after.
TEST_F(Backend, InputThatIsPendingWhenAYieldStartsIsHandledInThatYield) {
  platform.Load(form1Design());
  platform.Show(form1Design());
  // Showing the form brings messages of its own, which must be gone before the queue is watched
  // for the key.
  yieldUntil([] { return false; }, 0.3);
  takeOneMessage();
  recorder.seen.clear();
  // A real key, through the system's input path rather than posted.
  INPUT key[2] = {};
  // A press and its release; the empty braces leave all other fields zero.
  key[0].type = key[1].type = INPUT_KEYBOARD;
  key[0].ki.wVk = key[1].ki.wVk = VK_F7;
  key[1].ki.dwFlags = KEYEVENTF_KEYUP;
  // SendInput returns how many of the events it has inserted, so anything but 2 means the key was
  // not fully sent.
  ASSERT_EQ(::SendInput(2, key, sizeof(INPUT)), 2u);
  // Input sent this way reaches the queue some time later. Without this wait the yield might start
  // first and would have nothing to find.
  ASSERT_TRUE(queueGets(QS_KEY, 3000)) << "the key reaches the queue";
  EXPECT_TRUE(recorder.seen.empty());
  yield();
  // F7 has no character, so there is no KeyPress, and the release gives no event either.
  EXPECT_EQ(recorder.seen, std::vector<std::string>{"Form1 KeyDown"});
}

// The same demand for a timer: once Windows reports it as due, the next yield must deliver it.
TEST_F(Backend, ATimerThatIsDueWhenAYieldStartsIsHandledInThatYield) {
  platform.Load(form1Design());
  // Timer1's own tick, due once its interval has passed: not a posted WM_TIMER.
  yield();
  takeOneMessage();
  recorder.seen.clear();
  // Waiting here takes nothing from the queue, so the tick is still there for the yield below.
  ASSERT_TRUE(queueGets(QS_TIMER, 3000)) << "Timer1 comes due";
  EXPECT_TRUE(recorder.seen.empty());
  yield();
  // Exactly one tick, even if more time has passed: Windows does not pile up WM_TIMER messages for
  // one timer.
  EXPECT_EQ(recorder.seen, std::vector<std::string>{"Timer1 Timer"});
}

// Shows the way from the kept drawing to the window: the bitmap is changed behind the window's
// back, a region is declared invalid, and one yield must paint it.
TEST_F(Backend, APaintRequestShowsOnTheWindowByTheEndOfTheYield) {
  platform.Load(form1Design());
  platform.Show(form1Design());
  yieldUntil([] { return false; }, 0.3);
  const ::HWND form = window(Obj::Form1);
  const auto memory = static_cast<::HDC>(platform.memoryDcOf(Obj::Form1));
  // The platform's HDC is the program's own type, hence the cast. Read with Windows' GetPixel,
  // this handle shows what is on the window, while `memory` shows what is kept.
  const auto screen = reinterpret_cast<::HDC>(platform.hDC(Obj::Form1));
  // Drawn in the kept drawing only, away from the holders: the window shows it
  // once its WM_PAINT has copied it.
  const int x = ::GetSystemMetrics(SM_CXSCREEN) - 7, y = ::GetSystemMetrics(SM_CYSCREEN) - 5;
  const ::COLORREF colour = RGB(255, 255, 0);
  // Windows' own SetPixelV is called on the bitmap, not the platform's, so nothing passes the
  // pixel on to the window.
  ASSERT_TRUE(::SetPixelV(memory, x, y, colour));
  // Without this the final comparison could succeed on a pixel that had been there all along.
  ASSERT_NE(::GetPixel(screen, x, y), colour) << "not on the window before the paint";
  takeOneMessage();
  // A region of one pixel is enough, since right and bottom are exclusive.
  RECT r{x, y, x + 1, y + 1};
  ::InvalidateRect(form, &r, FALSE);
  yield();
  EXPECT_EQ(::GetPixel(screen, x, y), colour);
  // GetUpdateRect gives zero when no region is waiting, so the paint has also been marked as done;
  // otherwise Windows would keep asking for it.
  EXPECT_FALSE(::GetUpdateRect(form, nullptr, FALSE)) << "nothing is left to paint";
}

// Posted messages, real input, painting and timers sit in Windows' queue as separate kinds. A
// yield that stops after one kind would leave the others for later, so all of them are made ready
// before the single yield.
TEST_F(Backend, EverythingPendingAtOnceIsHandledInOneYield) {
  platform.Load(form1Design());
  platform.Show(form1Design());
  yieldUntil([] { return false; }, 0.3);
  const ::HWND form = window(Obj::Form1);
  const auto memory = static_cast<::HDC>(platform.memoryDcOf(Obj::Form1));
  const auto screen = reinterpret_cast<::HDC>(platform.hDC(Obj::Form1));
  const int x = ::GetSystemMetrics(SM_CXSCREEN) - 9, y = ::GetSystemMetrics(SM_CYSCREEN) - 3;
  const ::COLORREF colour = RGB(0, 255, 255);
  // Timer1's tick due, two posted keys, a real mouse button and a region to
  // paint, all before the one yield.
  takeOneMessage();
  recorder.seen.clear();
  // The timer is awaited first, because the rest can be made ready at once and the tick stays due
  // meanwhile.
  ASSERT_TRUE(queueGets(QS_TIMER, 3000));
  ::PostMessageA(form, WM_KEYDOWN, 'A', 0x001E0001);
  ::PostMessageA(window(Obj::foto3), WM_KEYDOWN, 'B', 0x00300001);
  ::SetCursorPos(x, y);
  // The right button goes down and up at the pointer, which has just been moved to a bare place on
  // the form near its lower right corner.
  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
  ASSERT_EQ(::SendInput(2, click, sizeof(INPUT)), 2u);
  // As with the key, the click must be in the queue before the yield starts.
  ASSERT_TRUE(queueGets(QS_MOUSEBUTTON, 3000));
  ::SetPixelV(memory, x, y, colour);
  RECT r{x, y, x + 1, y + 1};
  ::InvalidateRect(form, &r, FALSE);
  EXPECT_TRUE(recorder.seen.empty());
  yield();
  // Each event is looked for by itself, in no order: Windows decides which kind comes first, and
  // pointer moves may be among them.
  for (const char* event :
       {"Timer1 Timer", "Form1 KeyDown", "Form1 KeyPress", "foto3 KeyDown", "foto3 KeyPress", "Form1 Click"}) {
    EXPECT_TRUE(recorder.saw(event)) << event;
  }
  EXPECT_EQ(::GetPixel(screen, x, y), colour);
}

// Calls go through the platform and their effect is read back from Windows directly, so a version
// that merely remembers values would fail.
TEST_F(Backend, TheWindowsFunctionsAreTheRealOnes) {
  platform.Load(form1Design());
  // ShowCursor returns the new count after each change. From a count n the calls here give n + 1,
  // n, n + 1 and n, so the cursor ends as it began.
  const int shown = platform.ShowCursor(TRUE);
  EXPECT_EQ(platform.ShowCursor(FALSE), shown - 1) << "ShowCursor counts, as on Windows";
  EXPECT_EQ(platform.ShowCursor(TRUE), shown);
  platform.ShowCursor(FALSE);

  // Topmost without moving or resizing: the two flags make Windows ignore the zeros given for
  // place and size.
  EXPECT_TRUE(platform.SetWindowPos(platform.hWnd(Obj::Form1), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_TRUE(::GetWindowLongA(window(Obj::Form1), GWL_EXSTYLE) & WS_EX_TOPMOST);
  RECT r;
  ::GetWindowRect(window(Obj::Form1), &r);
  EXPECT_EQ(r.left, 0) << "SWP_NOMOVE: the window keeps its place";

  // The user's real setting, kept so that the last line can put it back. Hence the ASSERT: without
  // a value that was really read, there would be nothing right to restore.
  BOOL found = 0;
  ASSERT_TRUE(platform.SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &found, 0));
  for (UINT flag : {0u, 1u}) {
    EXPECT_TRUE(platform.SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, flag, nullptr, 0));
    // 7 is neither of the two possible answers, so a call that writes nothing cannot pass for one.
    BOOL now = 7;
    ::SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &now, 0);
    EXPECT_EQ(now, static_cast<BOOL>(flag));
  }
  ::SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, static_cast<UINT>(found), nullptr, 0);
}

// After a crash no handler of the saver runs, so the backend itself must undo what run mode did to
// the system: the hidden cursor and the screen-saver setting.
TEST_F(Backend, AFaultInRunModeShowsTheCursorAndPutsTheSettingBack) {
  platform.Load(form1Design());
  // Read before the platform switches it off, since afterwards Windows no longer knows it.
  BOOL found = 0;
  ::SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &found, 0);
  // As run mode does: the setting off and the cursor hidden.
  platform.SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 0, nullptr, 0);
  const int hidden = platform.ShowCursor(FALSE);
  // Takes no arguments, so it must work from what the backend noted when the setting was changed.
  restoreSystemAfterFault();
  BOOL now = 7;
  ::SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &now, 0);
  EXPECT_EQ(now, found) << "the setting found before run mode switched it off";
  // The count can be read only by changing it. This call lowers it by one, so after + 1 is the
  // count before, and 0 or more means the cursor shows. The next call raises it again.
  const int after = ::ShowCursor(FALSE);
  EXPECT_GE(after + 1, 0) << "the cursor shows again (count was " << hidden << ")";
  ::ShowCursor(TRUE);
}

// ---- The record of the setting found, for a run after a hard kill ----

constexpr char kRecordKey[] = "Software\\gribolin";
// The value's name in that key, which lies under HKEY_CURRENT_USER.
constexpr char kRecordValue[] = "SaverWasActive";

// The record as it is in the registry: its type and bytes, or nothing.
struct Record {
  // REG_NONE with no bytes stands for a record that does not exist, and both readRecord and
  // writeRecord treat it so.
  DWORD type = REG_NONE;
  std::string bytes;
  // The type counts as well as the bytes. Four bytes of REG_BINARY can equal those of a DWORD and
  // still not be a record.
  bool operator==(const Record& o) const { return type == o.type && bytes == o.bytes; }
};
// The bytes in memory order, as the registry stores a DWORD: 1 becomes 01 00 00 00.
Record dword(DWORD v) { return {REG_DWORD, std::string(reinterpret_cast<const char*>(&v), sizeof v)}; }
const Record kNoRecord{};

// Reads without interpreting, so a test sees the type and the bytes as they lie in the registry. A
// missing key and a missing value both give kNoRecord.
Record readRecord() {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, kRecordKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return kNoRecord;
  Record r;
  char buffer[64] = {};
  DWORD size = sizeof buffer;
  const LONG read = ::RegQueryValueExA(key, kRecordValue, nullptr, &r.type, reinterpret_cast<BYTE*>(buffer), &size);
  if (read == ERROR_SUCCESS) {
    // Assigned with the length, because the bytes contain zeros that would end an ordinary C
    // string.
    r.bytes.assign(buffer, size);
  } else {
    // Set back as a whole, so that nothing a failed query put into the type makes it look like a
    // record.
    r = kNoRecord;
  }
  ::RegCloseKey(key);
  return r;
}

// The counterpart of readRecord: it writes any type, also those that are not valid records, and
// removes the value for kNoRecord.
void writeRecord(const Record& r) {
  HKEY key = nullptr;
  // Creates the key if it is missing and opens it otherwise, so the tests need no preparation.
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kRecordKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The result of the deletion is ignored: a value that was not there is just as gone.
  if (r.type == REG_NONE) {
    ::RegDeleteValueA(key, kRecordValue);
  } else {
    ::RegSetValueExA(key, kRecordValue, 0, r.type, reinterpret_cast<const BYTE*>(r.bytes.data()),
                     static_cast<DWORD>(r.bytes.size()));
  }
  ::RegCloseKey(key);
}

bool saverActive() {
  BOOL active = 7;
  ::SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
  return active != 0;
}
void setSaverActive(bool on) {
  ::SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, on ? 1 : 0, nullptr, 0);
  saverActive();
}

// Keeps the real setting and leaves no record behind.
class SaverRecord : public ::testing::Test {
 protected:
  // The member is initialised before the body runs, so the real setting is read first. Then an old
  // record is removed, and no platform made in the test finds one it did not expect.
  SaverRecord() : before_(saverActive()) { writeRecord(kNoRecord); }
  ~SaverRecord() override {
    // The test's platforms are local to its body and gone by now, so nothing of theirs runs after
    // the setting is put back.
    writeRecord(kNoRecord);
    setSaverActive(before_);
  }
  bool before_;
};

// Making a Win32Platform is the start of a run. It must undo what a killed run left, but only for
// a DWORD of 0 or 1 whose owner no longer runs; anything else is left exactly as found.
TEST_F(SaverRecord, ARunThatStartsPutsBackWhatAKilledRunRecordedAndTrustsNothingElse) {
  struct Case {
    const char* what;
    Record record;
    bool heldByARunningSaver;  // a running saver holds the record
    bool settingBefore;        // as a killed run left it
    bool settingAfter;         // once the next run has started
    Record recordAfter;
  };
  // The length is given so that the closing zero belongs to the value, as it does in a registry
  // string.
  const Record text{REG_SZ, std::string("1\0", 2)};
  // The same four bytes as dword(1), so the type alone distinguishes it.
  const Record binary{REG_BINARY, std::string("\x01\x00\x00\x00", 4)};
  const Record qword{REG_QWORD, std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8)};
  // The first case, traced: the record says 1 and the setting is off, so the start switches it on
  // and removes the record. In the third the record says 0 and the setting is on, so it goes off.
  // With 2 in the record neither is touched.
  const Case cases[] = {
      {"recorded on, left off", dword(1), false, false, true, kNoRecord},
      {"recorded off, left off", dword(0), false, false, false, kNoRecord},
      {"recorded off, found on", dword(0), false, true, false, kNoRecord},
      {"no record", kNoRecord, false, false, false, kNoRecord},
      {"a number that is no setting", dword(2), false, false, false, dword(2)},
      {"text", text, false, false, false, text},
      {"four bytes, not a DWORD", binary, false, false, false, binary},
      {"a QWORD", qword, false, false, false, qword},
      {"the record of a saver that still runs", dword(1), true, false, false, dword(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Record and setting both stand before the platform is made, because its constructor is where
    // they are read.
    writeRecord(c.record);
    setSaverActive(c.settingBefore);
    // The mutex a running saver holds for as long as its record is live.
    const HANDLE running =
        c.heldByARunningSaver ? ::CreateMutexA(nullptr, FALSE, "Local\\gribolin-saver-setting-record") : nullptr;
    {
      // Checked while the platform is alive. The block ends its life before the mutex is closed
      // and before the next case writes its own record.
      Win32Platform platform(Win32PlatformOptions{false});
      EXPECT_EQ(saverActive(), c.settingAfter);
      EXPECT_EQ(readRecord(), c.recordAfter);
    }
    // Closing the last handle removes the mutex, so the next case finds no running saver.
    if (running != nullptr) ::CloseHandle(running);
  }
}

// The life of the record in an orderly run: it appears when screen saving is switched off and
// disappears when the setting is put back, by the saver or after a fault.
TEST_F(SaverRecord, RunModeRecordsTheSettingFoundUntilItPutsItBack) {
  // Both values matter: a setting found off must be recorded as 0, not be left out.
  for (bool found : {true, false}) {
    SCOPED_TRACE(found ? "found on" : "found off");
    setSaverActive(found);
    // A new platform for each round, so nothing noted in the round before plays a part.
    Win32Platform platform(Win32PlatformOptions{false});
    platform.SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 0, nullptr, 0);
    EXPECT_FALSE(saverActive());
    EXPECT_EQ(readRecord(), dword(found ? 1 : 0)) << "recorded while screen saving is off";
    // As EndSaver does.
    platform.SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, found ? 1 : 0, nullptr, 0);
    EXPECT_EQ(saverActive(), found);
    // When the setting was found off, the call that switches off and the call that puts back both
    // pass 0. The first must write the record and the second must remove it.
    EXPECT_EQ(readRecord(), kNoRecord) << "put back: nothing left to recover";
  }
  // A fault puts it back too, and the record goes with it.
  setSaverActive(true);
  Win32Platform platform(Win32PlatformOptions{false});
  platform.SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 0, nullptr, 0);
  // Needed before the fault: without a record here its absence at the end would prove nothing.
  ASSERT_EQ(readRecord(), dword(1));
  restoreSystemAfterFault();
  EXPECT_TRUE(saverActive());
  EXPECT_EQ(readRecord(), kNoRecord);
}

// Forms are made from their design values, whichever form they are.
TEST_F(Backend, EachFormIsMadeFromItsDesignValues) {
  // The twips of the screen, for turning the designs' places into pixels further down.
  const float tpp = platform.ScreenMetrics().twipsPerPixelX;
  const ::COLORREF dialogColour = ::GetSysColor(COLOR_BTNFACE);
  struct Case {
    const char* what;
    FormDesign design;
    // Bits named in neither mask are not checked, so a case states just what it is about.
    DWORD styleOn, styleOff;  // window styles it must and must not have
    DWORD exOn, exOff;        // extended styles
    ::COLORREF background;    // of its kept drawing
  };
  // Takes the design by value, so the change applies to a copy and each case starts from the
  // original.
  auto changed = [](FormDesign d, const std::function<void(FormDesign&)>& change) {
    change(d);
    return d;
  };
  const Case cases[] = {
      {"Form1 as designed", form1Design(), WS_POPUP | WS_CLIPCHILDREN, WS_CAPTION | WS_BORDER | WS_SYSMENU,
       WS_EX_TOOLWINDOW, WS_EX_APPWINDOW, RGB(0, 0, 0)},
      {"Form2 as designed: a frame shows the form inside it, so no clipping", form2Design(), WS_POPUP,
       WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW, WS_EX_APPWINDOW, dialogColour},
      {"Form2 with a border, a control box and a taskbar entry",
       changed(form2Design(),
               [](FormDesign& d) {
                 // These three make the opposite of Form2's design, so the expected masks change
                 // sides: caption, system menu and taskbar style must be there, pop-up and tool
                 // window not.
                 d.borderless = false;
                 d.controlBox = true;
                 d.showInTaskbar = true;
               }),
       WS_CAPTION | WS_SYSMENU, WS_POPUP, WS_EX_APPWINDOW, WS_EX_TOOLWINDOW, dialogColour},
      {"Form2 with a border and no control box", changed(form2Design(), [](FormDesign& d) { d.borderless = false; }),
       WS_CAPTION, WS_POPUP | WS_SYSMENU, WS_EX_TOOLWINDOW, WS_EX_APPWINDOW, dialogColour},
      {"Form1 in the taskbar, in the dialog's colours",
       changed(form1Design(),
               [](FormDesign& d) {
                 // Shows that taskbar entry and background follow their own fields and not the
                 // form's name.
                 d.showInTaskbar = true;
                 d.blackBackground = false;
               }),
       WS_POPUP, WS_CAPTION, WS_EX_APPWINDOW, WS_EX_TOOLWINDOW, dialogColour},
      {"Form2 on black", changed(form2Design(), [](FormDesign& d) { d.blackBackground = true; }), WS_POPUP, WS_CAPTION,
       WS_EX_TOOLWINDOW, 0, RGB(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform.Load(c.design);
    const ::HWND form = window(c.design.id);
    ASSERT_NE(form, nullptr);
    const auto style = static_cast<DWORD>(::GetWindowLongA(form, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongA(form, GWL_EXSTYLE));
    // Comparing with the mask itself demands all of its bits; a mere test for non-zero would be
    // content with one.
    EXPECT_EQ(style & c.styleOn, c.styleOn);
    EXPECT_EQ(style & c.styleOff, 0u);
    EXPECT_EQ(exStyle & c.exOn, c.exOn);
    EXPECT_EQ(exStyle & c.exOff, 0u);
    // Windows cuts a longer text to fit, so this suits captions of up to 31 characters.
    char caption[32] = {};
    ::GetWindowTextA(form, caption, sizeof caption);
    EXPECT_STREQ(caption, c.design.caption.c_str()) << "the caption is the window's text, title bar or not";
    const auto memory = static_cast<::HDC>(platform.memoryDcOf(c.design.id));
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(::GetPixel(memory, 1, 1), c.background);
    // WM_GETICON gives the window's icon handle, or zero when none was set.
    const bool icon = ::SendMessageA(form, WM_GETICON, ICON_BIG, 0) != 0;
    EXPECT_EQ(icon, c.design.hasIcon);
    // Several cases use the same form, so each window must be gone before the next is loaded under
    // that id.
    platform.Unload(c.design.id);
  }

  // A maximised form covers the screen; any other stands where its design says.
  struct Place {
    const char* what;
    FormDesign design;
    // In screen pixels, with right and bottom one past the last pixel.
    RECT expected;
  };
  const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
  // The same rounding to the nearest pixel as for the holders.
  const auto px = [&](float twips) { return static_cast<LONG>(std::nearbyint(twips / tpp)); };
  const Place places[] = {
      {"Form1, maximised", form1Design(), {0, 0, cx, cy}},
      {"Form1, not maximised",
       changed(form1Design(),
               [](FormDesign& d) {
                 // At 15 twips per pixel the left is 1500 / 15 = 100 and the top 50. The right is
                 // the left plus the width, (1500 + 4500) / 15 = 400, and the bottom (750 + 3000)
                 // / 15 = 250.
                 d.maximised = false;
                 d.left = 1500;
                 d.top = 750;
                 d.width = 4500;
                 d.height = 3000;
               }),
       {px(1500), px(750), px(6000), px(3750)}},
      {"Form2 maximised", changed(form2Design(), [](FormDesign& d) { d.maximised = true; }), {0, 0, cx, cy}},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.what);
    platform.Load(p.design);
    RECT r{};
    ::GetWindowRect(window(p.design.id), &r);
    EXPECT_EQ(r.left, p.expected.left);
    EXPECT_EQ(r.top, p.expected.top);
    EXPECT_EQ(r.right, p.expected.right);
    EXPECT_EQ(r.bottom, p.expected.bottom);
    // The width reported is that of the window in pixels, turned back into twips: 300 * 15 = 4500
    // in the case that is not maximised.
    EXPECT_EQ(platform.Width(p.design.id), static_cast<float>(p.expected.right - p.expected.left) * tpp);
    platform.Unload(p.design.id);
  }
}

// The font is read from the button, since a control keeps the one it was told to use and gives it
// back for WM_GETFONT.
TEST_F(Backend, AFormsFontIsItsDesignsOrTheDialogFont) {
  // A negative lfHeight means the height of the characters without the line's extra space, which
  // is how a size in points is expressed.
  const auto heightOf = [](HFONT font) {
    LOGFONTA info{};
    ::GetObjectA(font, sizeof info, &info);
    return info.lfHeight;
  };
  // A lambda and not a value, because the button is a different window after each Load.
  const auto buttonFont = [&] {
    return reinterpret_cast<HFONT>(::SendMessageA(window(Obj::command1), WM_GETFONT, 0, 0));
  };
  platform.Load(form2Design());
  // Stock objects are shared, so asking twice gives the same handle, and comparing handles is
  // enough.
  EXPECT_EQ(buttonFont(), static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))) << "no font named: the dialog font";
  platform.Unload(Obj::Form2);

  // A copy of the design with a font named; the first form has been unloaded because both have the
  // same id.
  FormDesign named = form2Design();
  named.fontName = "MS Sans Serif";
  named.fontPoints = 24;
  platform.Load(named);
  ::HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  // A point is 1/72 inch, so at 96 dots per inch this is 24 * 96 / 72 = 32 and the expected height
  // is -32.
  EXPECT_EQ(heightOf(buttonFont()), -static_cast<LONG>(std::lround(24.0 * dpi / 72.0))) << "24 pt at the screen's DPI";
}

// The one test of this fixture that runs the whole program with "/s" on the real backend; the
// others call the platform piece by piece.
TEST_F(Backend, RunModeShowsTheSaverWindowTopmostOverTheScreen) {
  BOOL found = 0;
  ::SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &found, 0);
  RunOptions options;
  options.fps = 0;
  // The run ends by itself after three frames, through EndProgram.
  options.frames = 3;
  options.seed = 1.0f;
  try {
    runProgram(platform, options, "/s");
    // Reached only if runProgram returns in the ordinary way, which would be wrong even if
    // everything else looked right.
    FAIL() << "run mode ends through EndProgram";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.status, 0);
  }
  // EndProgram here leaves the window standing, so it can be examined in the state the run gave
  // it.
  const ::HWND form = window(Obj::Form1);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(::IsWindowVisible(form));
  const LONG style = ::GetWindowLongA(form, GWL_STYLE);
  const LONG exStyle = ::GetWindowLongA(form, GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME | WS_SYSMENU));
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW) << "no taskbar button";
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
  RECT r;
  ::GetWindowRect(form, &r);
  EXPECT_EQ(r.right - r.left, ::GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(r.bottom - r.top, ::GetSystemMetrics(SM_CYSCREEN));
  // GetFocus looks at the calling thread's windows, and the run took place on this thread.
  EXPECT_EQ(::GetFocus(), form) << "the saver window takes the keys itself";
  BOOL now = 7;
  ::SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &now, 0);
  EXPECT_EQ(now, found) << "the setting found is back";
}

// The variable is set for the first platform and removed before the second, so each answer can
// come from the option alone.
TEST(BackendOptions, ThePlainYieldIsAnOptionNotTheEnvironment) {
  ::SetEnvironmentVariableA("GRIBOLIN_PLAIN_YIELD", "1");
  {
    Win32Platform platform(Win32PlatformOptions{false});
    EXPECT_FALSE(platform.yieldsPlainly()) << "the variable alone changes nothing";
  }
  ::SetEnvironmentVariableA("GRIBOLIN_PLAIN_YIELD", nullptr);
  // Built field by field, so that both options are named where they are set.
  Win32PlatformOptions plain;
  plain.endProcess = false;
  plain.plainYield = true;
  Win32Platform platform(plain);
  EXPECT_TRUE(platform.yieldsPlainly());
}

// ---- The other monitors ----

// A monitor list of the test's own: Wine reports one monitor on the test's display.
class FakeMonitors final : public MonitorList {
 public:
  // Filled by the test directly, also while a platform is using it; each question is answered with
  // a copy of the current content.
  std::vector<MonitorRect> list;
  std::vector<MonitorRect> monitors() override { return list; }
};

// The fake list is made before the platform that reads it.
struct WithFakeMonitors {
  // A member of a base class, so that it exists before any other base or member that needs its
  // address.
  FakeMonitors monitors;
  // The options hold a pointer to the list, not a copy, so this object must outlive the platform
  // made from them.
  Win32PlatformOptions options() {
    Win32PlatformOptions o;
    o.endProcess = false;
    o.monitors = &monitors;
    return o;
  }
};

// The same form for expected and real places, for example "1920,0 3200,1024": left and top, then
// right and bottom.
std::string describe(const MonitorRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The backend on a desktop with monitors that the test invents. The order of the bases is needed:
// WithFakeMonitors is constructed first, so options() can give Backend a finished list, and it is
// destroyed last, after the platform that points to it.
class Covers : protected WithFakeMonitors, public Backend {
 protected:
  Covers() : Backend(options()), cx(::GetSystemMetrics(SM_CXSCREEN)), cy(::GetSystemMetrics(SM_CYSCREEN)) {}

  ::HWND cover(std::size_t n) { return static_cast<::HWND>(platform.coverWindows().at(n)); }
  // The covers' places, in the order they were made.
  std::vector<std::string> places() {
    // Places are read from the windows themselves and not from the platform's notes, so they show
    // where Windows has really put them.
    std::vector<std::string> found;
    for (void* c : platform.coverWindows()) {
      RECT r{};
      ::GetWindowRect(static_cast<::HWND>(c), &r);
      found.push_back(describe(MonitorRect{r.left, r.top, r.right, r.bottom}));
    }
    return found;
  }
  // What the system does when the monitors change: every top-level window of
  // ours hears it, hidden ones too.
  void announceDisplayChange() {
    // The windows are gathered first and told afterwards, because handling the message may create
    // and destroy covers, which would disturb an enumeration still under way.
    std::vector<::HWND> ours;
    ::EnumThreadWindows(::GetCurrentThreadId(), collect, reinterpret_cast<LPARAM>(&ours));
    // SendMessageA returns after the window has handled the message, so the covers can be checked
    // straight away.
    for (::HWND w : ours) ::SendMessageA(w, WM_DISPLAYCHANGE, 32, MAKELPARAM(cx, cy));
  }
  // Static because Windows wants a plain function; the list travels through the LPARAM.
  static BOOL CALLBACK collect(::HWND w, LPARAM list) {
    reinterpret_cast<std::vector<::HWND>*>(list)->push_back(w);
    // TRUE asks for the next window; FALSE would end the enumeration here.
    return TRUE;
  }
  // Lets the system's own messages after a show or a move of windows come and go.
  void settle() {
    // The condition stays false, so it handles messages for the full 0.3 seconds.
    yieldUntil([] { return false; }, 0.3);
  }
  float twips(int pixels) { return static_cast<float>(pixels) * platform.ScreenMetrics().twipsPerPixelX; }
  // The end of an expected mouse event for a pixel of Form1, cut to whole numbers as describe
  // does. At 15 twips per pixel, at(-1, 823) gives " -15 12345".
  std::string at(int x, int y) {
    return " " + std::to_string(static_cast<int>(twips(x))) + " " + std::to_string(static_cast<int>(twips(y)));
  }

  const int cx, cy;  // the primary monitor, where Form1 stands
};

// Loads the saver window on one arrangement of monitors after another and checks the covers at
// each stage: made but hidden after Load, visible after Show, destroyed after Unload.
TEST_F(Covers, WhatTheSaverWindowLeavesBareOfTheMonitorsIsCoveredByBlackTopmostToolPopUps) {
  const MonitorRect primary{0, 0, cx, cy};
  struct Case {
    const char* what;
    std::vector<MonitorRect> monitors;
    // In the order the covers are made, which is part of the comparison.
    std::vector<MonitorRect> covers;
  };
  // With a screen of 1920 x 1080, the larger primary is 2020 x 1130. The band below takes the full
  // width from y 1080 to 1130, and the piece to the right runs from x 1920 to 2020 down to y 1080,
  // so the two meet without overlapping. The partly hidden monitor begins at 1820 and its cover at
  // 1920. A mirror leaves nothing bare.
  const Case cases[] = {
      {"the primary alone", {primary}, {}},
      {"a second to the right", {primary, {cx, 0, cx + 1280, 1024}}, {{cx, 0, cx + 1280, 1024}}},
      {"three: one to the left at negative places, one to the right",
       {{-1280, -200, 0, 824}, primary, {cx, 0, cx + 1920, 1080}},
       {{-1280, -200, 0, 824}, {cx, 0, cx + 1920, 1080}}},
      {"one above, listed before the primary", {{0, -1024, 1280, 0}, primary}, {{0, -1024, 1280, 0}}},
      {"a mirror of the primary", {primary, primary}, {}},
      {"a primary larger than the saver window: a band below, a piece to the right",
       {{0, 0, cx + 100, cy + 50}},
       {{0, cy, cx + 100, cy + 50}, {cx, 0, cx + 100, cy}}},
      {"a monitor partly under the saver window",
       {primary, {cx - 100, 100, cx + 500, cy - 100}},
       {{cx, 100, cx + 500, cy - 100}}},
      {"an empty monitor", {{5, 5, 5, 900}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before Load, which is when the monitors are asked for and the covers made.
    monitors.list = c.monitors;
    platform.Load(form1Design());
    std::vector<std::string> expected;
    for (const MonitorRect& r : c.covers) expected.push_back(describe(r));
    EXPECT_EQ(places(), expected);
    for (std::size_t n = 0; n < platform.coverWindows().size(); ++n) {
      const ::HWND w = cover(n);
      const auto style = static_cast<DWORD>(::GetWindowLongA(w, GWL_STYLE));
      const auto exStyle = static_cast<DWORD>(::GetWindowLongA(w, GWL_EXSTYLE));
      // One comparison for both demands: of all these bits, WS_POPUP must be set and none of the
      // others.
      EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_BORDER | WS_THICKFRAME | WS_SYSMENU | WS_CHILD), DWORD{WS_POPUP});
      EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW) << "no taskbar button";
      EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
      EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
      // For a pop-up GetParent gives its owner, so the cover has neither parent nor owner.
      EXPECT_EQ(::GetParent(w), nullptr);
      EXPECT_EQ(::GetClassLongPtrA(w, GCLP_HBRBACKGROUND), reinterpret_cast<ULONG_PTR>(::GetStockObject(BLACK_BRUSH)))
          << "plain black";
      EXPECT_FALSE(::IsWindowVisible(w)) << "hidden until the saver window shows";
    }
    platform.Show(form1Design());
    // Only Form1 was shown; the covers must have followed.
    for (std::size_t n = 0; n < platform.coverWindows().size(); ++n) {
      EXPECT_TRUE(::IsWindowVisible(cover(n))) << "shown with the saver window";
    }
    EXPECT_EQ(::GetFocus(), window(Obj::Form1)) << "the covers take no focus from the saver window";
    // Copied before Unload, after which the platform's own list is empty and the handles could no
    // longer be asked for.
    std::vector<::HWND> made;
    for (void* w : platform.coverWindows()) made.push_back(static_cast<::HWND>(w));
    platform.Unload(Obj::Form1);
    EXPECT_TRUE(platform.coverWindows().empty());
    for (::HWND w : made) EXPECT_FALSE(::IsWindow(w)) << "gone with the saver window";
  }
}

// Covers need both conditions, maximised and borderless. Form2 lacks the first and the framed
// Form1 the second, although a second monitor is bare each time.
TEST_F(Covers, OnlyAFullScreenFormIsCoveredFor) {
  monitors.list = {{0, 0, cx, cy}, {cx, 0, cx + 1280, 1024}};
  platform.Load(form2Design());
  EXPECT_TRUE(platform.coverWindows().empty()) << "the dialog stands where its design says";
  platform.Unload(Obj::Form2);
  FormDesign framed = form1Design();
  framed.borderless = false;
  platform.Load(framed);
  EXPECT_TRUE(platform.coverWindows().empty()) << "a maximised window with a title bar is not a saver window";
}

// Two things the saver does for its own window must hold for the covers too, without the saver
// knowing them: no pointer and a place above everything.
TEST_F(Covers, ThePointerIsHiddenOverThemAndTheyAreTopmostWithTheSaverWindow) {
  monitors.list = {{0, 0, cx, cy}, {cx, 0, cx + 1280, 1024}};
  platform.Load(form1Design());
  const ::HWND w = cover(0);
  // Windows sets a class cursor again whenever the pointer moves, which would bring it back over
  // the cover.
  EXPECT_EQ(::GetClassLongPtrA(w, GCLP_HCURSOR), 0u) << "no class cursor";
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  // The arrow was set just before, so a missing cursor afterwards is this message's work. TRUE
  // tells Windows that the cursor has been dealt with.
  EXPECT_EQ(::SendMessageA(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
  EXPECT_EQ(::GetCursor(), nullptr) << "no cursor over a cover, whatever ShowCursor's count";

  // Another program's topmost window comes above the cover; the saver's
  // SetWindowPos(HWND_TOPMOST) brings the cover back above it.
  const ::HWND other = ::CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "STATIC", "other", WS_POPUP, cx, 0, 100, 100,
                                         nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  // Without the foreign window the comparison of heights below would mean nothing.
  ASSERT_NE(other, nullptr);
  // HWND_TOP: the top of the topmost windows.
  ::SetWindowPos(other, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Walks upwards from b, one window at a time, until it meets a or reaches the top. True if a
  // lies somewhere above b, not necessarily next to it.
  const auto above = [](::HWND a, ::HWND b) {
    for (::HWND h = ::GetWindow(b, GW_HWNDPREV); h != nullptr; h = ::GetWindow(h, GW_HWNDPREV)) {
      if (h == a) return true;
    }
    return false;
  };
  // The starting position has to be the wrong one, or the call below would have nothing to put
  // right.
  ASSERT_TRUE(above(other, w));
  // Names Form1 alone; raising the cover is left to the platform.
  platform.SetWindowPos(platform.hWnd(Obj::Form1), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(above(w, other)) << "topmost again with the saver window";
  ::DestroyWindow(other);
}

// To the program a cover is a part of Form1 that lies outside its edges. Its input arrives as
// Form1's, with places counted from Form1's corner, so they may be negative or beyond its width.
TEST_F(Covers, InputOnACoverIsForm1sAtForm1sPlaces) {
  // The left monitor is listed first, so cover 0 is the left one and cover 1 the right one; the
  // cases use these numbers.
  monitors.list = {{-1280, -200, 0, 824}, {0, 0, cx, cy}, {cx, 0, cx + 1920, 1080}};
  platform.Load(form1Design());
  platform.Show(form1Design());
  // The system's own report of where the pointer rests, after the show.
  settle();
  ASSERT_EQ(platform.coverWindows().size(), 2u);
  struct Case {
    std::size_t cover;
    UINT message;
    WPARAM wp;
    LPARAM lp;
    std::vector<std::string> events;
  };
  // Cover 0 has its corner at (-1280, -200), so its pixel (10, 20) is Form1's (-1270, -180), and
  // its last pixel (1279, 1023) is (-1, 823), right beside Form1. Cover 1 begins at x = cx, so (5,
  // 6) becomes (cx + 5, 6).
  const Case cases[] = {
      {0, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20), {"Form1 MouseDown" + at(-1270, -180)}},
      {0, WM_MOUSEMOVE, 0, MAKELPARAM(1279, 1023), {"Form1 MouseMove" + at(-1, 823)}},
      {0, WM_KEYDOWN, 'A', 0x001E0001, {"Form1 KeyDown", "Form1 KeyPress"}},
      {1, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6), {"Form1 MouseMove" + at(cx + 5, 6)}},
      {1, WM_RBUTTONUP, 0, MAKELPARAM(7, 8), {"Form1 MouseUp" + at(cx + 7, 8), "Form1 Click"}},
      {1, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(1919, 1079), {"Form1 MouseDown" + at(cx + 1919, 1079)}},
      {1, WM_SYSKEYDOWN, VK_MENU, 0x20380001, {"Form1 KeyDown"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events.front());
    recorder.seen.clear();
    ASSERT_TRUE(::PostMessageA(cover(c.cover), c.message, c.wp, c.lp));
    EXPECT_TRUE(recorder.seen.empty()) << "nothing is delivered outside a yield";
    yield();
    // Compared as a whole list, so an event delivered twice, or for an object other than Form1,
    // would show.
    EXPECT_EQ(recorder.seen, c.events);
  }
  // A click on a cover does not take the focus from the saver window.
  EXPECT_EQ(::SendMessageA(cover(1), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(cover(1)),
                           MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
            MA_NOACTIVATE);
  // The keys go to the window with the focus, so it must still be Form1 after the question about
  // the click.
  EXPECT_EQ(::GetFocus(), window(Obj::Form1));
}

// Changes the monitors under a running saver window and checks that the covers follow: after the
// announcement, after a change of scale, and with no message at all.
TEST_F(Covers, MonitorsAddedRemovedAndResizedWhileItRunsAreCoveredAgain) {
  const MonitorRect primary{0, 0, cx, cy};
  monitors.list = {primary};
  platform.Load(form1Design());
  platform.Show(form1Design());
  ASSERT_TRUE(places().empty());
  struct Step {
    const char* what;
    std::vector<MonitorRect> monitors;
    std::vector<MonitorRect> covers;
  };
  // The steps build on each other: each begins with the covers of the one before, so keeping,
  // adding, moving and removing covers all occur.
  const Step steps[] = {
      {"a second added to the right", {primary, {cx, 0, cx + 1280, 1024}}, {{cx, 0, cx + 1280, 1024}}},
      {"a third added to the left",
       {{-1920, 0, 0, 1080}, primary, {cx, 0, cx + 1280, 1024}},
       {{-1920, 0, 0, 1080}, {cx, 0, cx + 1280, 1024}}},
      {"the right one removed", {{-1920, 0, 0, 1080}, primary}, {{-1920, 0, 0, 1080}}},
      {"the left one resized and moved", {{-1280, -100, 0, 924}, primary}, {{-1280, -100, 0, 924}}},
      {"the primary alone again", {primary}, {}},
      {"two at once after none",
       {primary, {cx, 0, cx + 800, 600}, {cx + 800, 0, cx + 1600, 600}},
       {{cx, 0, cx + 800, 600}, {cx + 800, 0, cx + 1600, 600}}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // The new list must be in place before the announcement, because the monitors are read while
    // that message is handled.
    monitors.list = s.monitors;
    announceDisplayChange();
    // At once: the message itself places them, not a later look.
    std::vector<std::string> expected;
    for (const MonitorRect& r : s.covers) expected.push_back(describe(r));
    // The order must agree as well: covers stand in the order of the monitors, also when one is
    // added in front.
    EXPECT_EQ(places(), expected);
    // New windows bring reports of the pointer, which would otherwise mix with the click below.
    settle();
    for (std::size_t n = 0; n < platform.coverWindows().size(); ++n) {
      EXPECT_TRUE(::IsWindowVisible(cover(n))) << "shown, as the saver window is";
      EXPECT_TRUE(::GetWindowLongA(cover(n), GWL_EXSTYLE) & WS_EX_TOPMOST);
    }
    // Input on the newest cover is still Form1's, at its place.
    if (!s.covers.empty() && platform.coverWindows().size() == s.covers.size()) {
      // Guarded by equal counts, so a step that has already failed does not ask for a cover that
      // is missing.
      recorder.seen.clear();
      ::PostMessageA(cover(platform.coverWindows().size() - 1), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
      yield();
      // The last cover belongs to the last expected place, so its corner plus (3, 4) is the place
      // on Form1.
      EXPECT_EQ(recorder.seen,
                std::vector<std::string>{"Form1 MouseDown" + at(s.covers.back().left + 3, s.covers.back().top + 4)});
    }
  }

  // A change of a monitor's scale: the system suggests a new size for the
  // cover, which keeps its monitor instead once the yield has run.
  ::SetWindowPos(cover(0), nullptr, cx, 0, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
  // The size Windows would propose, 400 x 300. The cover was given it just before, so returning to
  // 800 x 600 must be the platform's doing.
  RECT suggested{cx, 0, cx + 400, 300};
  ::SendMessageA(cover(0), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  // The cover is put back during a yield and not inside the message, so the check comes after it.
  yield();
  EXPECT_EQ(places(),
            (std::vector<std::string>{describe({cx, 0, cx + 800, 600}), describe({cx + 800, 0, cx + 1600, 600})}));

  // A change that no message tells of (Wine's, when its X server's
  // monitors change) is seen within a few seconds all the same.
  monitors.list = {primary, {cx, 0, cx + 1024, 768}};
  // One monitor of a new size instead of two; both covers in place are now wrong.
  const std::vector<std::string> unannounced{describe({cx, 0, cx + 1024, 768})};
  // Nobody announces this change, so the platform has to look by itself. The limit is yieldUntil's
  // three seconds.
  yieldUntil([&] { return places() == unannounced; });
  EXPECT_EQ(places(), unannounced);
}

// The saver's own code never learns of the covers: the same run with one
// monitor and with three makes the same calls, and input on a cover ends it
// through Form1's handler.
std::string runTraced(FakeMonitors& fake, const std::vector<MonitorRect>& list, const std::string& path, int frames,
                      const std::function<void()>& meanwhile) {
  // The list is set before the platform is made, so the run starts with these monitors.
  fake.list = list;
  Win32PlatformOptions o;
  o.endProcess = false;
  o.monitors = &fake;
  // Made before the trace that wraps it and destroyed after it.
  Win32Platform win32(o);
  std::string reason;
  std::FILE* file = TracePlatform::openTraceFile(path, &reason);
  EXPECT_NE(file, nullptr) << reason;
  // EXPECT_NE lets the function go on, and ASSERT_NE cannot be used where a string is returned, so
  // the way out is written here.
  if (file == nullptr) return {};
  {
    // Stands between the program and the real backend and writes down the calls and events that
    // pass. The block ends it before the file is read back.
    TracePlatform trace(win32, file);
    RunOptions options;
    options.fps = 0;
    options.frames = frames;
    options.seed = 5.0f;
    // Started before runProgram, which keeps this thread busy until the end of the run.
    std::thread helper(meanwhile);
    // Catching the end here also makes sure that the join below is reached.
    try {
      runProgram(trace, options, "/s");
      ADD_FAILURE() << "run mode ends through EndProgram";
    } catch (const ProgramEnded& ended) {
      EXPECT_EQ(ended.status, 0);
    }
    // A std::thread destroyed without a join ends the process. What the helper has written to the
    // caller's variables can also be read once it has been joined.
    helper.join();
  }
  return readWhole(path);
}

// The trace without the pointer's moves, which come when the system sends them.
std::string withoutPointerMoves(const std::string& trace) {
  // Takes the trace line by line and leaves out Form1's pointer moves; everything else keeps its
  // order and its line ends.
  std::string kept;
  std::size_t from = 0;
  while (from < trace.size()) {
    std::size_t to = trace.find('\n', from);
    // The newline belongs to its line, so `to` goes one past it. A last line without one reaches
    // to the end of the text, and `from` moves on in each round either way.
    to = to == std::string::npos ? trace.size() : to + 1;
    const std::string line = trace.substr(from, to - from);
    if (line.rfind("event Form1 MouseMove", 0) != 0) kept += line;
    from = to;
  }
  return kept;
}

// Two statements in one test: the covers change nothing in the program's calls, and input on one
// ends the program as input on Form1 would.
TEST(CoversAndTheSaver, TheyNeverShowInTheTraceAndAClickOnOneEndsTheSaverThroughForm1) {
  char temp[MAX_PATH];
  ::GetTempPathA(sizeof temp, temp);
  const std::string path = std::string(temp) + "gribolin-covers-" + std::to_string(::GetCurrentProcessId()) + ".trace";
  const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
  const MonitorRect primary{0, 0, cx, cy};
  FakeMonitors fake;
  const auto nothing = [] {};
  // Both runs have the same seed and three frames, so apart from the pointer any difference
  // between their traces comes from the monitors.
  const std::string one = runTraced(fake, {primary}, path, 3, nothing);
  const std::string three =
      runTraced(fake, {{-1280, -200, 0, 824}, primary, {cx, 0, cx + 1920, 1080}}, path, 3, nothing);
  // The first trace must be complete, or two traces broken off at the same place would pass as
  // equal.
  ASSERT_NE(one.find("\nend\n"), std::string::npos) << one;
  EXPECT_EQ(withoutPointerMoves(three), withoutPointerMoves(one));

  // A click on the left cover, once it shows, from another thread as the
  // system would queue it; the run would otherwise end at its frame limit.
  std::atomic<bool> clicked{false};
  // Looks for the cover from outside, as another program would, at least 5 ms apart and up to 2000
  // times: about ten seconds at the least before it gives up.
  const auto clickTheLeftCover = [&] {
    for (int tries = 0; tries < 2000 && !clicked; ++tries) {
      ::HWND found = nullptr;
      // Giving the window just found as the starting point makes FindWindowExA continue behind it,
      // so the loop sees both covers.
      for (::HWND w = ::FindWindowExA(nullptr, nullptr, "GribolinCover", "gribolin"); w != nullptr;
           w = ::FindWindowExA(nullptr, w, "GribolinCover", "gribolin")) {
        RECT r{};
        ::GetWindowRect(w, &r);
        // The left edge tells the left cover from the right one. Visibility matters because covers
        // exist, hidden, before the saver window shows.
        if (r.left == -1280 && ::IsWindowVisible(w)) found = w;
      }
      if (found != nullptr) {
        // If the cover disappears in between, the post fails, `clicked` stays false and the search
        // goes on.
        clicked = ::PostMessageA(found, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20)) != 0;
      } else {
        ::Sleep(5);
      }
    }
  };
  // With a million frames the limit lies far away, so it is the click that ends this run.
  const std::string ended =
      runTraced(fake, {{-1280, -200, 0, 824}, primary, {cx, 0, cx + 1920, 1080}}, path, 1000000, clickTheLeftCover);
  ::DeleteFileA(path.c_str());
  // The helper was joined inside runTraced, so this is its final word. Without a click the checks
  // below would say nothing about the covers.
  ASSERT_TRUE(clicked);
  const ::HDC screen = ::GetDC(nullptr);
  const float tppX = 1440.0f / static_cast<float>(::GetDeviceCaps(screen, LOGPIXELSX));
  const float tppY = 1440.0f / static_cast<float>(::GetDeviceCaps(screen, LOGPIXELSY));
  ::ReleaseDC(nullptr, screen);
  char expected[64];
  // Nine significant digits are enough to write any float without loss. At 15 twips per pixel the
  // place is -1270 * 15 = -19050 and -180 * 15 = -2700.
  std::snprintf(expected, sizeof expected, "\nevent Form1 MouseDown %.9g %.9g\n", -1270 * tppX, -180 * tppY);
  EXPECT_NE(ended.find(expected), std::string::npos) << "the click reached Form1's handler at Form1's place";
  // The last three lines of the trace: the cursor shown again, the screen-saver setting on again,
  // and the end.
  EXPECT_EQ(ended.substr(ended.size() - std::string("cursor 1\nsaver 1\nend\n").size()), "cursor 1\nsaver 1\nend\n")
      << "and ended the saver as input on Form1 does";
}

// ---- Form2 and its controls ----

class Dialog : public Backend {
 protected:
  // Show without a Load before it: the platform loads the form itself when it is not there yet.
  // The events of that are cleared, so the tests see their own alone.
  void SetUp() override {
    platform.Show(form2Design());
    ASSERT_NE(window(Obj::Form2), nullptr);
    recorder.seen.clear();
  }
  // The name of the window class, which tells a real Windows control from something merely drawn.
  std::string className(Obj obj) {
    char name[64] = {};
    ::GetClassNameA(window(obj), name, sizeof name);
    return name;
  }
  // The text still contains the "&" that marks an access key.
  std::string text(Obj obj) {
    char buffer[64] = {};
    ::GetWindowTextA(window(obj), buffer, sizeof buffer);
    return buffer;
  }
  LONG style(Obj obj) { return ::GetWindowLongA(window(obj), GWL_STYLE); }
  // A key as the user presses it: to the focused control, through the message loop.
  void press(UINT message, WPARAM key, LPARAM lp = 1) {
    ::PostMessageA(::GetFocus(), message, key, lp);
    // GetFocus is asked at each press, so a key after a Tab goes to the control that the Tab has
    // reached. The yield takes the message through the loop, where the dialog's keys are dealt
    // with, and not straight to the control.
    yield();
  }
};

TEST_F(Dialog, IsABorderlessToolWindowOfRealControls) {
  const LONG formStyle = style(Obj::Form2);
  EXPECT_TRUE(formStyle & WS_POPUP);
  EXPECT_FALSE(formStyle & (WS_CAPTION | WS_BORDER | WS_THICKFRAME | WS_SYSMENU)) << "no border, no system menu";
  EXPECT_TRUE(::GetWindowLongA(window(Obj::Form2), GWL_EXSTYLE) & WS_EX_TOOLWINDOW) << "no taskbar button";
  RECT r;
  ::GetWindowRect(window(Obj::Form2), &r);
  const float tpp = platform.ScreenMetrics().twipsPerPixelX;
  // At 15 twips per pixel the form is 1560 / 15 = 104 pixels wide and 2100 / 15 = 140 high.
  EXPECT_EQ(r.right - r.left, static_cast<LONG>(std::nearbyint(1560 / tpp)));
  EXPECT_EQ(r.bottom - r.top, static_cast<LONG>(std::nearbyint(2100 / tpp)));

  struct Expected {
    Obj obj;
    const char* cls;
    // Meaningful only together with the mask beside it, because some of these kinds are numbers
    // and not single bits.
    LONG kind;      // the style bits that make the kind of control
    LONG kindMask;  // which bits of the style say the kind
    bool tabStop;
    const char* caption;
  };
  // A button's kind is a number in the lowest four bits, so it is compared under 0xF. SBS_HORZ is
  // zero, so a horizontal bar is recognised by the missing SBS_VERT bit.
  const Expected controls[] = {
      {Obj::Frame1, "Button", BS_GROUPBOX, 0xF, false, "&Max linee"},
      {Obj::barra, "ScrollBar", SBS_HORZ, SBS_VERT, true, ""},
      {Obj::Label1, "Static", SS_CENTER | WS_BORDER, SS_TYPEMASK | WS_BORDER, false, "Label1"},
      {Obj::command1, "Button", BS_DEFPUSHBUTTON, 0xF, true, "&Ok"},
  };
  for (const Expected& c : controls) {
    SCOPED_TRACE(objName(c.obj));
    ASSERT_NE(window(c.obj), nullptr);
    EXPECT_EQ(::GetParent(window(c.obj)), window(Obj::Form2));
    // Class names are compared as Windows does, without regard to case.
    EXPECT_EQ(::lstrcmpiA(className(c.obj).c_str(), c.cls), 0) << className(c.obj);
    EXPECT_EQ(style(c.obj) & c.kindMask, c.kind);
    EXPECT_EQ((style(c.obj) & WS_TABSTOP) != 0, c.tabStop);
    // A scroll bar shows no text, so its empty caption in the table is not compared.
    if (c.obj != Obj::barra) {
      EXPECT_EQ(text(c.obj), c.caption);
    }
  }
  EXPECT_EQ(::GetFocus(), window(Obj::command1)) << "the button has the focus at open";
}

TEST_F(Dialog, ItsControlsAreThoseOfCommonControls6) {
  // The controls' classes come from the common controls the manifest asks
  // for: version 6, a side-by-side assembly, not the system folder's
  // comctl32.dll of version 5.  (DllGetVersion cannot tell: Wine's version 6
  // calls itself 5.)
  ASSERT_NE(window(Obj::command1), nullptr);
  // GetModuleHandleA finds a library that is already loaded and does not load one, so a null
  // answer means the controls did without it.
  const HMODULE comctl = ::GetModuleHandleA("comctl32.dll");
  ASSERT_NE(comctl, nullptr) << "the dialog's controls brought the common controls in";
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(comctl, path, sizeof path);
  std::string lower = path;
  // Paths on Windows may come in any case. The cast is needed because tolower is undefined for
  // negative values, which char can have.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The search stops after "6.0.", so any build of that version will do.
  EXPECT_NE(lower.find("\\winsxs\\x86_microsoft.windows.common-controls_6595b64144ccf1df_6.0."), std::string::npos)
      << path;
}

TEST_F(Dialog, ItsTabOrderIsTheDesignsTabIndex) {
  // Windows' tab order is the order of the siblings: the button (tab index
  // 0), the frame, the bar, the label.
  std::vector<::HWND> siblings;
  // Starts at the topmost child and goes down, which is the order Windows uses for Tab.
  for (::HWND w = ::GetWindow(window(Obj::Form2), GW_CHILD); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
    siblings.push_back(w);
  }
  const std::vector<::HWND> expected = {window(Obj::command1), window(Obj::Frame1), window(Obj::barra),
                                        window(Obj::Label1)};
  EXPECT_EQ(siblings, expected);
  // Of those only the button and the bar take the focus, in that order.
  EXPECT_EQ(::GetNextDlgTabItem(window(Obj::Form2), window(Obj::command1), FALSE), window(Obj::barra));
  // From the last stop the order wraps around to the first.
  EXPECT_EQ(::GetNextDlgTabItem(window(Obj::Form2), window(Obj::barra), FALSE), window(Obj::command1));
  // TRUE asks for the stop before. With two stops that is the bar again, this time reached by
  // wrapping backwards.
  EXPECT_EQ(::GetNextDlgTabItem(window(Obj::Form2), window(Obj::command1), TRUE), window(Obj::barra));
}

// Separates the two sources of a new value: the program's own settings move the bar silently,
// while the user's scrolling raises Change, and that only when the value is really different.
TEST_F(Dialog, TheBarMovesByOneAndRaisesChangeOnlyForTheUser) {
  // As the Load handler does: value, then range.  None raises Change.
  platform.SetValue(Obj::barra, 0);
  platform.SetMax(Obj::barra, 10000);
  // Raising the minimum to 50 leaves the value 0 outside the range, so it has to move up to 50.
  platform.SetMin(Obj::barra, 50);
  yield();
  EXPECT_EQ(platform.Value(Obj::barra), 50) << "the value moves into the new range";
  // The control keeps a position of its own, which must follow the value even when the program
  // changed it.
  EXPECT_EQ(::GetScrollPos(window(Obj::barra), SB_CTL), 50);
  EXPECT_TRUE(recorder.seen.empty());

  struct Case {
    WPARAM request;
    int expected;
    bool change;
  };
  // Each case starts where the one before ended: 50, 51, 52, 51, 50, and then 50 again at the end
  // stop. A page step moves by one just as a line step does.
  const Case cases[] = {
      {SB_LINERIGHT, 51, true},
      {SB_PAGERIGHT, 52, true},
      {SB_LINELEFT, 51, true},
      {SB_PAGELEFT, 50, true},
      // At the left end the value stays, and nothing changed.
      {SB_LINELEFT, 50, false},
      // Dragging is not a change until the thumb is let go.
      {MAKEWPARAM(SB_THUMBTRACK, 700), 50, false},
      {MAKEWPARAM(SB_THUMBPOSITION, 700), 700, true},
      {SB_RIGHT, 10000, true},
      {SB_LINERIGHT, 10000, false},
      {SB_LEFT, 50, true},
      {SB_ENDSCROLL, 50, false},
  };
  for (const Case& c : cases) {
    // The low word is the kind of request; the high word carries the thumb's position for the two
    // thumb requests.
    SCOPED_TRACE("request " + std::to_string(LOWORD(c.request)) + " to " + std::to_string(c.expected));
    recorder.seen.clear();
    ::PostMessageA(window(Obj::Form2), WM_HSCROLL, c.request, reinterpret_cast<LPARAM>(window(Obj::barra)));
    yield();
    EXPECT_EQ(platform.Value(Obj::barra), c.expected);
    EXPECT_EQ(::GetScrollPos(window(Obj::barra), SB_CTL), c.expected) << "the thumb stands at the value";
    // One event or none, so a request that sets the same value again must stay silent.
    EXPECT_EQ(recorder.seen, c.change ? std::vector<std::string>{"barra Change"} : std::vector<std::string>{});
  }
}

TEST_F(Dialog, TheKeyboardWorksAsInAWindowsDialog) {
  // Brings the value to 50, from which the arrow key goes to 51.
  platform.SetMin(Obj::barra, 50);
  // Tab moves between the button and the bar, the only two that take the focus.
  press(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(::GetFocus(), window(Obj::barra));
  press(WM_KEYDOWN, VK_RIGHT);
  EXPECT_EQ(platform.Value(Obj::barra), 51) << "an arrow key on the bar moves it by one";
  // A single event for the whole sequence so far, so moving the focus with Tab raised nothing.
  EXPECT_EQ(recorder.seen, std::vector<std::string>{"barra Change"});
  press(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(::GetFocus(), window(Obj::command1));
  // Alt+M: the frame's access key gives the focus to the bar after it.
  press(WM_SYSCHAR, 'm', 0x20000001);
  // A frame cannot take the focus, so its access key passes it to the next control in tab order
  // that can.
  EXPECT_EQ(::GetFocus(), window(Obj::barra));
  // Enter presses the default button, wherever the focus is.
  recorder.seen.clear();
  // The focus is on the bar at this point, so the click cannot come from a button that merely had
  // the focus.
  press(WM_KEYDOWN, VK_RETURN);
  EXPECT_EQ(recorder.seen, std::vector<std::string>{"command1 Click"});
  // Alt+O presses the button too.
  recorder.seen.clear();
  press(WM_SYSCHAR, 'o', 0x20000001);
  // Here too the focus was still on the bar; the "&O" in the button's caption is what makes it
  // answer.
  EXPECT_EQ(recorder.seen, std::vector<std::string>{"command1 Click"});
}

TEST_F(Dialog, UnloadingTheLastWindowEndsTheEventLoop) {
  // The window is unloaded from within the handler of its own button, while the message that
  // caused the click is still being handled.
  recorder.then = [&](const Event& e) {
    if (e.obj == Obj::command1) platform.Unload(Obj::Form2);
  };
  ::PostMessageA(window(Obj::command1), BM_CLICK, 0, 0);
  // Returns once the click has unloaded the dialog; the test's time limit
  // catches a loop that would not.
  platform.RunEventLoop();
  EXPECT_EQ(recorder.seen, std::vector<std::string>{"command1 Click"});
  // The object no longer has a window, so it is gone and not just hidden.
  EXPECT_EQ(platform.windowOf(Obj::Form2), nullptr);
}

}  // namespace
}  // namespace gribolin
