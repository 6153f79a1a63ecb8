#include "main.h"

#include <string>

#include "gl_state.h"
#include "layout.h"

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

void EnableOpenGL(HWND hwnd, HDC* hDC, HGLRC* hRC)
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
    g = new gui();
}

void DisableOpenGL(HWND hwnd, HDC hDC, HGLRC hRC)
{
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(hRC);
    ReleaseDC(hwnd, hDC);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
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
    EnableOpenGL(hwnd, &hDC, &hRC);

    MSG msg = {};
    bool quit = false;
    while (!quit) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
            } else {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        } else {
            glClear(GL_COLOR_BUFFER_BIT);
            glClear(GL_DEPTH_BUFFER_BIT);
            g->draw();
            SwapBuffers(hDC);
        }
    }

    DisableOpenGL(hwnd, hDC, hRC);
    DestroyWindow(hwnd);
    return static_cast<int>(msg.wParam);
}
