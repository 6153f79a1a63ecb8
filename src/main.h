// The application shell: the entry point WinMain, the window procedure and
// the GL context of the one window.
#pragma once

#include <string>
#include <vector>

#include "gps.h"
#include "gui.h"
#include "menu.h"
#include "platform/window_api.h"
#include "receiver_choice.h"

extern menu m;
extern gui* g;

LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Makes the window's GL context current and the dashboard that reads the
// receiver from `source`.
void EnableOpenGL(HWND hwnd, HDC* hDC, HGLRC* hRC, const gps_source& source);
void DisableOpenGL(HWND hwnd, HDC hDC, HGLRC hRC);

// The About box's text: twelve lines, each ending in a line feed.
std::string about_text();

// What the command line asks for: the dashboard on a receiver's source, the
// usage, the version, or nothing, for the reason given.
struct command_line {
    enum request_kind { run, show_usage, show_version, refuse };
    request_kind request;
    gps_source source;
    std::string complaint;
    // --port and --baud as given: "" and find_the_speed where they are not.
    receiver_choice named;
};

// The program's arguments, without its name. --help and --version win
// wherever they stand; each of --port and --baud may be given once, and a
// --port that cannot name a source is refused. Without --port the receiver
// is the port named by FIXWATCH_COM5 where that is set, else the one found.
// A port is named by its device (port_device).
command_line parse_command_line(const std::vector<std::string>& arguments);

// The words of a command line as the system hands it to WinMain: separated
// by blanks, a stretch in double quotes kept whole; and back again.
std::vector<std::string> split_command_line(const std::string& text);
std::string join_command_line(const std::vector<std::string>& arguments);

// What --help shows on a terminal, and in a message box on Windows.
std::string usage_text();
std::string box_usage_text();
// What a refused command line says: on standard error, the reason and where
// to find the usage, each on a line of its own; in a message box the same
// without the program's name.
std::string refusal_text(const command_line& command);
std::string box_refusal_text(const command_line& command);
std::string version_text();
