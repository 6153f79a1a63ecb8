#include "main.h"

#include <chrono>
#include <string>

#include "gl_state.h"
#include "layout.h"
#include "pages.h"
#include "platform/program_folders.h"
#include "platform/status_bar.h"
#include "receiver_session.h"
#include "receiver_thread.h"
#include "source_options.h"
#include "usage_error.h"

// Built during static initialisation, so the empty menu bar exists before
// any window does.
menu m;
gui* g = nullptr;

namespace {

// The receiver chosen in the window; made by WinMain, like the dashboard.
receiver_session* receivers = nullptr;

}  // namespace

namespace {

const char window_class_name[] = "TernGPS";
const char window_title[] = "Fixwatch";
const char icon_file[] = "tern.ico";

// A popup window with border and system menu; border and dialog frame
// together give the caption bar with its close box. No sizing frame, no
// minimise or maximise box. It is shown once it has grown by its status
// bar, which its frames leave alone.
const DWORD window_style = WS_POPUPWINDOW | WS_DLGFRAME | WS_CLIPCHILDREN;
const int window_x = 20;
const int window_y = 20;
const int window_width = layout::screen_width;
const int window_height = layout::screen_height;

// Posted to the window by the reading thread when the receiver has changed.
const UINT receiver_changed = WM_APP + 1;
// The longest wait for a message: the status line counts the seconds of a
// silent source and of the wait for a fix.
const DWORD status_refresh_ms = 1000;

const char program_name[] = "fixwatch";

// clang-format off
const char usage[] =
    "usage: fixwatch [--port NAME] [--baud N]\n"
    "       fixwatch --help | --version\n"
    "\n"
    "Shows what a GPS receiver reports on one dashboard: the position on a\n"
    "world map, the course, the speed, the date and the time. It reads the\n"
    "receiver's NMEA 0183 recommended-minimum sentences, of any satellite\n"
    "system ($GPRMC, $GNRMC, ...), and passes over those whose checksum is\n"
    "wrong.\n"
    "\n"
    "  --port NAME  the receiver's port: on Windows COM3, COM12 or \\\\.\\COM12;\n"
    "               on Linux a device such as /dev/ttyACM0 or /dev/rfcomm0.\n"
    "               Without it Windows tries COM5, then each COM port it\n"
    "               lists, and Linux reads the device in FIXWATCH_COM5 where\n"
    "               that is set, else tries /dev/serial/by-id/*,\n"
    "               /dev/rfcomm*, /dev/ttyACM*, /dev/ttyUSB* and\n"
    "               /dev/serial0; each at every speed, keeping the first\n"
    "               that sends NMEA, and looking again until one does.\n"
    "               NAME may also be a network source, kept open from\n"
    "               frame to frame:\n"
    "                 gpsd://HOST[:PORT][/DEVICE]  the GPS daemon (port 2947;\n"
    "                     \"gpsd\" alone is gpsd://localhost); DEVICE picks\n"
    "                     one of its receivers\n"
    "                 tcp://HOST:PORT    NMEA 0183 text from a TCP server\n"
    "                 udp://[HOST]:PORT  NMEA datagrams sent to this machine,\n"
    "                     HOST being the local address to listen on\n"
    "  --baud N     the receiver's speed: 4800, 9600, 19200, 38400, 57600,\n"
    "               115200 or 230400. Without it the port starts at 4800\n"
    "               baud, and when it gives bytes but no sentence for 3\n"
    "               seconds the next speed is tried: 9600, 115200, 38400,\n"
    "               19200, 57600, 230400, and round again.\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "The Receiver menu chooses the port or network source and the speed from\n"
    "the window, and the choice is remembered for the next start (on Linux in\n"
    "$XDG_CONFIG_HOME/fixwatch/fixwatch.conf); --port and --baud win for the\n"
    "run they are given for.\n"
    "\n"
    "On Linux it says on standard error which device it reads, each time the\n"
    "port opens, cannot be opened (and why, naming the program that holds\n"
    "it) or is lost, and the speed found; for a network source, each time it\n"
    "connects or listens, is refused, finds no such host or is lost.\n"
    "Escape, the close box and File/Exit quit. It needs an X display. The\n"
    "receiver guide tells how to bring a Bluetooth or USB receiver onto a\n"
    "port; the package installs it as /usr/share/doc/fixwatch/receivers.md,\n"
    "and on Windows it is receivers.txt beside fixwatch.exe\n"
    "(docs/receivers.md in the source).\n";

// What the message box says to --help on Windows, where there is no console:
// the same options, short enough for a box, in Windows' own terms, with the
// Receiver menu first. Plain ASCII: the box shows the system's code page.
const char box_usage[] =
    "usage: fixwatch [--port NAME] [--baud N]\n"
    "       fixwatch --help | --version\n"
    "\n"
    "Shows what a GPS receiver reports on one dashboard.\n"
    "Receiver menu: Automatic, the ports by name,\n"
    "Other source..., Speed. Automatic tries COM5, then each\n"
    "COM port at each speed, and keeps the one that talks NMEA.\n"
    "\n"
    "  --port NAME   the source for this run: a port (COM3),\n"
    "                gpsd://HOST, tcp://HOST:PORT or udp://:PORT\n"
    "  --baud N      the speed: 4800, 9600, 19200, 38400, 57600,\n"
    "                115200 or 230400; without it, it is found\n"
    "  --help        show this text\n"
    "  --version     show the version\n"
    "\n"
    "The receiver guide is in the Start menu, beside Fixwatch.\n";
// clang-format on

const char about_caption[] = "About Fixwatch";
// clang-format off
const char* const about_lines[] = {
    "                                      ",
    "    Fixwatch    ",
    "   --------------------------------   ",
    "                                      ",
    "   A bench check for GPS receivers    ",
    "   that talk NMEA over a serial link. ",
    "   Written by the Fixwatch team.      ",
    "                                      ",
    "   Free to use, copy and improve.     ",
    "                                      ",
    " Bluetooth and NMEA 0183 Compliant.   ",
    "                                      ",
};
// clang-format on

command_line answered(command_line::request_kind request)
{
    return {request, gps_source{"", find_the_speed}, "", receiver_choice{}};
}

command_line refused(const std::string& complaint)
{
    return {command_line::refuse, gps_source{"", find_the_speed}, complaint, receiver_choice{}};
}

// The window icon: in the working folder, then in the program's own folders.
HICON load_window_icon()
{
    std::vector<std::string> folders = {""};
    for (const std::string& folder : program_data_folders())
        folders.push_back(folder);
    for (const std::string& folder : folders) {
        const std::string path = folder + icon_file;
        if (HANDLE icon = LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE))
            return static_cast<HICON>(icon);
    }
    return nullptr;
}

// Messages after which the picture must be drawn again: the window was
// uncovered or shown, a key (Tab turns the page) or a menu command (the
// About box, say) was handled.
bool calls_for_a_frame(UINT message)
{
    return message == WM_PAINT || message == WM_COMMAND || message == WM_KEYDOWN;
}

void draw_frame(HDC hDC)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glClear(GL_DEPTH_BUFFER_BIT);
    g->draw_page(std::chrono::steady_clock::now());
    SwapBuffers(hDC);
}

// The screen space keeps its place above the status bar, which the window
// grew by.
void fit_screen_above(HWND hwnd, HWND status_bar)
{
    RECT client = {};
    GetClientRect(hwnd, &client);
    const int bar = status_bar_cover(status_bar);
    glViewport(0, bar, client.right - client.left, client.bottom - client.top - bar);
}

// Answers --help, --version and a wrong command line where there is no
// console to write to.
int answer_in_a_box(const command_line& command)
{
    if (command.request == command_line::show_version) {
        MessageBoxA(nullptr, version_text().c_str(), window_title, MB_ICONINFORMATION);
        return 0;
    }
    if (command.request == command_line::show_usage) {
        MessageBoxA(nullptr, box_usage, window_title, MB_ICONINFORMATION);
        return 0;
    }
    MessageBoxA(nullptr, box_refusal_text(command).c_str(), window_title, MB_ICONERROR);
    return usage_error_exit_code;
}

// The box ends with the source and speed being read.
void show_about_box(HWND hwnd)
{
    std::string text = about_text();
    if (receivers && g)
        text += "\n   " + receivers->in_use(*g->gps) + "\n";
    MessageBoxA(hwnd, text.c_str(), about_caption, MB_ICONINFORMATION);
}

void run_command(HWND hwnd, WPARAM wParam)
{
    if (receivers && receivers->run_command(hwnd, LOWORD(wParam)))
        return;
    window_page chosen = window_page::dashboard;
    if (g && page_chosen_by(LOWORD(wParam), chosen))
        g->shown = chosen;
    const std::string name = m.getCommand(LOWORD(wParam));
    if (name == "&File_Exit")
        PostQuitMessage(0);
    if (name == "&Help_About")
        show_about_box(hwnd);
}

}  // namespace

command_line parse_command_line(const std::vector<std::string>& arguments)
{
    switch (first_answer_option(arguments)) {
    case answer_option::help:
        return answered(command_line::show_usage);
    case answer_option::version:
        return answered(command_line::show_version);
    case answer_option::none:
        break;
    }
    gps_source source = default_source();
    receiver_choice named;
    std::vector<std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (!is_source_option(option))
            return refused("unexpected argument \"" + option + "\"");
        const std::string complaint = take_source_option(arguments, i, given, source);
        if (!complaint.empty())
            return refused(complaint);
        if (option == "--port")
            named.port = arguments[i];
        else
            named.baud = source.baud_rate;
    }
    return {command_line::run, source, "", named};
}

std::vector<std::string> split_command_line(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            in_word = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (in_word)
                words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word)
        words.push_back(word);
    return words;
}

std::string join_command_line(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty())
            text += ' ';
        const bool needs_quotes =
            argument.empty() || argument.find_first_of(" \t") != std::string::npos;
        text += needs_quotes ? "\"" + argument + "\"" : argument;
    }
    return text;
}

std::string usage_text()
{
    return usage;
}

std::string box_usage_text()
{
    return box_usage;
}

std::string refusal_text(const command_line& command)
{
    return usage_error_text(program_name, command.complaint);
}

std::string box_refusal_text(const command_line& command)
{
    return command.complaint + "\n" + try_help_line(program_name);
}

std::string version_text()
{
    return version_text(program_name, FIXWATCH_VERSION);
}

std::string about_text()
{
    std::string text;
    for (const char* line : about_lines) {
        text += line;
        text += "\n";
    }
    return text;
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        return 0;
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            PostQuitMessage(0);
        if (wParam == VK_TAB && g)
            g->shown = next_page(g->shown);
        return 0;
    case WM_COMMAND:
        run_command(hwnd, wParam);
        return 0;
    // Reaches the window procedure only where a modal loop (a message box,
    // a dialog) dispatches it; it must be taken there too, as the reader
    // tells of a change once until it is taken.
    case receiver_changed:
        if (receivers && g)
            receivers->take_change(*g->gps);
        return 0;
    case WM_INITMENUPOPUP:
        if (receivers)
            receivers->menu_opens(reinterpret_cast<HMENU>(wParam));
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void EnableOpenGL(HWND hwnd, HDC* hDC, HGLRC* hRC, const gps_source& source)
{
    *hDC = GetDC(hwnd);

    PIXELFORMATDESCRIPTOR request = {};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 32;
    request.cDepthBits = 16;
    request.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(*hDC, &request);
    SetPixelFormat(*hDC, format, &request);

    *hRC = wglCreateContext(*hDC);
    wglMakeCurrent(*hDC, *hRC);

    set_fixed_gl_state();

    // The dashboard uploads its textures as it is built, so it needs the
    // context current first. If building it throws, new releases its
    // storage and g stays null.
    g = new gui(source);
}

void DisableOpenGL(HWND hwnd, HDC hDC, HGLRC hRC)
{
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(hRC);
    ReleaseDC(hwnd, hDC);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int show)
{
    const command_line command = parse_command_line(split_command_line(lpCmdLine ? lpCmdLine : ""));
    if (command.request != command_line::run)
        return answer_in_a_box(command);

    m.addMenuItem("&File", "Exit", false);
    m.addMenuItem("&Help", "About", false);
    add_view_menu(m.hMenu, 1);
    receiver_session session(m.hMenu, 1, command.named, default_source().port);
    receivers = &session;

    WNDCLASSA window_class = {};
    window_class.hIcon = load_window_icon();
    window_class.style = CS_OWNDC;
    window_class.lpfnWndProc = WndProc;
    window_class.cbClsExtra = 0;
    window_class.cbWndExtra = 0;
    window_class.hInstance = hInstance;
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszMenuName = nullptr;
    window_class.lpszClassName = window_class_name;
    RegisterClassA(&window_class);

    HWND hwnd =
        CreateWindowExA(0, window_class_name, window_title, window_style, window_x, window_y,
                        window_width, window_height, nullptr, m.hMenu, hInstance, nullptr);

    HDC hDC;
    HGLRC hRC;
    // The window grows by the status bar before GL first meets its
    // drawable, so that the context starts at the final size.
    HWND status_bar = create_status_bar(hwnd);
    ShowWindow(hwnd, show);
    EnableOpenGL(hwnd, &hDC, &hRC, session.source());
    fit_screen_above(hwnd, status_bar);

    // The receiver is read on a thread of its own, which posts a message
    // when it has something new; the window draws the copy it takes then,
    // and otherwise waits for messages without drawing.
    receiver_thread reader(session.source(), [hwnd] { PostMessageA(hwnd, receiver_changed, 0, 0); });
    session.attach(reader, status_bar);
    session.take_change(*g->gps);

    MSG msg = {};
    bool frame_due = true;
    for (;;) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                break;
            if (msg.message == receiver_changed) {
                session.take_change(*g->gps);
                frame_due = true;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            frame_due = frame_due || calls_for_a_frame(msg.message);
        } else if (frame_due) {
            draw_frame(hDC);
            frame_due = false;
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, status_refresh_ms, QS_ALLINPUT);
            session.say_status(*g->gps);
        }
    }
    reader.stop();
    receivers = nullptr;

    DisableOpenGL(hwnd, hDC, hRC);
    DestroyWindow(hwnd);
    return static_cast<int>(msg.wParam);
}
