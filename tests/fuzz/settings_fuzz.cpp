// Any file as the settings file: whatever it holds, what is read from it is
// written as a text that reads back the same with nothing said, so a file
// Fixwatch writes is never one it complains of.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings.h"

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const loaded_settings loaded =
        parse_settings(std::string(reinterpret_cast<const char*>(data), size));
    const settings& values = loaded.values;
    check(values.recent.size() <= recent_sources_kept);
    check(values.port.size() <= longest_setting);

    const loaded_settings again = parse_settings(settings_text(values));
    check(again.problem.empty());
    check(again.values.port == values.port && again.values.baud == values.baud &&
          again.values.recent == values.recent);
    return 0;
}
