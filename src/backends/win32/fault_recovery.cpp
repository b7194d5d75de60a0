#include "backends/win32/fault_recovery.h"

#include <cstdlib>
#include <exception>

#include "backends/win32/saver_setting.h"
#include "backends/win32/win32_messages.h"
#include "backends/win32/win32_platform.h"

#include "backends/win32/windows_api.h"

namespace gribolin {

namespace {

LONG WINAPI onUnhandledFault(EXCEPTION_POINTERS* fault) {
  FaultRecovery& recovery = FaultRecovery::instance();
  recovery.restore();
  if (recovery.previousFilter() != nullptr) return recovery.previousFilter()(fault);
  // The system's own error report follows.
  return EXCEPTION_CONTINUE_SEARCH;
}

[[noreturn]] void onTerminate() {
  FaultRecovery::instance().restore();
  std::abort();
}

}  // namespace

FaultRecovery& FaultRecovery::instance() {
  // Constant-initialised: nothing runs to make it, so a fault handler can
  // reach it at any moment.
  static FaultRecovery recovery;
  return recovery;
}

void FaultRecovery::saverSwitchedOff(bool found) {
  saverFound_ = found;
  saverSwitchedOff_ = true;
  if (handlersInstalled_) return;
  handlersInstalled_ = true;
  previousFilter_ = ::SetUnhandledExceptionFilter(onUnhandledFault);
  std::set_terminate(onTerminate);
}

void FaultRecovery::restore() {
  // ShowCursor counts: show until the count says the cursor is visible,
  // with a bound in case the system keeps refusing.
  for (int i = 0; i < 64 && ::ShowCursor(TRUE) < 0; ++i) {
  }
  if (saverSwitchedOff_) {
    switchScreenSaver(saverFound_);
    // Put back: a later run has nothing to recover.
    removeSaverSettingRecord();
  }
}

void restoreSystemAfterFault() { FaultRecovery::instance().restore(); }

void SystemFailure::operator()(const std::string& what, unsigned long error) const {
  // As after any fault: the system is put back before the report.
  FaultRecovery::instance().restore();
  tellUser("gribolin: " + what + ": " + systemMessage(error));
  if (!endProcess) throw ProgramEnded{1};
  ::ExitProcess(1);
}

}  // namespace gribolin
