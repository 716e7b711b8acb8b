/*
 * Saves an image to a file, choosing the format from the path's extension and writing the encoded
 * bytes.
 */
#include "codec/codec.h"

namespace codec {

std::expected<void, std::string> save_image(const RgbaImage& image, const std::filesystem::path& path) {
    return save_image(image, path, EncodeOptions{});
}

std::expected<void, std::string> save_image(const RgbaImage& image, const std::filesystem::path& path,
                                            const EncodeOptions& options) {
    auto ext = path.extension().string();
    // extension() keeps the leading dot, so "shot.png" gives ".png" and the lookup gets "png"; a
    // path with no extension passes the empty string unchanged.
    auto format = format_from_extension(ext.empty() ? ext : ext.substr(1));
    if (!format) {
        return std::unexpected("unsupported image file extension \"" + ext + "\"");
    }
    auto bytes = encode(image, *format, options);
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    return write_file_bytes(path, *bytes);
}

}  // namespace codec
