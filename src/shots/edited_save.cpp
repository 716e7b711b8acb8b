/*
 * Saves an image edited elsewhere over the shot's own file, in the format its extension names. The
 * Base64 PNG is decoded and checked, re-encoded for that format, and then written through the
 * folder descriptor the path rule returned. The file is then read back to build the list entry the
 * caller shows.
 */
#include "shots/edited_save.h"

#include <filesystem>
#include <system_error>

#include "codec/codec.h"
#include "shots/file_write.h"
#include "shots/folder_open.h"
#include "shots/shots_dir.h"

namespace fs = std::filesystem;

namespace shots {
namespace {

// Only ASCII letters change, so a multibyte UTF-8 extension is left as it was.
std::string ascii_lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

/// The bytes to write for the file's format, or the format's failure text.
std::expected<codec::Bytes, std::string> bytes_for_format(const std::string& ext, codec::Bytes decoded,
                                                          const codec::RgbaImage& image) {
    // The edited bytes are already PNG and were decoded once to check them, so they are written
    // unchanged.
    if (ext == "png") return decoded;
    if (ext == "jpg" || ext == "jpeg") {
        // JPEG carries no alpha channel, hence the conversion to RGB before encoding.
        auto jpeg = codec::encode_jpeg(codec::to_rgb(image), edited_jpeg_quality);
        if (!jpeg) return std::unexpected("JPEG 画像の保存に失敗しました: " + jpeg.error());
        return std::move(*jpeg);
    }
    if (ext == "bmp" || ext == "webp") {
        auto encoded = ext == "bmp" ? codec::encode_bmp(image) : codec::encode_webp(image);
        if (!encoded) return std::unexpected("画像の保存に失敗しました: " + encoded.error());
        return std::move(*encoded);
    }
    if (ext == "gif") {
        return std::unexpected(std::string("GIFアニメーションを保持できないため、GIF形式への上書き保存はできません"));
    }
    return std::unexpected(std::string("この画像形式には上書き保存できません"));
}

}  // namespace

std::expected<ShotEntry, std::string> save_edited_shot(platform::Services& services, std::string_view path,
                                                       std::string_view png_base64) {
    auto shot = resolve_shot_in_folder(services.shell, path, save_texts);
    if (!shot) return std::unexpected(shot.error());
    const fs::path& file = shot->canonical;

    auto decoded = codec::base64_decode_strict(png_base64);
    if (!decoded) return std::unexpected("画像データの解読に失敗しました: " + decoded.error());
    // Decoding confirms the payload is an image before anything on disk is touched.
    auto image = codec::decode_any(*decoded);
    if (!image) return std::unexpected("編集画像を読み込めません: " + image.error());

    // The format follows the file's extension regardless of case: "Shot.PNG" counts as png.
    auto bytes = bytes_for_format(ascii_lower(path_extension(file)), std::move(*decoded), *image);
    if (!bytes) return std::unexpected(bytes.error());
    image = {};

    // Written and read back from the folder the rule accepted, no link
    // followed: a link swapped in after the check is never written through.
    auto parent = open_folder_at(shot->folder.fd.get(), shot->relative.parent_path());
    if (!parent) return std::unexpected("保存に失敗しました: " + describe(parent.error()));
    // The file is the user's only copy: a failed write must leave it whole.
    auto written = replace_file_contents_at(parent->get(), shot->relative.filename(), *bytes);
    if (!written) return std::unexpected("保存に失敗しました: " + describe(written.error()));
    // The encoded bytes are freed before the read-back, so the two copies are never held together.
    bytes = {};

    // The entry is read back through the same folder descriptor, so it shows what actually landed
    // on disk.
    auto reread = open_regular_at(shot->folder.fd.get(), shot->relative);
    if (!reread) return std::unexpected(describe(reread.error()));
    auto url = image_data_url(reread->get(), file);
    if (!url) return std::unexpected(url.error());
    // The entry is stamped with the clock's current time; from_capture is then set from the file
    // name alone.
    ShotEntry entry = shot_entry_written_now(file, std::move(*url), services.clock.now(), "shot", false);
    entry.from_capture = is_capture_file_name(entry.file_name);
    return entry;
}

}  // namespace shots
