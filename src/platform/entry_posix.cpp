// The program's entry where the system does not call WinMain itself.
// Provides: main, which answers --help and --version, refuses any other
// argument, opens the X display and calls WinMain with no instance and no
// command line. Leaves out: the show state (always SW_SHOWDEFAULT). The
// display is opened here first, so that running without one ends with a
// message saying what to do instead of a bare toolkit error.
#include <FL/x.H>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "licence.h"
#include "platform/window_api.h"

namespace {

const char usage[] = "usage: fixwatch [--help | --version]\n"
                     "\n"
                     "Shows what a GPS receiver reports on one dashboard: the position on a\n"
                     "world map, the course, the speed, the date and the time. It reads the\n"
                     "receiver's NMEA 0183 $GPRMC sentences at 4800 baud on the port \\\\.\\COM5,\n"
                     "which is the device named by the environment variable FIXWATCH_COM5, or\n"
                     "/dev/ttyS4 when that is not set:\n"
                     "\n"
                     "  FIXWATCH_COM5=/dev/ttyACM0 fixwatch\n"
                     "\n"
                     "It says on standard error which device that is, and each time the port\n"
                     "opens, cannot be opened (and why) or is lost. Escape, the close box and\n"
                     "File/Exit quit. It needs an X display. The receiver guide tells how to\n"
                     "bring a Bluetooth or USB receiver onto the port; the package installs it\n"
                     "as /usr/share/doc/fixwatch/receivers.md (docs/receivers.md in the\n"
                     "source).\n"
                     "\n"
                     "  --help      show this text and exit\n"
                     "  --version   show the version and exit\n";

int answer_arguments(int argc, char** argv)
{
    const bool help = std::strcmp(argv[1], "--help") == 0;
    const bool version = std::strcmp(argv[1], "--version") == 0;
    if (argc == 2 && help) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc == 2 && version) {
        std::printf("fixwatch %s\n%s", FIXWATCH_VERSION, licence_notice);
        return 0;
    }
    const char* unexpected = help || version ? argv[2] : argv[1];
    std::fprintf(stderr, "fixwatch: unexpected argument \"%s\"\n%s", unexpected, usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        return answer_arguments(argc, argv);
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
