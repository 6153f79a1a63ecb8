// The program's entry where the system does not call WinMain itself.
// Provides: main, which answers --help, --version and a wrong command line
// on the terminal, opens the X display and calls WinMain with no instance
// and the arguments as one command line. Leaves out: the show state (always
// SW_SHOWDEFAULT). The display is opened here first, so that running without
// one ends with a message saying what to do instead of a bare toolkit error.
// SIGINT, SIGTERM and SIGHUP end the program as Escape does, through the
// message loop, so that the port is closed and its exclusive mode taken back
// on that way out too.
#include <FL/x.H>
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "main.h"
#include "platform/window_api.h"
#include "usage_error.h"

namespace {

int answer_on_the_terminal(const command_line& command)
{
    switch (command.request) {
    case command_line::show_usage:
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    case command_line::show_version:
        std::fputs(version_text().c_str(), stdout);
        return 0;
    default:
        std::fputs(refusal_text(command).c_str(), stderr);
        return usage_error_exit_code;
    }
}

// The signals are blocked before any other thread starts, so that every
// thread inherits the mask and only the waiting thread takes them. The
// loop's exit code is the shell's for a signal, 128 and its number.
void quit_on_signals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&signals, signal_number);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int caught = 0;
        if (sigwait(&signals, &caught) == 0)
            PostMessageA(nullptr, WM_QUIT, static_cast<WPARAM>(128 + caught), 0);
    }).detach();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const command_line command = parse_command_line(arguments);
    if (command.request != command_line::run)
        return answer_on_the_terminal(command);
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
    quit_on_signals();
    std::string line = join_command_line(arguments);
    return WinMain(nullptr, nullptr, &line[0], SW_SHOWDEFAULT);
}
