/*
 * Reports whether the Caps, Num and Scroll lock indicators are lit by asking the X server through
 * libX11 functions found with dlopen and dlsym on first use. QueryKeyLocks gets a display from Qt
 * only on the xcb platform. With no display, or without the library or its two functions, it
 * returns a state whose known flag stays false. The three indicator atoms are interned once and
 * reused on every later call.
 */
#include "app/KeyLocks.h"

#include <QGuiApplication>
#include <dlfcn.h>

#if __has_include(<QtGui/qguiapplication_platform.h>)
#include <QtGui/qguiapplication_platform.h>
#endif

namespace tv {

namespace {

// libX11 is looked up at run time: the program needs no X11 headers or link
// and runs unchanged on Wayland and the offscreen platform.
using Display = void;
using Atom = unsigned long;
using XInternAtomFn = Atom (*)(Display*, const char*, int);
using XkbGetNamedIndicatorFn = int (*)(Display*, Atom, int*, int*, void*, int*);

struct X11 {
  XInternAtomFn internAtom = nullptr;
  XkbGetNamedIndicatorFn namedIndicator = nullptr;
  Atom caps = 0, num = 0, scroll = 0;
  bool ready = false;
};

Display* QtDisplay() {
#if defined(QT_FEATURE_xcb) && QT_CONFIG(xcb)
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) return x11->display();
#endif
  return nullptr;
}

bool Indicator(const X11& x, Display* d, Atom name) {
  int index = 0, on = 0;
  if (!x.namedIndicator(d, name, &index, &on, nullptr, nullptr)) return false;
  return on != 0;
}

}  // namespace

KeyLockState QueryKeyLocks() {
  KeyLockState state;
  Display* d = QtDisplay();
  if (!d) return state;
  // Initialised on the first call that has a display, with atoms interned on that display. A
  // failed load leaves ready false for the rest of the run and is not tried again.
  static X11 x = [d] {
    X11 r;
    // RTLD_NOLOAD first looks for a copy already loaded in the process; only failing that is the
    // library loaded.
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) lib = dlopen("libX11.so.6", RTLD_LAZY);
    if (!lib) return r;
    r.internAtom = reinterpret_cast<XInternAtomFn>(dlsym(lib, "XInternAtom"));
    r.namedIndicator = reinterpret_cast<XkbGetNamedIndicatorFn>(dlsym(lib, "XkbGetNamedIndicator"));
    if (!r.internAtom || !r.namedIndicator) return r;
    r.caps = r.internAtom(d, "Caps Lock", 0);
    r.num = r.internAtom(d, "Num Lock", 0);
    r.scroll = r.internAtom(d, "Scroll Lock", 0);
    r.ready = true;
    return r;
  }();
  // If the indicator lookup fails, Indicator reads that lock as off.
  if (!x.ready) return state;
  state.known = true;
  state.caps = Indicator(x, d, x.caps);
  state.num = Indicator(x, d, x.num);
  state.scroll = Indicator(x, d, x.scroll);
  return state;
}

}  // namespace tv
