// The capture rectangle a page sends: read from any JSON value; what is read
// writes back as the same rectangle.
#include <cstdlib>

#include "lib/capture_rect_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = app::ArgJson::parse(data, data + size, nullptr, false);
    if (value.is_discarded()) return 0;
    auto rect = app::capture_rect_from_json(value);
    if (!rect) {
        if (rect.error().empty()) std::abort();
        return 0;
    }
    auto again = app::capture_rect_from_json(app::ArgJson::parse(app::to_json(*rect)));
    if (!again || *again != *rect) std::abort();
    return 0;
}
