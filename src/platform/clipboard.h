#pragma once
/// Clipboard facility: places one image on the clipboard in two forms.

#include <expected>
#include <string>

#include "codec/codec.h"

namespace platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    /// Offers the PNG bytes and the device-independent bitmap bytes of one image.
    virtual std::expected<void, std::string> set_image(const codec::Bytes& png, const codec::Bytes& dib) = 0;
};

}  // namespace platform
