#pragma once
/// Binding a signed package to the version it is offered as: the trusted
/// comment of its minisign signature names the release
/// ("brisvane Screenshot 0.8.0"), so that an older build signed with the same
/// key cannot be served as a newer one.

#include <expected>
#include <string>
#include <string_view>

namespace host::updater {

inline constexpr std::string_view release_comment_prefix = "brisvane Screenshot ";

/// The trusted comment must be the prefix followed by exactly the offered
/// version text, and the offered version must be newer than the running one.
std::expected<void, std::string> check_release(std::string_view trusted_comment, std::string_view offered_version,
                                               std::string_view running_version);

}  // namespace host::updater
