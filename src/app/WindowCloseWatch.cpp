#include "app/WindowCloseWatch.h"

#include <atomic>

// Xlib's internal header declares the converter hook and the wire form of an event it receives;
// it defines min and max as macros, so it comes after the standard headers, and they go.
#include <GL/glx.h>
#include <X11/Xlibint.h>
#undef min
#undef max

namespace towerloom {
namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

Window gWatched = 0;
Atom gProtocols = 0;
Atom gDeleteWindow = 0;
WireToEvent gConvert = nullptr;
std::atomic<bool> gCloseRequested{false};

// Runs inside Xlib, for every client message read from the server: the close request of the
// watched window is noted and dropped (False keeps it out of the event queue); everything else
// goes on as Xlib's own converter made it.
Bool convertClientMessage(Display* display, XEvent* event, xEvent* wire) {
    const Bool kept = gConvert(display, event, wire);
    if (!kept) return kept;
    const XClientMessageEvent& message = event->xclient;
    if (message.window == gWatched && message.message_type == gProtocols && message.format == 32 &&
        static_cast<Atom>(message.data.l[0]) == gDeleteWindow) {
        gCloseRequested = true;
        return False;
    }
    return kept;
}

}  // namespace

bool watchWindowClose() {
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable window = glXGetCurrentDrawable();
    if (display == nullptr || window == 0 || gConvert != nullptr) return false;
    gWatched = window;
    gProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    gDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // Xlib hands back the converter it had (its own by default), which does the actual work.
    gConvert = XESetWireToEvent(display, ClientMessage, convertClientMessage);
    return gConvert != nullptr;
}

bool takeWindowCloseRequest() { return gCloseRequested.exchange(false); }

}  // namespace towerloom
