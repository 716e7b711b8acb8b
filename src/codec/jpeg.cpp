// JPEG through TurboJPEG. Decoding is strict: a warning (truncated or
// damaged data) is an error, so a broken file never shows as a grey smear.

#include <algorithm>
#include <memory>

#include <turbojpeg.h>

#include "codec/formats.h"
#include "codec/image_limits.h"

namespace codec {
namespace {

struct HandleDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

std::string jpeg_error(tjhandle handle) { return std::string("JPEG: ") + tjGetErrorStr2(handle); }

}  // namespace

DecodeResult decode_jpeg(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    Handle handle(tjInitDecompress());
    if (!handle) {
        return std::unexpected("JPEG: decoder initialisation failed");
    }
    if (bytes.size() > 0xFFFFFFFFu) {
        return std::unexpected("JPEG: file too large");
    }
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), bytes.data(), size, &width, &height, &subsampling, &colorspace) != 0) {
        return std::unexpected(jpeg_error(handle.get()));
    }
    if (width <= 0 || height <= 0) {
        return std::unexpected("JPEG: invalid image size");
    }
    auto image = make_rgba(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), options.max_pixels);
    if (!image) {
        return std::unexpected("JPEG: " + image.error());
    }
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS | TJFLAG_ACCURATEDCT;
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    // CMYK decodes into the same 4-byte layout and is turned into RGB in place.
    if (tjDecompress2(handle.get(), bytes.data(), size, image->pixels.data(), width, width * 4, height,
                      cmyk ? TJPF_CMYK : TJPF_RGBA, flags) != 0) {
        return std::unexpected(jpeg_error(handle.get()));
    }
    if (cmyk) {
        // Adobe writes CMYK inverted, which is what nearly every CMYK JPEG is:
        // the stored values already are the "light" left by each ink.
        auto* p = image->pixels.data();
        for (std::size_t i = 0, n = image->pixels.size(); i < n; i += 4) {
            unsigned c = p[i], m = p[i + 1], y = p[i + 2], k = p[i + 3];
            p[i] = static_cast<std::uint8_t>((c * k + 127) / 255);
            p[i + 1] = static_cast<std::uint8_t>((m * k + 127) / 255);
            p[i + 2] = static_cast<std::uint8_t>((y * k + 127) / 255);
            p[i + 3] = 255;
        }
    }
    return std::move(*image);
}

std::expected<Bytes, std::string> encode_jpeg(const RgbImage& image, int quality) {
    if (auto ok = check_buffer(image.width, image.height, image.pixels.size(), 3); !ok) {
        return std::unexpected("cannot encode JPEG: " + ok.error());
    }
    if (image.width > 65500 || image.height > 65500) {
        return std::unexpected("cannot encode JPEG: JPEG allows at most 65500 pixels per side");
    }
    quality = std::clamp(quality, 1, 100);
    Handle handle(tjInitCompress());
    if (!handle) {
        return std::unexpected("JPEG: encoder initialisation failed");
    }
    // Full chroma at high quality keeps coloured text and UI edges crisp.
    const int subsampling = quality >= 90 ? TJSAMP_444 : TJSAMP_420;
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    int rc = tjCompress2(handle.get(), image.pixels.data(), static_cast<int>(image.width),
                         static_cast<int>(image.width * 3), static_cast<int>(image.height), TJPF_RGB, &out, &out_size,
                         subsampling, quality, TJFLAG_ACCURATEDCT);
    std::unique_ptr<unsigned char, decltype(&tjFree)> owned(out, &tjFree);
    if (rc != 0) {
        return std::unexpected(jpeg_error(handle.get()));
    }
    try {
        return Bytes(out, out + out_size);
    } catch (const std::bad_alloc&) {
        return std::unexpected("cannot encode JPEG: out of memory");
    }
}

}  // namespace codec
