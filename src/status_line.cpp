#include "status_line.h"

namespace {

const char separator[] = " \xC2\xB7 ";  // a middle dot between blanks

}  // namespace

std::string status_text(const gps_device& fix, std::chrono::steady_clock::time_point)
{
    if (fix.source_label.empty())
        return fix.source_state.empty() ? "looking for the receiver" : fix.source_state;
    std::string text = fix.source_label;
    if (!fix.connected)
        return text + separator + fix.source_state;
    if (fix.source_label.find("://") == std::string::npos)
        text += separator + std::to_string(fix.line_speed) + " baud";
    return text + separator + (fix.fix_active ? "fix" : "no fix");
}
