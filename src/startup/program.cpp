#include "startup/program.h"

#include <cstdio>
#include <cstdlib>

#include "startup/dispatch.h"

namespace gribolin {

Program::Program(Platform& platform, const RunOptions& options)
    : shutdown(platform, options, &shared),
      inputWatch(shutdown),
      saverWindow(platform, options, shared, shutdown),
      settingsDialog(platform, shared),
      platform_(platform) {
  platform_.SetEventSink(this);
}

Program::~Program() { platform_.SetEventSink(nullptr); }

void Program::start(const std::string& argumentText) { start(plainLaunch(argumentText)); }

void Program::start(const Launch& launch) {
  if (!launch.error.empty()) refuse(launch.error);
  switch (launch.mode) {
    case Mode::Run:
      shutdown.recordSaverSetting();
      platform_.SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 0, nullptr, 0);
      platform_.Load(form1Design());
      return;
    case Mode::Hosted: {
      // The host keeps the system's screen saver and input: nothing is
      // recorded or switched off, and the window is the host's.
      shared.hosted = true;
      const IoResult host = platform_.UseHostWindow(launch.hostWindow);
      if (!host.ok) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%llx", static_cast<unsigned long long>(launch.hostWindow));
        refuse("gribolin: cannot draw in window " + std::string(id) + " (from " + launch.source + "): " + host.reason +
               ".");
      }
      platform_.Load(form1Design());
      return;
    }
    case Mode::Configure:
      // Shown, not modal: the start-up routine is done once the dialog is up.
      platform_.Show(form2Design());
      return;
    case Mode::Nothing: return;
  }
}

void Program::refuse(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  platform_.EndProgram(2);
  // Every platform ends the process or throws; this line is never reached.
  std::abort();
}

bool Program::handles(Obj obj, EventName name) const {
  if (obj == Obj::Form1 && name == EventName::Load) return true;
  if (obj == Obj::Timer1 && name == EventName::Timer) return true;
  // Asked to end while the saver runs (a host's SIGTERM): it ends as on
  // input, putting back whatever it changed.
  if (obj == Obj::Form1 && name == EventName::QueryUnload) return true;
  // A host decides itself when input ends its saver, so hosted the input
  // handlers are not wired at all.
  if (!shared.hosted && InputWatch::handles(obj, name)) return true;
  return SettingsDialog::handles(obj, name);
}

void Program::handle(const Event& event) {
  if (event.obj == Obj::Form1 && event.name == EventName::Load) saverWindow.Load();
  if (event.obj == Obj::Timer1 && event.name == EventName::Timer) {
    saverWindow.Timer();
    return;
  }
  if (event.obj == Obj::Form1 && event.name == EventName::QueryUnload) shutdown.EndSaver();
  if (!shared.hosted && InputWatch::handles(event.obj, event.name)) inputWatch.handle(event);
  if (SettingsDialog::handles(event.obj, event.name)) settingsDialog.handle(event);
}

int runProgram(Platform& platform, const RunOptions& options, const std::string& argumentText) {
  return runProgram(platform, options, plainLaunch(argumentText));
}

int runProgram(Platform& platform, const RunOptions& options, const Launch& launch) {
  Program program(platform, options);
  program.start(launch);
  platform.RunEventLoop();
  return 0;
}

}  // namespace gribolin
