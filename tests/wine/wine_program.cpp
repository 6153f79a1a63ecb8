// First: the X headers define names (None, Status) that GoogleTest uses.
#include <gtest/gtest.h>

#include "wine_program.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "virtual_display.h"

const char wine[] = "/usr/lib/wine/wine64";
const char main_title[] = "Fixwatch";

wine_program::wine_program(const std::string& program, const std::string& directory,
                           const std::vector<std::string>& arguments)
{
    std::vector<std::string> words = {wine, program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    process_ = child_process(child_command(words).in_directory(directory));
}

int wine_program::exit_code(std::chrono::milliseconds limit)
{
    const std::optional<int> status = process_.wait_for(limit);
    return status ? exit_code_of(*status) : -1;
}

void press_key(Window window, const std::string& key)
{
    xdotool("windowfocus --sync " + std::to_string(window) + " key " + key);
}

std::string output_of_windows_program(const std::string& program, const std::string& argument)
{
    // Limited, so that a helper that hangs fails the test and no more.
    const std::string command =
        "timeout 60 " + std::string(wine) + " " + program + " '" + argument + "'";
    FILE* reader = popen(command.c_str(), "r");
    if (!reader)
        return "";
    std::string text;
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, reader)) > 0;)
        text.append(buffer, count);
    pclose(reader);
    return text;
}

window_box dashboard_area(virtual_display& display, const window_box& window)
{
    std::vector<window_box> children;
    if (!eventually([&] { return (children = display.children(window.id)).size() == 1; },
                    std::chrono::seconds(30))) {
        ADD_FAILURE() << children.size() << " child windows";
        return {};
    }
    const window_box& child = children.front();
    const int border = window.x - 20;
    const int status_bar = window.y - 20 + window.height + border - 500;
    return {child.id, window.x + child.x, window.y + child.y, child.width,
            child.height - status_bar};
}
