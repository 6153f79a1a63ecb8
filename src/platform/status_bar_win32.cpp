#include "platform/status_bar.h"

#include <commctrl.h>

#include "platform/utf16.h"

HWND create_status_bar(HWND window)
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    HWND bar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    RECT outer = {};
    GetWindowRect(window, &outer);
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left,
                 outer.bottom - outer.top + status_bar_cover(bar), SWP_NOMOVE | SWP_NOZORDER);
    // The bar places itself along the bottom of its parent when told of a
    // new size.
    SendMessageA(bar, WM_SIZE, 0, 0);
    return bar;
}

int status_bar_cover(HWND bar)
{
    RECT size = {};
    GetWindowRect(bar, &size);
    return size.bottom - size.top;
}

// The ANSI calls would read the text in the system's code page.
void show_status(HWND bar, const std::string& text)
{
    const std::wstring wide = utf16_of(text);
    SendMessageW(bar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}
