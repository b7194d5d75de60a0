#include "startup/program.h"

#include "startup/dispatch.h"

namespace gribolin {

Program::Program(Platform& platform, const RunOptions& options)
    : shutdown(platform, options),
      inputWatch(shutdown),
      saverWindow(platform, options, shared, shutdown),
      settingsDialog(platform, shared),
      platform_(platform) {
  platform_.SetEventSink(this);
}

Program::~Program() { platform_.SetEventSink(nullptr); }

void Program::start(const std::string& argumentText) {
  switch (chooseMode(argumentText)) {
    case Mode::Run:
      shutdown.recordSaverSetting();
      platform_.SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 0, nullptr, 0);
      platform_.Load(form1Design());
      return;
    case Mode::Configure:
      // Shown, not modal: the start-up routine is done once the dialog is up.
      platform_.Show(form2Design());
      return;
    case Mode::Nothing:
      return;
  }
}

bool Program::handles(Obj obj, EventName name) const {
  if (obj == Obj::Form1 && name == EventName::Load) return true;
  if (obj == Obj::Timer1 && name == EventName::Timer) return true;
  return InputWatch::handles(obj, name) || SettingsDialog::handles(obj, name);
}

void Program::handle(const Event& event) {
  if (event.obj == Obj::Form1 && event.name == EventName::Load) saverWindow.Load();
  if (event.obj == Obj::Timer1 && event.name == EventName::Timer) {
    saverWindow.Timer();
    return;
  }
  if (InputWatch::handles(event.obj, event.name)) inputWatch.handle(event);
  if (SettingsDialog::handles(event.obj, event.name)) settingsDialog.handle(event);
}

int runProgram(Platform& platform, const RunOptions& options, const std::string& argumentText) {
  Program program(platform, options);
  program.start(argumentText);
  platform.RunEventLoop();
  return 0;
}

}  // namespace gribolin
