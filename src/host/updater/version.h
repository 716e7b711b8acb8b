#pragma once
/// Semantic versions (MAJOR.MINOR.PATCH[-pre][+build]) and their precedence.

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace host::updater {

struct Version {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> prerelease;   ///< dot-separated identifiers; empty: a release
};

/// A leading "v" is allowed; build metadata is read and ignored.
std::expected<Version, std::string> parse_version(std::string_view text);

/// Semantic-version precedence: a pre-release comes before its release.
std::strong_ordering compare_versions(const Version& a, const Version& b);

}  // namespace host::updater
