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

/// What the markers tell about the cost of decoding, read before TurboJPEG
/// allocates anything.
struct Layout {
    bool has_frame = false;
    bool arithmetic = false;
    bool progressive = false;
    std::uint64_t width = 0, height = 0;
    unsigned components = 0;
    unsigned h[4] = {1, 1, 1, 1}, v[4] = {1, 1, 1, 1};
    unsigned first_scan_components = 0;
    std::uint64_t entropy_bytes = 0;  ///< scan data, stuffing and restarts included
};

std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

Layout read_layout(std::span<const std::uint8_t> bytes) {
    Layout out;
    const std::size_t n = bytes.size();
    std::size_t pos = 2;  // after SOI
    while (pos + 1 < n) {
        if (bytes[pos] != 0xFF) {
            break;
        }
        const std::uint8_t marker = bytes[pos + 1];
        pos += 2;
        if (marker == 0xFF) {
            --pos;  // fill byte
            continue;
        }
        if (marker == 0xD9) {
            break;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            continue;
        }
        if (pos + 2 > n) {
            break;
        }
        const std::size_t length = std::size_t{bytes[pos]} << 8 | bytes[pos + 1];
        if (length < 2 || pos + length > n) {
            break;
        }
        const std::uint8_t* seg = bytes.data() + pos + 2;
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof && !out.has_frame && length >= 8) {
            out.has_frame = true;
            out.arithmetic = marker >= 0xC9;
            out.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            out.height = std::uint64_t{seg[1]} << 8 | seg[2];
            out.width = std::uint64_t{seg[3]} << 8 | seg[4];
            out.components = std::min<unsigned>(seg[5], 4);
            for (unsigned c = 0; c < out.components && 8 + 3 * c + 3 <= length; ++c) {
                out.h[c] = std::max(1u, unsigned{seg[7 + 3 * c]} >> 4);
                out.v[c] = std::max(1u, unsigned{seg[7 + 3 * c]} & 15u);
            }
        }
        pos += length;
        if (marker == 0xDA) {
            if (out.first_scan_components == 0 && length >= 3) {
                out.first_scan_components = seg[0];
            }
            // Entropy-coded data runs to the next marker that is not a restart.
            const std::size_t start = pos;
            while (pos + 1 < n && !(bytes[pos] == 0xFF && bytes[pos + 1] != 0 &&
                                    (bytes[pos + 1] < 0xD0 || bytes[pos + 1] > 0xD7))) {
                ++pos;
            }
            if (pos + 1 >= n) {
                pos = n;
            }
            out.entropy_bytes += pos - start;
        }
    }
    return out;
}

/// Blocks of 8 x 8 samples of component c, as libjpeg pads them.
std::uint64_t component_blocks(const Layout& l, unsigned c, bool padded) {
    unsigned hmax = 1, vmax = 1;
    for (unsigned i = 0; i < l.components; ++i) {
        hmax = std::max(hmax, l.h[i]);
        vmax = std::max(vmax, l.v[i]);
    }
    std::uint64_t across = ceil_div(ceil_div(l.width * l.h[c], hmax), 8);
    std::uint64_t down = ceil_div(ceil_div(l.height * l.v[c], vmax), 8);
    if (padded) {
        across = ceil_div(across, l.h[c]) * l.h[c];
        down = ceil_div(down, l.v[c]) * l.v[c];
    }
    return across * down;
}

/// Refuses files whose scan data is too short to code every block, and
/// multi-scan files whose coefficient store and output together pass the
/// memory cap (one RGBA image of max_image_pixels).
std::expected<void, std::string> check_cost(const Layout& l) {
    if (!l.has_frame || l.components == 0) {
        return std::unexpected("JPEG: no frame header");
    }
    std::uint64_t most_blocks = 0, coefficient_bytes = 0;
    for (unsigned c = 0; c < l.components; ++c) {
        most_blocks = std::max(most_blocks, component_blocks(l, c, false));
        coefficient_bytes += component_blocks(l, c, true) * 64 * 2;
    }
    // Huffman coding spends at least one bit on every block of a component;
    // arithmetic coding has no such floor.
    if (!l.arithmetic && l.entropy_bytes * 8 < most_blocks) {
        return std::unexpected("JPEG: image data too short for the image size (truncated file)");
    }
    // A progressive or non-interleaved file is buffered whole as coefficients.
    const bool buffered = l.progressive || l.first_scan_components < l.components;
    if (buffered && l.width * l.height * 4 + coefficient_bytes > max_image_pixels * 4) {
        return std::unexpected("JPEG: image too large to decode in its progressive or multi-scan layout");
    }
    return {};
}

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
    if (auto ok = check_dimensions(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
                                   options.max_pixels);
        !ok) {
        return std::unexpected("JPEG: " + ok.error());
    }
    if (auto ok = check_cost(read_layout(bytes)); !ok) {
        return std::unexpected(ok.error());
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
