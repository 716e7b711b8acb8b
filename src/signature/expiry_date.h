#pragma once
/// A certificate's end of validity as the local date the settings show.

#include <cstdint>
#include <optional>
#include <string>

namespace signature {

/// 100-nanosecond intervals between 1601-01-01 and 1970-01-01 (UTC).
inline constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ULL;

/// Local "%Y/%m/%d" of a moment counted in 100-ns ticks since 1601-01-01
/// UTC; nothing before 1970 or when the date cannot be formed.
std::optional<std::string> expiry_date_from_ticks(std::uint64_t ticks);

}  // namespace signature
