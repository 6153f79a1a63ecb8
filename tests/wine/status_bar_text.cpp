// Prints the text of the status bar of the top-level window that has the
// title given, in UTF-8, as the bar holds it, so that a test on the host can
// read what the program's status line says. Exits 1 when there is no such
// window or bar.
#include <windows.h>

#include <commctrl.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

BOOL CALLBACK find_status_bar(HWND child, LPARAM found)
{
    char class_name[32] = {};
    GetClassNameA(child, class_name, sizeof class_name);
    if (lstrcmpiA(class_name, STATUSCLASSNAMEA) != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const HWND window = FindWindowA(nullptr, argv[1]);
    if (!window)
        return 1;
    HWND bar = nullptr;
    EnumChildWindows(window, find_status_bar, reinterpret_cast<LPARAM>(&bar));
    if (!bar)
        return 1;
    // WM_GETTEXT gives the bar's first part, and unlike the bar's own
    // messages it is carried across processes.
    const LRESULT length = SendMessageW(bar, WM_GETTEXTLENGTH, 0, 0);
    std::vector<wchar_t> wide(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(bar, WM_GETTEXT, wide.size(), reinterpret_cast<LPARAM>(wide.data()));
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, text.data(), size, nullptr, nullptr);
    text.resize(text.find('\0'));
    _setmode(_fileno(stdout), _O_BINARY);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
