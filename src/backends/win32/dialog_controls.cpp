#include "backends/win32/dialog_controls.h"

#include <algorithm>
#include <climits>
#include <map>
#include <utility>
#include <vector>

namespace gribolin {

namespace {

// The controls' identifiers; the button is IDOK, so that Enter presses it.
constexpr int kFrameId = 101;
constexpr int kBarId = 102;
constexpr int kLabelId = 103;

bool isDialogControl(ControlKind kind) {
  return kind == ControlKind::Frame || kind == ControlKind::ScrollBar || kind == ControlKind::Label ||
         kind == ControlKind::Button;
}

}  // namespace

bool DialogControls::makesADialog(const FormDesign& design) {
  return std::any_of(design.controls.begin(), design.controls.end(),
                     [](const ControlDesign& c) { return isDialogControl(c.kind); });
}

void DialogControls::make(::HWND form, const FormDesign& design, HFONT font) {
  // Windows' tab order is the order of the siblings, which is the order they
  // are made in; controls that have no place in it come last.
  std::vector<const ControlDesign*> inTabOrder;
  for (const ControlDesign& c : design.controls) {
    if (isDialogControl(c.kind)) inTabOrder.push_back(&c);
  }
  std::stable_sort(inTabOrder.begin(), inTabOrder.end(), [](const ControlDesign* a, const ControlDesign* b) {
    return (a->tabIndex < 0 ? INT_MAX : a->tabIndex) < (b->tabIndex < 0 ? INT_MAX : b->tabIndex);
  });
  // Windows dialogs keep their controls side by side, a group box included:
  // a control inside a frame is placed at the frame's offset.
  std::map<Obj, std::pair<float, float>> origin{{design.id, {0.0f, 0.0f}}};
  for (const ControlDesign& c : design.controls) {
    if (c.kind == ControlKind::Frame) origin[c.id] = {c.left, c.top};
  }
  for (const ControlDesign* c : inTabOrder) {
    const auto o = origin.count(c->container) != 0 ? origin[c->container] : std::make_pair(0.0f, 0.0f);
    const int x = scale_.pixelsX(o.first + c->left), y = scale_.pixelsY(o.second + c->top);
    const int w = scale_.pixelsX(c->width), h = scale_.pixelsY(c->height);
    const auto make = [&](const char* cls, DWORD style, int id) {
      const ::HWND hwnd = ::CreateWindowExA(0, cls, c->caption.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h, form,
                                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
      if (hwnd == nullptr) fail_("a control of the settings dialog could not be created", ::GetLastError());
      ::SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      if (firstTabStop_ == nullptr && (style & WS_TABSTOP) != 0) firstTabStop_ = hwnd;
      return hwnd;
    };
    switch (c->kind) {
      case ControlKind::Frame:
        // Its access key moves the focus to the next control, the scroll bar.
        frame1_ = make("BUTTON", BS_GROUPBOX | WS_GROUP, kFrameId);
        break;
      case ControlKind::ScrollBar:
        barra_ = make("SCROLLBAR", SBS_HORZ | WS_TABSTOP, kBarId);
        min_ = c->min;
        max_ = c->max;
        value_ = std::clamp(c->value, std::min(c->min, c->max), std::max(c->min, c->max));
        smallChange_ = c->smallChange;
        largeChange_ = c->largeChange;
        applyBar();
        break;
      case ControlKind::Label:
        label1_ = make("STATIC", (c->centred ? SS_CENTER : SS_LEFT) | (c->border ? WS_BORDER : 0), kLabelId);
        break;
      case ControlKind::Button: command1_ = make("BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK); break;
      default: break;
    }
  }
  lastFocus_ = nullptr;
  pump_.setDialog(form);
}

void DialogControls::forget() {
  frame1_ = barra_ = label1_ = command1_ = firstTabStop_ = lastFocus_ = nullptr;
  pump_.setDialog(nullptr);
}

::HWND DialogControls::windowOf(Obj obj) const {
  switch (obj) {
    case Obj::Frame1: return frame1_;
    case Obj::barra: return barra_;
    case Obj::Label1: return label1_;
    case Obj::command1: return command1_;
    default: return nullptr;
  }
}

bool DialogControls::message(::HWND form, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    // IsDialogMessage asks the window for its default button and, for an
    // access key on the frame, to move the focus to the next control: a
    // dialog's own window procedure would answer these.
    case DM_GETDEFID:
      if (command1_ == nullptr) return false;
      result = MAKELRESULT(IDOK, DC_HASDEFID);
      return true;
    case WM_ACTIVATE:
      // Coming back to the dialog, the focus returns to the control that had
      // it (at first the first in the tab order), not to the dialog itself.
      if (LOWORD(wp) == WA_INACTIVE) {
        const ::HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(form, focus)) lastFocus_ = focus;
      } else {
        const bool known = lastFocus_ != nullptr && ::IsWindow(lastFocus_);
        ::SetFocus(known ? lastFocus_ : (firstTabStop_ != nullptr ? firstTabStop_ : form));
      }
      return true;
    case WM_NEXTDLGCTL:
      if (LOWORD(lp) != 0) {
        ::SetFocus(reinterpret_cast<::HWND>(wp));
      } else {
        ::SetFocus(::GetNextDlgTabItem(form, ::GetFocus(), wp != 0));
      }
      return true;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK && HIWORD(wp) == BN_CLICKED && command1_ != nullptr) {
        // The handler may unload the dialog: nothing of it is touched after.
        pump_.deliver(Event{Obj::command1, EventName::Click});
        return true;
      }
      return false;
    case WM_HSCROLL:
      if (reinterpret_cast<::HWND>(lp) == barra_ && barra_ != nullptr) {
        scroll(LOWORD(wp), HIWORD(wp));
        return true;
      }
      return false;
    default: return false;
  }
}

void DialogControls::applyBar() {
  if (barra_ == nullptr) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_POS;
  si.nMin = std::min(min_, max_);
  si.nMax = std::max(min_, max_);
  si.nPos = value_;
  ::SetScrollInfo(barra_, SB_CTL, &si, TRUE);
}

void DialogControls::scroll(int code, int thumb) {
  int value = value_;
  switch (code) {
    case SB_LINELEFT: value -= smallChange_; break;
    case SB_LINERIGHT: value += smallChange_; break;
    case SB_PAGELEFT: value -= largeChange_; break;
    case SB_PAGERIGHT: value += largeChange_; break;
    case SB_LEFT: value = min_; break;
    case SB_RIGHT: value = max_; break;
    // A dragged thumb counts when it is let go, not while it moves.
    case SB_THUMBPOSITION: value = thumb; break;
    default: return;
  }
  value = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
  const bool changed = value != value_;
  value_ = value;
  // Also after a drag back to the same value: the thumb returns to it.
  applyBar();
  if (changed) pump_.deliver(Event{Obj::barra, EventName::Change});
}

// The programmatic changes raise no Change: only the user's do.
void DialogControls::setValue(int value) {
  value_ = std::clamp(value, min_, std::max(min_, max_));
  applyBar();
}

void DialogControls::setMin(int value) {
  min_ = value;
  value_ = std::clamp(value_, min_, std::max(min_, max_));
  applyBar();
}

void DialogControls::setMax(int value) {
  max_ = value;
  value_ = std::clamp(value_, std::min(min_, max_), max_);
  applyBar();
}

void DialogControls::setCaption(Obj control, const std::string& text) {
  const ::HWND target = control == Obj::barra ? nullptr : windowOf(control);
  if (target != nullptr) ::SetWindowTextA(target, text.c_str());
}

}  // namespace gribolin
