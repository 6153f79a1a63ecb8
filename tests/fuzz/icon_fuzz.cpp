// Any bytes as the window icon file: the reader gives a picture of a size it
// accepts, with every pixel present, or none; never a read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/icon_file.h"

namespace {

// The size the program asks for.
const int icon_side = 32;

void check(bool holds)
{
    if (!holds)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string file(reinterpret_cast<const char*>(data), size);
    const std::optional<icon_picture> picture = read_icon(file, icon_side, icon_side);
    if (picture) {
        check(picture->width > 0 && picture->width <= 256);
        check(picture->height > 0 && picture->height <= 256);
        const int pixels = picture->width * picture->height;
        check(picture->rgba.size() == static_cast<std::size_t>(pixels) * 4);
    }
    return 0;
}
