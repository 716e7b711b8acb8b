#pragma once
/// Clipboard for tests: keeps the last image offered, or fails on request.

#include <optional>
#include <string>

#include "platform/clipboard.h"

namespace platform::fake {

class FakeClipboard final : public Clipboard {
public:
    codec::Bytes png;
    codec::Bytes dib;
    int writes = 0;
    std::optional<std::string> error;

    std::expected<void, std::string> set_image(const codec::Bytes& png_bytes, const codec::Bytes& dib_bytes) override {
        if (error) return std::unexpected(*error);
        png = png_bytes;
        dib = dib_bytes;
        ++writes;
        return {};
    }
};

}  // namespace platform::fake
