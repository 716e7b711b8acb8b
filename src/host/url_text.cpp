/*
 * Converts between raw text and percent escapes in URL paths, and cuts a URL into origin and path
 * by finding where its authority ends after "://".
 */
#include "host/url_text.h"

namespace host {

namespace {
// The value of one hex digit in either case, or -1 for any other character.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::expected<std::string, std::string> percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two characters must follow the '%': a trailing "%4" fails.
        if (i + 2 >= text.size())
            return std::unexpected(std::string("malformed percent escape"));
        int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) return std::unexpected(std::string("malformed percent escape"));
        // "%2F" gives 2*16+15 = 47, which is '/'.
        char c = static_cast<char>(high * 16 + low);
        if (c == '\0') return std::unexpected(std::string("encoded NUL in path"));
        out += c;
        // Skips the two hex digits just consumed.
        i += 2;
    }
    return out;
}

std::string percent_encode_path(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so bytes above 127 index digits correctly: byte 0xE9 becomes "%E9".
    for (unsigned char c : text) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

namespace {
// Index where the authority ends, at the first '/', '?' or '#' after "://", else the text's
// length; npos when there is no "://".
std::size_t authority_end(std::string_view url) {
    auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::string_view::npos;
    auto start = scheme + 3;
    auto end = url.find_first_of("/?#", start);
    return end == std::string_view::npos ? url.size() : end;
}
}  // namespace

std::string url_path(std::string_view url) {
    auto start = authority_end(url);
    // Text without "://" has the path "/".
    if (start == std::string_view::npos) return "/";
    auto end = url.find_first_of("?#", start);
    std::string path(url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
    return path;
}

std::string url_origin(std::string_view url) {
    auto end = authority_end(url);
    // Empty when there is no "://".
    if (end == std::string_view::npos) return {};
    return std::string(url.substr(0, end));
}

}  // namespace host
