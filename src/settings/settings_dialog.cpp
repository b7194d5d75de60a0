/*
 * Lets the user pick one number with a scroll bar and saves it. The platform's events come in
 * through handle: Load fills the controls from the shared maxLinee, Change copies the bar's value
 * to the label, and Click alone stores the value back, writes the file and closes the form. Until
 * Click, moving the bar changes nothing but the label.
 */
#include "settings/settings_dialog.h"

namespace gribolin {

// The design is built once, on the first call, and every later call returns the same object.
const FormDesign& form2Design() {
  static const FormDesign design = [] {
    FormDesign d;
    d.id = Obj::Form2;
    d.caption = "Form2";
    d.left = 3990;
    d.top = 3855;
    d.width = 1560;
    d.height = 2100;
    d.borderless = true;
    d.showInTaskbar = false;
    d.controlBox = false;
    ControlDesign frame = control(Obj::Frame1, ControlKind::Frame, Obj::Form2, 240, 120, 1035, 1215, "&Max linee", 1);
    ControlDesign bar = control(Obj::barra, ControlKind::ScrollBar, Obj::Frame1, 180, 720, 675, 225, "", 2);
    // This range holds only until Load narrows it to 50 to 10000.
    bar.min = 0;
    bar.max = 32767;
    bar.value = 0;
    bar.smallChange = 1;
    bar.largeChange = 1;
    ControlDesign label = control(Obj::Label1, ControlKind::Label, Obj::Frame1, 210, 390, 615, 285, "Label1", 3);
    label.border = true;
    label.centred = true;
    ControlDesign button = control(Obj::command1, ControlKind::Button, Obj::Form2, 360, 1530, 795, 435, "&Ok", 0);
    d.controls = {frame, bar, label, button};
    return d;
  }();
  return design;
}

// to_string writes the minus itself, so only values from 0 up get the leading blank: 250 becomes "
// 250 " and -5 becomes "-5 ".
std::string settingsLine(std::int16_t value) { return (value < 0 ? "" : " ") + std::to_string(value) + " "; }

// The pairs here must match those in handle: one added only here would be claimed and then do
// nothing.
bool SettingsDialog::handles(Obj obj, EventName name) {
  return (obj == Obj::Form2 && name == EventName::Load) || (obj == Obj::barra && name == EventName::Change) ||
         (obj == Obj::command1 && name == EventName::Click);
}

void SettingsDialog::handle(const Event& event) {
  if (event.obj == Obj::Form2 && event.name == EventName::Load) Load();
  if (event.obj == Obj::barra && event.name == EventName::Change) Change();
  if (event.obj == Obj::command1 && event.name == EventName::Click) Click();
}

void SettingsDialog::Load() {
  const ScreenSize screen = platform_.ScreenMetrics();
  // Half of the space left over goes on each side: a screen 15360 wide and a form 1560 wide give
  // left 6900.
  const float left = (screen.width - platform_.Width(Obj::Form2)) / 2.0f;
  const float top = (screen.height - platform_.Height(Obj::Form2)) / 2.0f;
  platform_.Move(Obj::Form2, left, top);
  platform_.SetValue(Obj::barra, shared_.maxLinee);
  platform_.SetMax(Obj::barra, 10000);
  platform_.SetMin(Obj::barra, 50);
  platform_.SetCaption(Obj::Label1, std::to_string(shared_.maxLinee));
}

void SettingsDialog::Change() { platform_.SetCaption(Obj::Label1, std::to_string(platform_.Value(Obj::barra))); }

void SettingsDialog::Click() {
  // The range set in Load ends at 10000, which fits the 16 bits of maxLinee.
  shared_.maxLinee = static_cast<std::int16_t>(platform_.Value(Obj::barra));
  const std::string path = platform_.SettingsFilePath();
  IoResult result = platform_.OpenForOutput(path);
  if (result.ok) result = platform_.WriteLine(settingsLine(shared_.maxLinee));
  // Closing is what puts the new file in place, so it must run even after a
  // failed write: it then drops the unfinished copy and keeps the old file.
  const IoResult closed = platform_.CloseAll();
  // The first failure is the one reported: a close error counts only when opening and writing both
  // succeeded.
  if (result.ok && !closed.ok) result = closed;
  if (!result.ok) {
    platform_.ShowError("The settings could not be saved to " + path + ": " + result.reason + ". Nothing was changed.");
    // EndProgram does not come back, so the form is unloaded only after a successful save.
    platform_.EndProgram(1);
  }
  platform_.Unload(Obj::Form2);
}

}  // namespace gribolin
