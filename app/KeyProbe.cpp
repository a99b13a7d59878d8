#include "app/KeyProbe.h"

#include <QGuiApplication>

#include "util/KeyState.h"

#if defined(Q418_HAVE_X11)
#include <QtGui/qguiapplication_platform.h>
// Xlib last: its macros (None, Bool, Status ...) clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

bool InstallEscProbe() {
#if defined(_WIN32)
    // Windows tells any program the key's state: the library reads it
    // without a probe (util/KeyState.h).
    return true;
#elif defined(Q418_HAVE_X11)
    // Only a real X11 connection has a key map: the offscreen platform offers
    // the interface but no display behind it.
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return false;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr) return false;
    Display* display = x11->display();
    if (display == nullptr) return false;
    const KeyCode esc = XKeysymToKeycode(display, XK_Escape);
    if (esc == 0) return false;
    SetEscProbe([display, esc] {
        char keys[32] = {};
        XQueryKeymap(display, keys);
        return (static_cast<unsigned char>(keys[esc / 8]) >> (esc % 8) & 1U) != 0;
    });
    return true;
#else
    return false;
#endif
}

void RemoveEscProbe() { SetEscProbe({}); }
