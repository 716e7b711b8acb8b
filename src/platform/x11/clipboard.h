#pragma once
/// The CLIPBOARD selection through GTK, offering one image as image/png and
/// as image/bmp (a BMP file around the device-independent bitmap).

#include "platform/clipboard.h"

namespace platform::x11 {

class GtkClipboard final : public Clipboard {
public:
    /// Needs GTK initialised on the calling (main) thread; the selection is
    /// served by the main loop while this program owns it.
    std::expected<void, std::string> set_image(const codec::Bytes& png, const codec::Bytes& dib) override;
};

/// A BMP file: the 14-byte file header, then the DIB (header and pixels).
codec::Bytes bmp_file_from_dib(const codec::Bytes& dib);

}  // namespace platform::x11
