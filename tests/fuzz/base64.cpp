// Strict Base64: whatever decodes encodes back to the same text, and any
// bytes survive a round trip.
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "codec/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto bytes = codec::base64_decode_strict(text)) {
        if (codec::base64_encode(*bytes) != text) std::abort();
    } else if (bytes.error().empty()) {
        std::abort();
    }
    auto back = codec::base64_decode_strict(codec::base64_encode({data, size}));
    if (!back || !std::equal(back->begin(), back->end(), data, data + size)) std::abort();
    return 0;
}
