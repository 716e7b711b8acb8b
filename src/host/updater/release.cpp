/*
 * Checks that an already verified trusted comment names exactly the offered version, and that this
 * version is newer than the running one.
 */
#include "host/updater/release.h"

#include "host/updater/version.h"

namespace host::updater {

std::expected<void, std::string> check_release(std::string_view trusted_comment, std::string_view offered_version,
                                               std::string_view running_version) {
    // A plain text comparison after the prefix, so a comment ending in "0.8" does not match an
    // offered "0.8.0".
    if (!trusted_comment.starts_with(release_comment_prefix) ||
        trusted_comment.substr(release_comment_prefix.size()) != offered_version)
        return std::unexpected("the package is signed as \"" + std::string(trusted_comment) + "\", not as version " +
                               std::string(offered_version));
    auto offered = parse_version(offered_version);
    if (!offered) return std::unexpected(offered.error());
    auto running = parse_version(running_version);
    if (!running) return std::unexpected(running.error());
    // Equal versions are refused, not just older ones.
    if (compare_versions(*offered, *running) <= 0)
        return std::unexpected("version " + std::string(offered_version) + " is not newer than the running " +
                               std::string(running_version));
    return {};
}

}  // namespace host::updater
