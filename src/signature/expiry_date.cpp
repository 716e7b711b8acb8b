/*
 * Converts a count of 100-ns ticks since 1601 into a local calendar date string. The sub-second
 * part is dropped, and moments before 1970 or beyond time_t are refused.
 */
#include "signature/expiry_date.h"

#include <ctime>
#include <limits>

namespace signature {

std::optional<std::string> expiry_date_from_ticks(std::uint64_t ticks) {
    if (ticks < kUnixEpochTicks) return std::nullopt;
    constexpr std::uint64_t ticks_per_second = 10'000'000ULL;
    constexpr std::uint64_t ticks_per_day = 86'400ULL * ticks_per_second;
    const std::uint64_t since_epoch = ticks - kUnixEpochTicks;
    const std::uint64_t days = since_epoch / ticks_per_day;
    // Example: kUnixEpochTicks + 864,000,000,000 ticks is one day, or 86,400 seconds, which
    // formats as 1970/01/02 in a UTC zone; the local zone can shift the day.
    const std::uint64_t seconds_of_day = (since_epoch % ticks_per_day) / ticks_per_second;
    const std::uint64_t seconds = days * 86'400ULL + seconds_of_day;
    if (seconds > static_cast<std::uint64_t>(std::numeric_limits<std::time_t>::max())) {
        return std::nullopt;
    }
    const auto moment = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&moment, &local) == nullptr) return std::nullopt;
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%Y/%m/%d", &local);
    if (length == 0) return std::nullopt;
    return std::string(text, length);
}

}  // namespace signature
