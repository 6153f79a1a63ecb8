// The program's entry where the system does not call WinMain itself.
// Provides: main, which opens the X display and calls WinMain with no
// instance and no command line. Leaves out: command-line arguments and the
// show state (always SW_SHOWDEFAULT). The display is opened here first, so
// that running without one ends with a message saying what to do instead of
// a bare toolkit error.
#include <FL/x.H>

#include <cstdio>
#include <cstdlib>

#include "platform/window_api.h"

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "fixwatch: cannot open the X display \"%s\".\n"
                     "Run it from a desktop session, over ssh -X, or under a virtual display:\n"
                     "  xvfb-run -s '-screen 0 1280x1024x24' ./fixwatch\n",
                     name ? name : "");
        return 1;
    }
    fl_open_display(display);
    char no_arguments[] = "";
    return WinMain(nullptr, nullptr, no_arguments, SW_SHOWDEFAULT);
}
