/*
 * Runs the Wine end-to-end fixture. SetUp gives each test a fresh temporary folder. start launches
 * either the build's program in that folder with the icon copied beside it, or an installed
 * program as its shortcut describes, then waits for the main window. The other helpers click
 * menus, compare the dashboard with the off-screen frame and read the exit code. TearDown releases
 * the program before it removes the folder.
 */
#include "wine_app.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "reference_frame.h"

using namespace std::chrono_literals;


namespace {

// What a Windows shortcut (.lnk) starts: the program's path and the working
// folder, both as Windows paths.
struct shortcut {
    std::string target;
    std::string folder;
};

// Reads the shell link layout: a 76-byte header whose flags say which parts
// follow, the item id list, the link info holding the target's local path,
// then counted strings (UTF-16 in a Unicode link) of which the working
// folder is one.
shortcut read_shortcut(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    // Values are little-endian, and bytes.at throws std::out_of_range on a truncated file instead
    // of reading past its end.
    auto u16 = [&](std::size_t at) { return bytes.at(at) | bytes.at(at + 1) << 8; };
    auto u32 = [&](std::size_t at) {
        return static_cast<std::size_t>(u16(at) | u16(at + 2) << 16);
    };
    enum : std::size_t {
        has_id_list = 0x1,
        has_link_info = 0x2,
        has_name = 0x4,
        has_relative_path = 0x8,
        has_working_dir = 0x10,
        is_unicode = 0x80
    };
    // The link flags are the 32-bit value at offset 20; for example, 0x9B means an id list, link
    // info, a relative path, a working folder and Unicode strings.
    const std::size_t flags = u32(20);
    std::size_t at = 76;
    if (flags & has_id_list)
        at += 2 + u16(at);
    shortcut link;
    if (flags & has_link_info) {
        // The link info begins with its own 32-bit size, which moves past it; the value at its
        // offset 16 locates the zero-terminated local path.
        link.target = reinterpret_cast<const char*>(&bytes.at(at + u32(at + 16)));
        at += u32(at);
    }
    const std::size_t char_size = (flags & is_unicode) ? 2 : 1;
    // Wine counts a string's terminating zero in; the layout does not.
    auto next_string = [&] {
        std::string text;
        const std::size_t count = u16(at);
        // Only the low byte of each character is kept. A zero ends the text early, but the whole
        // counted length is still skipped.
        for (std::size_t i = 0; i < count && bytes.at(at + 2 + i * char_size) != 0; ++i)
            text += static_cast<char>(bytes.at(at + 2 + i * char_size));
        at += 2 + count * char_size;
        return text;
    };
    // The name and relative path come before the working folder and are read only to step over
    // them.
    for (std::size_t part : {has_name, has_relative_path})
        if (flags & part)
            next_string();
    if (flags & has_working_dir)
        link.folder = next_string();
    return link;
}

// The Unix path of a path on the prefix's drive C:.
std::string unix_path(const std::string& windows_path)
{
    // Dropping "C:" turns "C:\Program Files\Fixwatch" into "$WINEPREFIX/drive_c/Program
    // Files/Fixwatch"; SetUp has already asserted that WINEPREFIX is set.
    std::string path = std::string(std::getenv("WINEPREFIX")) + "/drive_c" + windows_path.substr(2);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

std::string message_box_text(const std::string& title)
{
    return output_of_windows_program(MESSAGE_BOX_TEXT_EXE, title);
}

void receiver_choice_forgotten::forget()
{
    // The exit code is not checked, so a key that is already gone causes no failure.
    child_process(child_command({wine, "reg", "delete", "HKCU\\Software\\Fixwatch", "/f"})
                      .redirect(STDOUT_FILENO, "/dev/null", O_WRONLY)
                      .redirect(STDERR_FILENO, "/dev/null", O_WRONLY))
        .wait();
}

void wine_app_fixture::SetUp()
{
    ASSERT_NE(std::getenv("WINEPREFIX"), nullptr);
    char name[] = "/tmp/fixwatch-wine-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    directory_ = name;
}

void wine_app_fixture::TearDown()
{
    // The program is released before its working folder is removed.
    program_.reset();
    std::filesystem::remove_all(directory_);
}

window_box wine_app_fixture::start(const std::vector<std::string>& arguments)
{
    if (const char* installed = std::getenv("FIXWATCH_SHORTCUT")) {
        const shortcut link = read_shortcut(installed);
        EXPECT_EQ(link.target, "C:\\Program Files\\Fixwatch\\fixwatch.exe");
        EXPECT_EQ(link.folder, "C:\\Program Files\\Fixwatch");
        program_ = std::make_unique<wine_program>(link.target, unix_path(link.folder));
    } else {
        // Overwriting lets one test call start more than once in the same folder.
        std::filesystem::copy_file(FIXWATCH_ICON, directory_ + "/tern.ico",
                                   std::filesystem::copy_options::overwrite_existing);
        program_ = std::make_unique<wine_program>(FIXWATCH_WINDOWS_EXE, directory_, arguments);
    }
    // If the window never appears, a zero box is returned and the test goes on with the failure
    // recorded.
    window_box window = {};
    EXPECT_TRUE(display_->wait_for_window(main_title, window, 60s));
    return window;
}

window_box wine_app_fixture::client_area(const window_box& window)
{
    return dashboard_area(*display_, window);
}

void wine_app_fixture::choose_only_item(const window_box& window, int title_x)
{
    click_at(window.x + title_x, window.y + menu_title_y);
    window_box drop_down = {};
    // The drop-down is searched for from just below the window's top edge.
    ASSERT_TRUE(display_->wait_for_drop_down(window.y + 1, drop_down, 10s));
    click_at(drop_down.x + drop_down.width / 2, drop_down.y + drop_down.height / 2);
}

int wine_app_fixture::exit_code()
{
    return program_->exit_code(30s);
}

bool wine_app_fixture::shows(const window_box& area, const std::string& sentence,
                             std::chrono::seconds limit)
{
    const std::vector<unsigned char> reference = reference_frame(sentence, area.width, area.height);
    // Holds the last measured mismatch for the failure message, and 1 if none was measured.
    double differing = 1;
    const bool shown = eventually(
        [&] {
            const screen_region shot = display_->grab(area.x, area.y, area.width, area.height);
            differing = mismatch(shot, reference);
            return differing < 0.01;
        },
        limit);
    if (!shown)
        ADD_FAILURE() << "pixels differing from the off-screen frame: " << differing;
    return shown;
}
