// Prints the text of the message box that has the title given, as the box
// holds it, so that a test on the host can read what a program said in one.
// Exits 1 when there is no such box.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

namespace {

// The box's text is in a static control; its icon is one without text.
BOOL CALLBACK keep_longest_static_text(HWND child, LPARAM found)
{
    char class_name[16] = {};
    GetClassNameA(child, class_name, sizeof class_name);
    if (lstrcmpiA(class_name, "Static") != 0)
        return TRUE;
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(child)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextA(child, text.data(), static_cast<int>(text.size()))));
    std::string& longest = *reinterpret_cast<std::string*>(found);
    if (text.size() > longest.size())
        longest = text;
    return TRUE;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const HWND box = FindWindowA("#32770", argv[1]);
    if (!box)
        return 1;
    std::string text;
    EnumChildWindows(box, keep_longest_static_text, reinterpret_cast<LPARAM>(&text));
    _setmode(_fileno(stdout), _O_BINARY);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
