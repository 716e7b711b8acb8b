/*
 * Builds test inputs with the format libraries directly (libspng, TurboJPEG, giflib, libwebp)
 * rather than through the codec under test, plus file, shell and comparison helpers. Each encoder
 * turns a plain description (a PngSpec, raw pixel bytes, a list of GifFrame, or RgbaImage frames)
 * into a complete file held in Bytes. Where a library call's failure is checked, the encoder
 * throws std::runtime_error. pattern supplies the deterministic RGBA content most tests feed to
 * these encoders, and max_channel_difference compares decoded results. TempDir, read_file and
 * write_file give tests a scratch folder that disappears when the TempDir is destroyed.
 */
#include "fixtures.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>

#include <gif_lib.h>
#include <spng.h>
#include <turbojpeg.h>
#include <webp/encode.h>
#include <webp/mux.h>

namespace codec_test {

// Red and green follow x and y and wrap through the uint8_t cast; blue takes one mt19937 draw per
// pixel in row-major order, so the same seed always yields the same image. Unless opaque, alpha is
// 0 where x + y is a multiple of 5 and otherwise 40 + (x * y) % 216, in 40..255; e.g. x=1, y=2
// gives 42.
RgbaImage pattern(std::uint32_t width, std::uint32_t height, bool opaque, std::uint32_t seed) {
    RgbaImage img;
    img.width = width;
    img.height = height;
    // Widening to size_t before multiplying keeps width * height * 4 from wrapping in 32 bits.
    img.pixels.resize(std::size_t{width} * height * 4);
    std::mt19937 rng(seed);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = img.pixels.data() + (std::size_t{y} * width + x) * 4;
            p[0] = static_cast<std::uint8_t>(x * 7 + y * 3);
            p[1] = static_cast<std::uint8_t>(y * 11 + (x / 3) * 5);
            p[2] = static_cast<std::uint8_t>(rng());
            p[3] = opaque ? 255 : static_cast<std::uint8_t>((x + y) % 5 == 0 ? 0 : 40 + (x * y) % 216);
        }
    }
    return img;
}

Bytes spng_encode(const PngSpec& spec) {
    // The context is freed on every exit, including the throws below.
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = spec.width;
    ihdr.height = spec.height;
    ihdr.bit_depth = spec.bit_depth;
    ihdr.color_type = spec.color_type;
    ihdr.interlace_method = spec.interlaced ? 1 : 0;
    if (spng_set_ihdr(ctx.get(), &ihdr) != 0) {
        throw std::runtime_error("spng_set_ihdr");
    }
    if (!spec.palette_rgb.empty()) {
        spng_plte plte{};
        // Three bytes make one palette entry; a trailing partial entry is ignored.
        plte.n_entries = static_cast<std::uint32_t>(spec.palette_rgb.size() / 3);
        for (std::uint32_t i = 0; i < plte.n_entries; ++i) {
            plte.entries[i] = {spec.palette_rgb[i * 3], spec.palette_rgb[i * 3 + 1], spec.palette_rgb[i * 3 + 2], 0};
        }
        spng_set_plte(ctx.get(), &plte);
    }
    // One tRNS chunk carries either the palette alphas or the grey key; gray falls back to 0 when
    // only palette alphas are given.
    if (!spec.palette_alpha.empty() || spec.trns_grey) {
        spng_trns trns{};
        trns.n_type3_entries = static_cast<std::uint32_t>(spec.palette_alpha.size());
        std::copy(spec.palette_alpha.begin(), spec.palette_alpha.end(), trns.type3_alpha);
        trns.gray = spec.trns_grey.value_or(0);
        spng_set_trns(ctx.get(), &trns);
    }
    // libspng takes 16-bit samples in host order; the spec holds them as the file does.
    Bytes rows = spec.scanlines;
    // The scanlines are copied so the swap leaves the caller's spec untouched; bytes swap
    // pairwise, e.g. a sample stored 0x12 0x34 is passed as 0x34 0x12 on a little-endian host.
    if (spec.bit_depth == 16 && std::endian::native == std::endian::little) {
        for (std::size_t i = 0; i + 1 < rows.size(); i += 2) {
            std::swap(rows[i], rows[i + 1]);
        }
    }
    // SPNG_ENCODE_FINALIZE writes the closing chunks, so the buffer holds a complete file.
    int rc = spng_encode_image(ctx.get(), rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (rc != 0) {
        throw std::runtime_error(std::string("spng_encode_image: ") + spng_strerror(rc));
    }
    size_t len = 0;
    int error = 0;
    // The buffer now belongs to the caller and is released with std::free once copied.
    auto* buf = static_cast<std::uint8_t*>(spng_get_png_buffer(ctx.get(), &len, &error));
    Bytes out(buf, buf + len);
    std::free(buf);
    return out;
}

std::optional<RgbaImage> spng_decode_rgba(const Bytes& png) {
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
    spng_set_png_buffer(ctx.get(), png.data(), png.size());
    spng_ihdr ihdr{};
    // Reading the header first turns a broken signature or IHDR into nullopt before any buffer is
    // sized.
    if (spng_get_ihdr(ctx.get(), &ihdr) != 0) {
        return std::nullopt;
    }
    size_t size = 0;
    // RGBA8 output is width * height * 4 bytes whatever the stored colour type or depth.
    spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
    RgbaImage img;
    img.width = ihdr.width;
    img.height = ihdr.height;
    img.pixels.resize(size);
    // SPNG_DECODE_TRNS turns tRNS entries into alpha, so palette and grey-key transparency show in
    // channel 3.
    if (spng_decode_image(ctx.get(), img.pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
        return std::nullopt;
    }
    return img;
}

Bytes jpeg_encode(const Bytes& pixels, int width, int height, int pixel_format, int subsampling, int quality) {
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Pitch 0 means rows are packed tightly; the library allocates out.
    int rc = tjCompress2(handle, pixels.data(), width, 0, height, pixel_format, &out, &size, subsampling, quality, 0);
    Bytes bytes;
    if (rc == 0) {
        bytes.assign(out, out + size);
    }
    // Both library objects are released before any throw.
    tjFree(out);
    tjDestroy(handle);
    if (rc != 0) {
        throw std::runtime_error("tjCompress2 failed");
    }
    return bytes;
}

namespace {

// giflib output callback: UserData is the Bytes given to EGifOpen, and returning size reports
// every byte as taken.
int write_to_vector(GifFileType* gif, const GifByteType* data, int size) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + size);
    return size;
}

// GIF colour tables hold a power-of-two count of at least 2, so the count is rounded up; e.g. 3
// colours give a 4-entry table whose last entry stays zero. The caller frees the map with
// GifFreeMapObject.
ColorMapObject* make_map(const std::vector<std::uint8_t>& rgb) {
    int count = static_cast<int>(rgb.size() / 3);
    int size = 2;
    while (size < count) {
        size *= 2;
    }
    std::vector<GifColorType> colors(static_cast<std::size_t>(size));
    for (int i = 0; i < count; ++i) {
        colors[static_cast<std::size_t>(i)] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]};
    }
    return GifMakeMapObject(size, colors.data());
}

}  // namespace

Bytes gif_encode(int screen_width, int screen_height, const std::vector<std::uint8_t>& global_rgb,
                 const std::vector<GifFrame>& frames) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, write_to_vector, &error);
    if (!gif) {
        throw std::runtime_error("EGifOpen");
    }
    // true selects GIF89a, which the graphics control extensions below need.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = global_rgb.empty() ? nullptr : make_map(global_rgb);
    EGifPutScreenDesc(gif, screen_width, screen_height, 8, 0, global);
    for (const auto& frame : frames) {
        // A control block applies to the image that follows it, so it is written before the
        // descriptor, and only for frames with a transparent index.
        if (frame.transparent >= 0) {
            GraphicsControlBlock gcb{};
            gcb.TransparentColor = frame.transparent;
            gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
            GifByteType ext[4];
            auto len = EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext);
        }
        ColorMapObject* local = frame.local_rgb.empty() ? nullptr : make_map(frame.local_rgb);
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local);
        // Copied because EGifPutLine takes a non-const pointer; indices must hold width * height
        // entries.
        auto indices = frame.indices;
        // giflib expects rows in file order: interlaced files store them by pass.
        std::vector<int> order;
        if (frame.interlaced) {
            // The four GIF interlace passes; for height 10 rows go out as 0, 8, 4, 2, 6, 1, 3, 5,
            // 7, 9.
            const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int row = start[pass]; row < frame.height; row += step[pass]) {
                    order.push_back(row);
                }
            }
        } else {
            for (int row = 0; row < frame.height; ++row) {
                order.push_back(row);
            }
        }
        for (int row : order) {
            EGifPutLine(gif, indices.data() + static_cast<std::size_t>(row) * frame.width, frame.width);
        }
        // Each local table is freed after its rows are written; the global one only after the file
        // is closed.
        if (local) {
            GifFreeMapObject(local);
        }
    }
    // Closing writes the trailer and frees gif.
    EGifCloseFile(gif, &error);
    if (global) {
        GifFreeMapObject(global);
    }
    return out;
}

Bytes webp_animation(const std::vector<RgbaImage>& frames) {
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    // The canvas takes the first frame's size.
    WebPAnimEncoder* enc = WebPAnimEncoderNew(static_cast<int>(frames[0].width), static_cast<int>(frames[0].height),
                                              &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    for (const auto& frame : frames) {
        WebPPicture pic;
        WebPPictureInit(&pic);
        pic.use_argb = 1;
        pic.width = static_cast<int>(frame.width);
        pic.height = static_cast<int>(frame.height);
        WebPPictureImportRGBA(&pic, frame.pixels.data(), static_cast<int>(frame.width * 4));
        WebPAnimEncoderAdd(enc, &pic, timestamp, &config);
        WebPPictureFree(&pic);
        // Frames are 100 ms apart.
        timestamp += 100;
    }
    // A null frame ends the animation and sets the last frame's duration from this timestamp.
    WebPAnimEncoderAdd(enc, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(enc, &data);
    Bytes out(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(enc);
    return out;
}

Bytes webp_lossy(const RgbaImage& image) {
    // Alpha is dropped first; quality 90, stride three bytes per pixel.
    auto rgb = codec::to_rgb(image);
    std::uint8_t* out = nullptr;
    size_t size = WebPEncodeRGB(rgb.pixels.data(), static_cast<int>(rgb.width), static_cast<int>(rgb.height),
                                static_cast<int>(rgb.width * 3), 90, &out);
    Bytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

TempDir::TempDir() {
    // mkdtemp rewrites the XXXXXX in place, so the string serves as writable storage and then as
    // the folder path.
    std::string tmpl = (std::filesystem::temp_directory_path() / "codec-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        throw std::runtime_error("mkdtemp");
    }
    path = tmpl;
}

TempDir::~TempDir() {
    // Errors are swallowed so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::filesystem::path> imagemagick() {
    // The packaged binary; a "convert" earlier in PATH may be a wrapper that
    // flattens transparency.
    for (const char* candidate : {"/usr/bin/convert", "/usr/bin/magick"}) {
        // Fixed absolute paths, convert tried before magick; the first that exists wins.
        if (std::filesystem::exists(candidate)) {
            return std::filesystem::path(candidate);
        }
    }
    return std::nullopt;
}

// Output is discarded to keep test logs quiet; only a zero status from std::system counts as
// success.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

int max_channel_difference(const RgbaImage& a, const RgbaImage& b) {
    // 1000 exceeds any real channel difference (at most 255), so a size mismatch fails every
    // tolerance check.
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) {
        return 1000;
    }
    int worst = 0;
    // Alpha bytes are compared too.
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        worst = std::max(worst, std::abs(int{a.pixels[i]} - int{b.pixels[i]}));
    }
    return worst;
}

}  // namespace codec_test
