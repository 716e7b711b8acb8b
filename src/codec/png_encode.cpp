// PNG writer for new shots: 8-bit RGBA, Paeth filter, one zlib stream deflated
// in parallel horizontal strips (each strip ends on a byte boundary with a
// sync flush, the last with Z_FINISH; Adler-32s joined with adler32_combine).
// libdeflate cannot end a block without marking it final, so zlib deflates.
// Paeth turns flat areas and smooth gradients into zero runs; batches made
// mostly of zeros are deflated with Z_RLE, whose distance-1 matches cost a
// bit or two each where the fast levels' sparse hashing picks long, costly
// distances.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <libdeflate.h>  // only for its SIMD Adler-32; zlib's is several times slower
#include <zlib.h>

#include "codec/codec.h"
#include "codec/image_limits.h"
#include "codec/parallel.h"

namespace codec {
namespace {

constexpr std::uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t filter_none = 0;
constexpr std::uint8_t filter_up = 2;
constexpr std::uint8_t filter_paeth = 4;
constexpr std::size_t deflate_window = 32768;
// Strips below this much filtered data cost more in thread hand-off and flush
// overhead than they gain.
constexpr std::uint64_t min_strip_bytes = 256 * 1024;
// A few strips per thread even out uneven content (flat areas deflate faster).
constexpr unsigned strips_per_thread = 4;
constexpr std::size_t batch_bytes = 64 * 1024;
// A batch at least this many percent zero bytes is deflated as runs.
constexpr std::size_t run_batch_percent = 95;

void put_u32(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

void append_u32(Bytes& out, std::uint32_t value) {
    std::uint8_t b[4];
    put_u32(b, value);
    out.insert(out.end(), b, b + 4);
}

void append_chunk(Bytes& out, const char type[4], const std::uint8_t* data, std::uint32_t size) {
    append_u32(out, size);
    const auto* type_bytes = reinterpret_cast<const std::uint8_t*>(type);
    out.insert(out.end(), type_bytes, type_bytes + 4);
    out.insert(out.end(), data, data + size);
    uLong crc = crc32(0, type_bytes, 4);
    if (size > 0) {  // zlib answers 0 for a null buffer, whatever the running value
        crc = crc32(crc, data, size);
    }
    append_u32(out, static_cast<std::uint32_t>(crc));
}

/// Paeth filter of one row: filter byte, then each byte minus the Paeth
/// predictor of its left, upper and upper-left neighbours (same channel).
/// The first row has no row above and goes unfiltered.
void filter_row(std::uint8_t* __restrict out, const std::uint8_t* __restrict row,
                const std::uint8_t* __restrict above, std::size_t row_bytes) {
    if (!above) {
        out[0] = filter_none;
        std::memcpy(out + 1, row, row_bytes);
        return;
    }
    out[0] = filter_paeth;
    ++out;
    std::size_t i = 0;
    // The first pixel has no left neighbour: Paeth picks the byte above.
    for (; i < row_bytes && i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
    }
    // Eight bytes at a time in 16-bit lanes (GCC vector extension: SSE2/NEON,
    // no intrinsics). The predictor reads only unfiltered pixels, so lanes are
    // independent.
    using Narrow = std::uint8_t __attribute__((vector_size(8)));
    using Wide = std::int16_t __attribute__((vector_size(16)));
    for (; i + 8 <= row_bytes; i += 8) {
        Narrow left, up, up_left, here;
        std::memcpy(&left, row + i - 4, 8);
        std::memcpy(&up, above + i, 8);
        std::memcpy(&up_left, above + i - 4, 8);
        std::memcpy(&here, row + i, 8);
        const Wide a = __builtin_convertvector(left, Wide);
        const Wide b = __builtin_convertvector(up, Wide);
        const Wide c = __builtin_convertvector(up_left, Wide);
        Wide pa = b - c;
        Wide pb = a - c;
        Wide pc = pa + pb;
        pa = pa < 0 ? -pa : pa;
        pb = pb < 0 ? -pb : pb;
        pc = pc < 0 ? -pc : pc;
        const Wide predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        const Narrow filtered = here - __builtin_convertvector(predictor, Narrow);
        std::memcpy(out + i, &filtered, 8);
    }
    for (; i < row_bytes; ++i) {
        const int a = row[i - 4];
        const int b = above[i];
        const int c = above[i - 4];
        const int pa = std::abs(b - c);
        const int pb = std::abs(a - c);
        const int pc = std::abs(a + b - 2 * c);
        const int predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        out[i] = static_cast<std::uint8_t>(row[i] - predictor);
    }
}

/// Up filter of one row: filter byte, then each byte minus the one above.
void filter_row_up(std::uint8_t* __restrict out, const std::uint8_t* __restrict row,
                   const std::uint8_t* __restrict above, std::size_t row_bytes) {
    out[0] = filter_up;
    for (std::size_t i = 0; i < row_bytes; ++i) out[1 + i] = static_cast<std::uint8_t>(row[i] - above[i]);
}

/// The first row goes unfiltered whatever the filter.
void filter_any(PngFilter filter, std::uint8_t* out, const std::uint8_t* row, const std::uint8_t* above,
                std::size_t row_bytes) {
    if (above && filter == PngFilter::up) return filter_row_up(out, row, above, row_bytes);
    filter_row(out, row, above, row_bytes);
}

std::size_t count_zeros(const std::uint8_t* data, std::size_t size) {
    using Lanes = std::uint8_t __attribute__((vector_size(16)));
    std::size_t zeros = 0;
    std::size_t i = 0;
    while (i + 16 <= size) {
        Lanes counts{};
        // At most 255 rounds, so the byte counters cannot wrap.
        for (unsigned k = 0; k < 255 && i + 16 <= size; ++k, i += 16) {
            Lanes v;
            std::memcpy(&v, data + i, 16);
            counts -= reinterpret_cast<Lanes>(v == 0);  // a true lane is all ones, -1
        }
        for (unsigned k = 0; k < 16; ++k) {
            zeros += counts[k];
        }
    }
    for (; i < size; ++i) {
        zeros += data[i] == 0;
    }
    return zeros;
}

struct Strip {
    std::uint32_t first_row = 0;
    std::uint32_t end_row = 0;
    std::unique_ptr<std::uint8_t[]> data;  ///< compressed bytes (zlib header included in the first)
    std::size_t size = 0;
    std::size_t capacity = 0;
    uLong adler = 1;      ///< Adler-32 of this strip's filtered bytes
    uLong filtered = 0;   ///< count of filtered bytes
    std::string error;
};

struct Job {
    const std::uint8_t* pixels;   ///< the first row to encode
    std::size_t row_bytes;
    int level;
    PngFilter filter;
};

void deflate_strip(const Job& job, Strip& strip, bool first, bool last) {
    const std::size_t row_bytes = job.row_bytes;
    const std::size_t filtered_row = row_bytes + 1;
    const std::uint8_t* pixels = job.pixels;
    auto row_at = [&](std::uint32_t y) { return pixels + static_cast<std::size_t>(y) * row_bytes; };

    z_stream zs{};
    if (deflateInit2(&zs, job.level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        strip.error = "deflate initialisation failed";
        return;
    }
    struct Ender {
        z_stream* zs;
        ~Ender() { deflateEnd(zs); }
    } ender{&zs};

    // Rows are filtered into a small buffer and handed to deflate in batches,
    // so narrow images do not pay one deflate call per row.
    const std::size_t batch_rows = std::max<std::size_t>(1, batch_bytes / filtered_row);
    std::unique_ptr<std::uint8_t[]> buffer;
    try {
        std::size_t dict_rows = 0;
        if (!first) {
            dict_rows = std::min<std::size_t>(strip.first_row, (deflate_window + filtered_row - 1) / filtered_row);
        }
        buffer.reset(new std::uint8_t[std::max(dict_rows, batch_rows) * filtered_row]);
        // Prime the window with the tail of the previous strip so matches can
        // reach across the seam, as one serial stream would.
        if (dict_rows > 0) {
            const std::size_t dict_size = dict_rows * filtered_row;
            for (std::size_t i = 0; i < dict_rows; ++i) {
                const auto y = static_cast<std::uint32_t>(strip.first_row - dict_rows + i);
                filter_any(job.filter, buffer.get() + i * filtered_row, row_at(y), y ? row_at(y - 1) : nullptr, row_bytes);
            }
            const std::size_t use = std::min(dict_size, deflate_window);
            if (deflateSetDictionary(&zs, buffer.get() + dict_size - use, static_cast<uInt>(use)) != Z_OK) {
                strip.error = "deflate dictionary failed";
                return;
            }
        }
        const std::uint64_t raw = std::uint64_t{strip.end_row - strip.first_row} * filtered_row;
        strip.capacity = deflateBound(&zs, static_cast<uLong>(raw)) + 64;
        strip.data.reset(new std::uint8_t[strip.capacity]);
    } catch (const std::bad_alloc&) {
        strip.error = "out of memory";
        return;
    }

    std::size_t pos = 0;
    if (first) {
        // zlib header: deflate with a 32K window; the level hint only informs.
        strip.data[0] = 0x78;
        strip.data[1] = job.level <= 1 ? 0x01 : job.level <= 5 ? 0x5e : job.level == 6 ? 0x9c : 0xda;
        pos = 2;
    }
    zs.next_out = strip.data.get() + pos;
    // Room stays for the Adler-32 trailer after the last strip.
    zs.avail_out = static_cast<uInt>(std::min<std::size_t>(strip.capacity - pos - 4, 0xFFFFFFFFu));

    std::uint32_t adler = 1;
    // Runs pay off at the fast levels; higher levels find the same matches.
    const bool choose_strategy = job.level >= 1 && job.level <= 3;
    int strategy = Z_DEFAULT_STRATEGY;
    for (std::uint32_t y = strip.first_row; y < strip.end_row;) {
        const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(batch_rows, strip.end_row - y));
        for (std::uint32_t k = 0; k < count; ++k, ++y) {
            filter_any(job.filter, buffer.get() + k * filtered_row, row_at(y), y ? row_at(y - 1) : nullptr, row_bytes);
        }
        const std::size_t size = count * filtered_row;
        if (choose_strategy) {
            const int wanted = count_zeros(buffer.get(), size) * 100 >= size * run_batch_percent ? Z_RLE
                                                                                                 : Z_DEFAULT_STRATEGY;
            if (wanted != strategy) {
                // Ends the current block (not the stream) with no new input pending.
                zs.avail_in = 0;
                if (deflateParams(&zs, job.level, wanted) != Z_OK) {
                    strip.error = "deflate parameters failed";
                    return;
                }
                strategy = wanted;
            }
        }
        adler = libdeflate_adler32(adler, buffer.get(), size);
        const int flush = y < strip.end_row ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        zs.next_in = buffer.get();
        zs.avail_in = static_cast<uInt>(size);
        const int rc = deflate(&zs, flush);
        // Output never fills up (deflateBound); a full buffer would mean a flush left undone.
        const bool ok = (flush == Z_FINISH ? rc == Z_STREAM_END : rc == Z_OK) && zs.avail_in == 0 && zs.avail_out > 0;
        if (!ok) {
            strip.error = "deflate failed";
            return;
        }
    }
    strip.size = static_cast<std::size_t>(zs.next_out - strip.data.get());
    strip.adler = adler;
    strip.filtered = static_cast<uLong>(static_cast<std::uint64_t>(strip.end_row - strip.first_row) * filtered_row);
}

struct Extent {
    std::uint32_t width;
    std::uint32_t height;
};

/// `image.height` rows of `image.width` RGBA8 pixels from `pixels`, checked by the caller.
std::expected<Bytes, std::string> encode_rows(const std::uint8_t* pixels, const Extent image,
                                              const PngOptions& options) {
    const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 4;
    const std::size_t filtered_row = row_bytes + 1;
    const std::uint64_t total = static_cast<std::uint64_t>(filtered_row) * image.height;
    const unsigned threads = resolve_thread_count(options.threads);

    std::uint64_t strip_count = 1;
    if (options.strip_rows != 0) {
        strip_count = (image.height + std::uint64_t{options.strip_rows} - 1) / options.strip_rows;
    } else if (threads > 1) {
        strip_count = std::min<std::uint64_t>(std::uint64_t{threads} * strips_per_thread,
                                              std::max<std::uint64_t>(1, total / min_strip_bytes));
    }
    strip_count = std::clamp<std::uint64_t>(strip_count, 1, image.height);
    const std::uint32_t rows_per_strip =
        static_cast<std::uint32_t>((image.height + strip_count - 1) / strip_count);
    strip_count = (image.height + rows_per_strip - 1) / rows_per_strip;

    std::vector<Strip> strips;
    try {
        strips.resize(strip_count);
    } catch (const std::bad_alloc&) {
        return std::unexpected("cannot encode PNG: out of memory");
    }
    for (std::uint64_t i = 0; i < strip_count; ++i) {
        strips[i].first_row = static_cast<std::uint32_t>(i * rows_per_strip);
        strips[i].end_row = static_cast<std::uint32_t>(std::min<std::uint64_t>(image.height, (i + 1) * rows_per_strip));
    }

    const int level = options.compression_level < 0 ? 6 : std::min(options.compression_level, 9);
    const Job job{pixels, row_bytes, level, options.filter};
    parallel_for(strips.size(), threads, [&](std::size_t i) {
        deflate_strip(job, strips[i], i == 0, i + 1 == strips.size());
    });

    uLong adler = strips[0].adler;
    std::uint64_t compressed = 0;
    for (std::size_t i = 0; i < strips.size(); ++i) {
        if (!strips[i].error.empty()) {
            return std::unexpected("cannot encode PNG: " + strips[i].error);
        }
        if (i > 0) {
            adler = adler32_combine(adler, strips[i].adler, static_cast<z_off_t>(strips[i].filtered));
        }
        compressed += strips[i].size;
    }

    Bytes out;
    try {
        out.reserve(static_cast<std::size_t>(8 + 25 + compressed + 4 + strips.size() * 12 + 12));
    } catch (const std::bad_alloc&) {
        return std::unexpected("cannot encode PNG: out of memory");
    }
    out.insert(out.end(), png_signature, png_signature + 8);
    std::uint8_t ihdr[13];
    put_u32(ihdr, image.width);
    put_u32(ihdr + 4, image.height);
    ihdr[8] = 8;   // bit depth
    ihdr[9] = 6;   // RGBA
    ihdr[10] = 0;  // deflate
    ihdr[11] = 0;  // adaptive filtering
    ihdr[12] = 0;  // not interlaced
    append_chunk(out, "IHDR", ihdr, sizeof ihdr);

    // One IDAT per strip; the stream's Adler-32 closes the last one.
    for (std::size_t i = 0; i < strips.size(); ++i) {
        Strip& strip = strips[i];
        if (i + 1 == strips.size()) {
            put_u32(strip.data.get() + strip.size, static_cast<std::uint32_t>(adler));
            strip.size += 4;
        }
        if (strip.size > 0x7FFFFFFFu) {
            return std::unexpected("cannot encode PNG: image data too large");
        }
        append_chunk(out, "IDAT", strip.data.get(), static_cast<std::uint32_t>(strip.size));
        strip.data.reset();
    }
    append_chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace

std::expected<Bytes, std::string> encode_png(const RgbaImage& image, const PngOptions& options) {
    if (auto ok = check_buffer(image.width, image.height, image.pixels.size(), 4); !ok) {
        return std::unexpected("cannot encode PNG: " + ok.error());
    }
    return encode_rows(image.pixels.data(), {image.width, image.height}, options);
}

std::expected<Bytes, std::string> encode_png_rows(const RgbaImage& image, std::uint32_t first_row, std::uint32_t rows,
                                                  const PngOptions& options) {
    if (auto ok = check_buffer(image.width, image.height, image.pixels.size(), 4); !ok) {
        return std::unexpected("cannot encode PNG: " + ok.error());
    }
    if (rows == 0 || first_row >= image.height || rows > image.height - first_row) {
        return std::unexpected(std::string("cannot encode PNG: rows outside the image"));
    }
    return encode_rows(image.pixels.data() + static_cast<std::size_t>(first_row) * image.width * 4,
                       {image.width, rows}, options);
}

}  // namespace codec
