#include "lib/frozen_screen.h"

#include <charconv>
#include <memory>

#include "lib/capture_opening.h"

namespace app {
namespace {

// Serial 7 and band 2 give /frozen/7/2.png, which parse_name reads back.
std::string url_of(std::uint64_t serial, std::size_t index) {
    return std::string(frozen_screen_prefix) + std::to_string(serial) + "/" + std::to_string(index) + std::string(frozen_screen_suffix);
}

/// "<serial>/<index>.png" -> the two numbers; nullopt for anything else.
std::optional<std::pair<std::uint64_t, std::size_t>> parse_name(std::string_view name) {
    const auto slash = name.find('/');
    constexpr std::string_view suffix = frozen_screen_suffix;
    if (slash == std::string_view::npos || !name.ends_with(suffix)) return std::nullopt;
    const std::string_view serial_text = name.substr(0, slash);
    const std::string_view index_text = name.substr(slash + 1, name.size() - slash - 1 - suffix.size());
    std::uint64_t serial = 0;
    std::size_t index = 0;
    auto read = [](std::string_view text, auto& out) {
        if (text.empty()) return false;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
        // No sign, space or trailing text is accepted, so "7/2x.png" and "7/-2.png" give nullopt,
        // as does an empty part such as "7/.png".
        return error == std::errc{} && end == text.data() + text.size();
    };
    if (!read(serial_text, serial) || !read(index_text, index)) return std::nullopt;
    return std::pair{serial, index};
}

}  // namespace

std::optional<OverlayOrigin> overlay_origin(host::Window& overlay) {
    auto position = overlay.outer_position();
    if (!position) return std::nullopt;
    return OverlayOrigin{position->x, position->y, overlay.scale_factor()};
}

std::string frozen_screen_json(const CaptureOpening& opening, const std::optional<OverlayOrigin>& origin,
                               const OpeningHints& hints) {
    std::string out = "{\"capture\":\"" + opening.name() + "\",";
    if (origin) {
        char scale[32];
        const auto written = std::to_chars(scale, scale + sizeof scale, origin->scale);
        out += "\"origin\":{\"x\":" + std::to_string(origin->x) + ",\"y\":" + std::to_string(origin->y) +
               ",\"scale\":" + std::string(scale, written.ptr) + "},";
    }
    out += "\"images\":[";
    if (const auto* monitors = opening.monitors()) {
        const std::vector<capture::FrozenBand>& bands = opening.bands();
        for (std::size_t i = 0; i < bands.size(); ++i) {
            // A band's y is its monitor's top plus its first row, summed in 64 bits: a monitor at
            // y = -1080 with a band from row 540 gives -540. The width is the whole monitor
            // image's; the height is the band's row count.
            const capture::FrozenMonitor& m = (*monitors)[bands[i].monitor];
            if (i) out += ',';
            out += "{\"x\":" + std::to_string(m.x) +
                   ",\"y\":" + std::to_string(std::int64_t{m.y} + bands[i].first_row) +
                   ",\"width\":" + std::to_string(m.image.width) + ",\"height\":" + std::to_string(bands[i].rows) +
                   ",\"url\":\"" + url_of(opening.serial(), i) + "\"}";
        }
    }
    out += "]";
    // The hint texts are already JSON values, so they are appended without quoting.
    if (!hints.monitors.empty()) out += ",\"monitors\":" + hints.monitors;
    if (!hints.hint.empty()) out += ",\"hint\":" + hints.hint;
    out += "}";
    return out;
}

std::optional<std::expected<host::Resource, std::string>> frozen_screen_resource(CaptureOpening* opening,
                                                                                 std::string_view path,
                                                                                 std::string_view caller) {
    // A path outside the prefix is not this function's to answer, hence nullopt rather than a
    // failure.
    if (!path.starts_with(frozen_screen_prefix)) return std::nullopt;
    auto gone = [] { return std::unexpected(std::string(frozen_screen_gone_text)); };
    const auto name = parse_name(path.substr(frozen_screen_prefix.size()));
    // An unparsable name, a band from an earlier capture and a missing opening all get the same
    // text.
    if (!name || !opening || opening->serial() != name->first) return gone();
    // A fast PNG rather than the raw pixels: WebKit reads a scheme's answer
    // 8 KiB per main-loop turn, so 8 MB of raw pixels took a quarter second
    // to reach the page and longer to decode; a screen's PNG is a small part
    // of that. It lives until the web view has read it.
    auto png = opening->serve_band(caller, name->second);
    if (!png) return std::unexpected(png.error());
    host::Resource resource;
    resource.content_type = "image/png";
    // The third member holds *png, so the bytes under the pointer and size stay owned by the part.
    resource.parts.push_back({(*png)->data(), (*png)->size(), *png});
    return resource;
}

}  // namespace app
