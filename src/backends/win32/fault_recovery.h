// What the program puts back when it dies of a fault, and how it ends on a
// failure of the system it cannot go on after.
#pragma once

#include <string>

#include "platform/platform.h"

#include "backends/win32/windows_api.h"

namespace gribolin {

// The one object of the backend that a fault handler reaches: what run
// mode changed in the system, so that a fault can put it back before the
// system's error report.  Everything else lives in the platform object.
class FaultRecovery {
 public:
  static FaultRecovery& instance();

  // Run mode is switching screen saving off, having found it `found`: from
  // here on a fault puts that back and shows the cursor.  The first call
  // installs the handlers; later ones only change what is put back.
  void saverSwitchedOff(bool found);
  // The setting has been put back by the program itself.
  void saverPutBack() { saverSwitchedOff_ = false; }

  // Shows the cursor and, while screen saving is off by our doing, puts the
  // setting found back.
  void restore();

  // The fault filter that was there before ours (the C run time's), which
  // still gets its turn.
  LPTOP_LEVEL_EXCEPTION_FILTER previousFilter() const { return previousFilter_; }

 private:
  FaultRecovery() = default;

  LPTOP_LEVEL_EXCEPTION_FILTER previousFilter_ = nullptr;
  bool handlersInstalled_ = false;
  bool saverSwitchedOff_ = false;
  bool saverFound_ = true;
};

// Ends the program on a failure of the system: the system put back as
// after a fault, the user told what failed and why (the system's text for
// `error`), then the process ended with status 1, or, for tests
// (`endProcess` false), ProgramEnded thrown.
struct SystemFailure {
  bool endProcess = true;
  [[noreturn]] void operator()(const std::string& what, unsigned long error) const;
};

}  // namespace gribolin
