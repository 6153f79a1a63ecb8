#include "main.h"

#include <string>

#include "gl_state.h"
#include "layout.h"
#include "licence.h"
#include "receiver_thread.h"
#include "source_options.h"

// Built during static initialisation, so the empty menu bar exists before
// any window does.
menu m;
gui* g = nullptr;

namespace {

const char window_class_name[] = "TernGPS";
const char window_title[] = "Fixwatch";
const char icon_file[] = "tern.ico";

// A popup window with border and system menu; border and dialog frame
// together give the caption bar with its close box. No sizing frame, no
// minimise or maximise box, shown at once.
const DWORD window_style = WS_POPUPWINDOW | WS_DLGFRAME | WS_VISIBLE;
const int window_x = 20;
const int window_y = 20;
const int window_width = layout::screen_width;
const int window_height = layout::screen_height;

// Posted to the window by the reading thread when the receiver has changed.
const UINT receiver_changed = WM_APP + 1;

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
    "               Without it Windows reads COM5, and Linux reads the device\n"
    "               in FIXWATCH_COM5 where that is set, else looks for the\n"
    "               receiver: the first of /dev/serial/by-id/*, /dev/rfcomm*,\n"
    "               /dev/ttyACM*, /dev/ttyUSB* and /dev/serial0, looking\n"
    "               again at every frame until one is plugged in.\n"
    "               On Linux NAME may also be a network source, kept open\n"
    "               from frame to frame:\n"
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
    "On Linux it says on standard error which device it reads, each time the\n"
    "port opens, cannot be opened (and why, naming the program that holds\n"
    "it) or is lost, and the speed found; for a network source, each time it\n"
    "connects or listens, is refused, finds no such host or is lost.\n"
    "Escape, the close box and File/Exit quit. It needs an X display. The\n"
    "receiver guide tells how to bring a Bluetooth or USB receiver onto a\n"
    "port; the package installs it as /usr/share/doc/fixwatch/receivers.md,\n"
    "and on Windows it is receivers.txt beside fixwatch.exe\n"
    "(docs/receivers.md in the source).\n";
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

command_line refused(const std::string& complaint)
{
    return {command_line::refuse, gps_source{"", find_the_speed}, complaint};
}

// Messages after which the picture must be drawn again: the window was
// uncovered or shown, or a menu command (the About box, say) ran.
bool calls_for_a_frame(UINT message)
{
    return message == WM_PAINT || message == WM_COMMAND;
}

void draw_frame(HDC hDC)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glClear(GL_DEPTH_BUFFER_BIT);
    g->draw_layers();
    SwapBuffers(hDC);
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
        MessageBoxA(nullptr, usage, window_title, MB_ICONINFORMATION);
        return 0;
    }
    MessageBoxA(nullptr, (command.complaint + "\n\n" + usage).c_str(), window_title,
                MB_ICONINFORMATION);
    return 2;
}

void show_about_box(HWND hwnd)
{
    MessageBoxA(hwnd, about_text().c_str(), about_caption, MB_ICONINFORMATION);
}

void run_command(HWND hwnd, WPARAM wParam)
{
    const std::string name = m.getCommand(LOWORD(wParam));
    if (name == "&File_Exit")
        PostQuitMessage(0);
    if (name == "&Help_About")
        show_about_box(hwnd);
}

}  // namespace

command_line parse_command_line(const std::vector<std::string>& arguments)
{
    if (arguments.size() == 1 && arguments[0] == "--help")
        return {command_line::show_usage, gps_source{"", find_the_speed}, ""};
    if (arguments.size() == 1 && arguments[0] == "--version")
        return {command_line::show_version, gps_source{"", find_the_speed}, ""};
    gps_source source = default_source();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (!is_source_option(arguments[i]))
            return refused("unexpected argument \"" + arguments[i] + "\"");
        const std::string complaint = take_source_option(arguments, i, source);
        if (!complaint.empty())
            return refused(complaint);
    }
    return {command_line::run, source, ""};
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

std::string version_text()
{
    return std::string("fixwatch " FIXWATCH_VERSION "\n") + licence_notice;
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
        return 0;
    case WM_COMMAND:
        run_command(hwnd, wParam);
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

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int)
{
    const command_line command = parse_command_line(split_command_line(lpCmdLine ? lpCmdLine : ""));
    if (command.request != command_line::run)
        return answer_in_a_box(command);

    m.addMenuItem("&File", "Exit", false);
    m.addMenuItem("&Help", "About", false);

    WNDCLASSA window_class = {};
    window_class.hIcon =
        static_cast<HICON>(LoadImageA(nullptr, icon_file, IMAGE_ICON, 32, 32, LR_LOADFROMFILE));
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
    EnableOpenGL(hwnd, &hDC, &hRC, command.source);

    // The receiver is read on a thread of its own, which posts a message
    // when it has something new; the window draws the copy it takes then,
    // and otherwise waits for messages without drawing.
    receiver_thread reader(command.source, [hwnd] { PostMessageA(hwnd, receiver_changed, 0, 0); });
    reader.latest(*g->gps);

    MSG msg = {};
    bool frame_due = true;
    for (;;) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                break;
            if (msg.message == receiver_changed) {
                reader.latest(*g->gps);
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
            MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
        }
    }
    reader.stop();

    DisableOpenGL(hwnd, hDC, hRC);
    DestroyWindow(hwnd);
    return static_cast<int>(msg.wParam);
}
