/*
 * Parses semantic version text into a Version and orders two versions by semantic-version
 * precedence. parse_version strips an optional "v" and any build metadata, splits off the
 * pre-release, and reads the three core numbers through number. compare_versions compares the core
 * numbers, then the pre-release identifiers one by one.
 */
#include "host/updater/version.h"

#include <algorithm>
#include <charconv>

namespace host::updater {
namespace {

// True only for a nonempty run of ASCII digits.
bool is_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ASCII letters, digits and hyphen only; empty is refused.
bool is_identifier(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

std::expected<std::uint64_t, std::string> number(std::string_view s) {
    // Leading zeros are refused, so "0" passes but "01" does not; from_chars then fails only when
    // the value exceeds 64 bits.
    if (!is_digits(s) || (s.size() > 1 && s[0] == '0')) return std::unexpected("not a version number: " + std::string(s));
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::unexpected("version number too large: " + std::string(s));
    return value;
}

// Always returns at least one part and keeps empty ones: "a..b" gives "a", "", "b", and "" gives
// one empty part, which the identifier checks refuse.
std::vector<std::string_view> split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        auto at = s.find(separator);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

}  // namespace

std::expected<Version, std::string> parse_version(std::string_view text) {
    const std::string original(text);
    if (text.starts_with('v')) text.remove_prefix(1);
    // Build metadata must be dot-separated identifiers but is then dropped: "1.2.3+build.7" parses
    // as 1.2.3.
    if (auto plus = text.find('+'); plus != std::string_view::npos) {
        for (auto part : split(text.substr(plus + 1), '.'))
            if (!is_identifier(part)) return std::unexpected("malformed version: " + original);
        text = text.substr(0, plus);
    }
    std::string_view pre;
    // Split at the first hyphen, so later hyphens stay in identifiers: "1.2.3-rc-1" has the single
    // identifier "rc-1".
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        pre = text.substr(dash + 1);
        text = text.substr(0, dash);
        if (pre.empty()) return std::unexpected("malformed version: " + original);
    }
    auto core = split(text, '.');
    if (core.size() != 3) return std::unexpected("malformed version: " + original);
    Version v;
    for (int i = 0; i < 3; ++i) {
        auto n = number(core[i]);
        if (!n) return std::unexpected("malformed version: " + original);
        (i == 0 ? v.major : i == 1 ? v.minor : v.patch) = *n;
    }
    if (!pre.empty()) {
        for (auto part : split(pre, '.')) {
            // Numeric identifiers with leading zeros, like "01", are refused; "0" and "0a" pass.
            if (!is_identifier(part) || (is_digits(part) && part.size() > 1 && part[0] == '0'))
                return std::unexpected("malformed version: " + original);
            v.prerelease.emplace_back(part);
        }
    }
    return v;
}

std::strong_ordering compare_versions(const Version& a, const Version& b) {
    if (auto c = a.major <=> b.major; c != 0) return c;
    if (auto c = a.minor <=> b.minor; c != 0) return c;
    if (auto c = a.patch <=> b.patch; c != 0) return c;
    // When either side is a release, two releases are equal, and otherwise the side with a
    // pre-release is less, so 1.0.0-rc.1 < 1.0.0.
    if (a.prerelease.empty() || b.prerelease.empty())
        return b.prerelease.size() == 0 ? (a.prerelease.empty() ? std::strong_ordering::equal : std::strong_ordering::less)
                                        : std::strong_ordering::greater;
    const auto n = std::min(a.prerelease.size(), b.prerelease.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& x = a.prerelease[i];
        const std::string& y = b.prerelease[i];
        const bool xd = is_digits(x), yd = is_digits(y);
        if (xd && yd) {
            // Numeric identifiers without leading zeros compare by length, then text, which orders
            // any size without overflow: "9" < "10".
            if (x.size() != y.size()) return x.size() <=> y.size();
            if (auto c = x <=> y; c != 0) return c;
        } else if (xd != yd) {
            // A numeric identifier is less than an alphanumeric one: "1" < "alpha".
            return xd ? std::strong_ordering::less : std::strong_ordering::greater;
        } else if (auto c = x <=> y; c != 0) {
            return c;
        }
    }
    // An equal prefix leaves the longer list greater: "alpha" < "alpha.1".
    return a.prerelease.size() <=> b.prerelease.size();
}

}  // namespace host::updater
