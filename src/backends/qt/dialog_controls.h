// The settings dialog's controls as Qt widgets that behave like the Windows
// ones: the scroll bar's keys and clicks, Enter on the focused button, the
// label's plain text, the tab order of the design record.
#pragma once

#include <QStyle>
#include <memory>
#include <string>

#include "platform/platform.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QWidget;

namespace gribolin {

class EventRelay;

class DialogControls {
 public:
  // Makes the controls of `design` on `form`; `form` is to live until forget().
  void build(QWidget& form, const FormDesign& design, EventRelay& relay);
  // The form that holds them is going.
  void forget();
  QWidget* form() const { return form_; }
  // The control that has the focus when the dialog shows: the first in tab order.
  QWidget* firstInTabOrder() const { return first_; }
  QWidget* widgetOf(Obj control) const;

  void setValue(int value);
  void setMin(int value);
  void setMax(int value);
  int value() const;
  void setCaption(Obj control, const std::string& text);

 private:
  QWidget* form_ = nullptr;
  QWidget* first_ = nullptr;
  QGroupBox* frame1_ = nullptr;
  QScrollBar* barra_ = nullptr;
  QLabel* label1_ = nullptr;
  QPushButton* command1_ = nullptr;
  // Made with the first dialog; a widget whose style is gone falls back to
  // the application's, so the order of destruction does not matter.
  std::unique_ptr<QStyle> barStyle_;
};

}  // namespace gribolin
