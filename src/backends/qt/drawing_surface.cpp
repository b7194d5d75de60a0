/*
 * Picks the drawing surface from Qt's platform name, so the QGuiApplication must exist first.
 */
#include "backends/qt/drawing_surface.h"

#include <QGuiApplication>
#include <QWidget>

#include "backends/qt/qt_surface.h"
#include "backends/qt/wayland_surface.h"
#include "backends/qt/x11_surface.h"

namespace gribolin {

std::unique_ptr<DrawingSurface> chooseSurface(QWidget& window, EventRelay& relay, Obj form, bool plainDrawing) {
  std::unique_ptr<DrawingSurface> surface;
  if (!plainDrawing && QGuiApplication::platformName() == "xcb") {
    surface = std::make_unique<X11Surface>(window);
  } else if (!plainDrawing && QGuiApplication::platformName() == "wayland") {
    surface = WaylandSurface::open(window, relay, form);
  }
  // Also reached when WaylandSurface::open gives null, so the caller gets a surface in every case,
  // already at the window's size but not yet attached.
  if (surface == nullptr) {
    surface = std::make_unique<QtSurface>(window);
  }
  surface->resize(window.size());
  return surface;
}

}  // namespace gribolin
