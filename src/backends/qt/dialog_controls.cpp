#include "backends/qt/dialog_controls.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <map>
#include <vector>

#include "backends/qt/forms.h"

namespace gribolin {

namespace {

// Enter and Return press the focused button, as they do in a Windows dialog.
class OkButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      animateClick();
      return;
    }
    QPushButton::keyPressEvent(e);
  }
};

// The application's style with three changes for the settings bar: a click
// beside the thumb pages and a middle click does nothing, as on Windows,
// whatever the desktop's theme prefers; and the thumb may be short, so that
// in a bar only 45 pixels wide it still has room to travel.
class DialogBarStyle final : public QProxyStyle {
 public:
  DialogBarStyle() : QProxyStyle(QApplication::style()->name()) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_ScrollBar_LeftClickAbsolutePosition || hint == SH_ScrollBar_MiddleClickAbsolutePosition) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_ScrollBarSliderMin) return 6;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// The keys of a Windows scroll bar: Left and Up step down, Right and Down
// step up, Page Up and Page Down page, Home and End go to the ends.  Qt's
// own scroll bar turns Left and Right round, so they are mapped here.
class DialogScrollBar final : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    SliderAction action = SliderNoAction;
    switch (e->key()) {
      case Qt::Key_Left:
      case Qt::Key_Up: action = SliderSingleStepSub; break;
      case Qt::Key_Right:
      case Qt::Key_Down: action = SliderSingleStepAdd; break;
      case Qt::Key_PageUp: action = SliderPageStepSub; break;
      case Qt::Key_PageDown: action = SliderPageStepAdd; break;
      case Qt::Key_Home: action = SliderToMinimum; break;
      case Qt::Key_End: action = SliderToMaximum; break;
      default: QScrollBar::keyPressEvent(e); return;
    }
    // With a modifier held the key is someone else's (Alt+letter, Ctrl+Tab).
    if (e->modifiers() != Qt::NoModifier && e->modifiers() != Qt::KeypadModifier) {
      e->ignore();
      return;
    }
    triggerAction(action);
  }
};

}  // namespace

void DialogControls::build(QWidget& form, const FormDesign& d, EventRelay& relay) {
  form_ = &form;
  const float tpp = twipsPerPixel();
  if (barStyle_ == nullptr) barStyle_ = std::make_unique<DialogBarStyle>();
  std::map<Obj, QWidget*> made{{d.id, &form}};
  // The controls that take the focus, by their tab index.
  std::vector<std::pair<int, QWidget*>> tabStops;
  auto place = [&](QWidget* widget, const ControlDesign& c) {
    widget->setGeometry(toPixels(c.left, tpp), toPixels(c.top, tpp), toPixels(c.width, tpp), toPixels(c.height, tpp));
    made[c.id] = widget;
    if (widget->focusPolicy() != Qt::NoFocus && c.tabIndex >= 0) tabStops.emplace_back(c.tabIndex, widget);
  };
  for (const ControlDesign& c : d.controls) {
    QWidget* parent = made.count(c.container) != 0 ? made[c.container] : &form;
    const QString caption = QString::fromStdString(c.caption);
    switch (c.kind) {
      case ControlKind::Frame:
        frame1_ = new QGroupBox(caption, parent);
        place(frame1_, c);
        break;
      case ControlKind::ScrollBar:
        barra_ = new DialogScrollBar(Qt::Horizontal, parent);
        barra_->setStyle(barStyle_.get());
        barra_->setRange(c.min, c.max);
        barra_->setValue(c.value);
        barra_->setSingleStep(c.smallChange);
        barra_->setPageStep(c.largeChange);
        // The value changes on a click and when a dragged thumb is let go,
        // not while it is dragged.
        barra_->setTracking(false);
        barra_->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(barra_, &QScrollBar::valueChanged, [&relay] { relay.deliver(Obj::barra, EventName::Change); });
        place(barra_, c);
        break;
      case ControlKind::Label:
        label1_ = new QLabel(caption, parent);
        // A caption is shown as it is, never read as markup.
        label1_->setTextFormat(Qt::PlainText);
        if (c.border) label1_->setFrameStyle(QFrame::Box | QFrame::Plain);
        if (c.centred) label1_->setAlignment(Qt::AlignCenter);
        place(label1_, c);
        break;
      case ControlKind::Button:
        command1_ = new OkButton(caption, parent);
        command1_->setDefault(true);
        // A second press already on its way (Enter twice) finds the dialog
        // unloaded and must not write again.
        QObject::connect(command1_, &QPushButton::clicked, [this, &relay] {
          if (command1_ != nullptr) relay.deliver(Obj::command1, EventName::Click);
        });
        place(command1_, c);
        break;
      default: break;
    }
  }
  // Tab goes through the focus-taking controls in the order of their tab
  // index, and from the last back round to the first.
  std::stable_sort(tabStops.begin(), tabStops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t n = 1; n < tabStops.size(); ++n) QWidget::setTabOrder(tabStops[n - 1].second, tabStops[n].second);
  first_ = tabStops.empty() ? nullptr : tabStops.front().second;
}

void DialogControls::forget() {
  form_ = first_ = nullptr;
  frame1_ = nullptr;
  barra_ = nullptr;
  label1_ = nullptr;
  command1_ = nullptr;
}

QWidget* DialogControls::widgetOf(Obj control) const {
  switch (control) {
    case Obj::Frame1: return frame1_;
    case Obj::barra: return barra_;
    case Obj::Label1: return label1_;
    case Obj::command1: return command1_;
    default: return nullptr;
  }
}

// Only the user's changes raise Change, as with the Windows control.
void DialogControls::setValue(int value) {
  if (barra_ == nullptr) return;
  const QSignalBlocker quiet(barra_);
  barra_->setValue(value);
}

void DialogControls::setMin(int value) {
  if (barra_ == nullptr) return;
  const QSignalBlocker quiet(barra_);
  barra_->setMinimum(value);
}

void DialogControls::setMax(int value) {
  if (barra_ == nullptr) return;
  const QSignalBlocker quiet(barra_);
  barra_->setMaximum(value);
}

int DialogControls::value() const { return barra_ != nullptr ? barra_->value() : 0; }

void DialogControls::setCaption(Obj control, const std::string& text) {
  const QString caption = QString::fromStdString(text);
  if (control == Obj::Label1 && label1_ != nullptr) label1_->setText(caption);
  if (control == Obj::Frame1 && frame1_ != nullptr) frame1_->setTitle(caption);
  if (control == Obj::command1 && command1_ != nullptr) command1_->setText(caption);
}

}  // namespace gribolin
