/*
 * Decodes the image of a resolved shot. The codec format comes from the file's extension, and the
 * bytes are read from a regular file opened relative to the shot's folder descriptor, not by its
 * canonical path.
 */
#include "shots/shot_image.h"

#include "shots/file_write.h"
#include "shots/shots_dir.h"

namespace shots {

std::expected<codec::RgbaImage, std::string> decode_shot_image(const ResolvedShot& shot) {
    const std::string ext = path_extension(shot.canonical);
    const auto format = codec::format_from_extension(ext);
    if (!format) return std::unexpected("unsupported image file extension \"." + ext + "\"");
    auto fd = open_regular_at(shot.folder.fd.get(), shot.relative);
    if (!fd) return std::unexpected(describe(fd.error()));
    auto bytes = codec::read_fd_bytes(fd->get());
    if (!bytes) return std::unexpected(bytes.error());
    return codec::decode(*bytes, *format);
}

}  // namespace shots
