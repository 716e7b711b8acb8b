/*
 * Checks expiry_date_from_ticks, which turns 100 ns ticks since 1601 into a YYYY/MM/DD date in the
 * process time zone and refuses instants before the Unix epoch.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "signature/expiry_date.h"
#include "test_support.h"

namespace signature {
namespace {

// Builds a tick count from whole Unix seconds plus extra ticks below one second.
constexpr std::uint64_t ticks_at(std::int64_t unix_seconds, std::uint64_t extra_ticks = 0) {
    return kUnixEpochTicks + static_cast<std::uint64_t>(unix_seconds) * 10'000'000ULL + extra_ticks;
}

constexpr std::int64_t jan31_2024_2330_utc = 1'706'743'800;

TEST(ExpiryDate, ConvertsToLocalDate) {
    test::ScopedTimeZone tokyo("Asia/Tokyo");
    EXPECT_EQ(expiry_date_from_ticks(ticks_at(jan31_2024_2330_utc)), "2024/02/01");
    EXPECT_EQ(expiry_date_from_ticks(kUnixEpochTicks), "1970/01/01");
    // 14:59:59.9999999 UTC is 23:59:59 in Tokyo: fractions are dropped, not rounded.
    EXPECT_EQ(expiry_date_from_ticks(ticks_at(946'652'399, 9'999'999)), "1999/12/31");
}

TEST(ExpiryDate, FollowsTheZone) {
    test::ScopedTimeZone utc("UTC");
    EXPECT_EQ(expiry_date_from_ticks(ticks_at(jan31_2024_2330_utc)), "2024/01/31");
    test::ScopedTimeZone new_york("America/New_York");
    // Midnight UTC on 1970-01-01 is 19:00 the previous evening in New York, so the date falls in
    // 1969.
    EXPECT_EQ(expiry_date_from_ticks(kUnixEpochTicks), "1969/12/31");
}

TEST(ExpiryDate, NothingBefore1970) {
    // One tick before the epoch already gives no date, and so does tick 0, which is 1601-01-01.
    EXPECT_EQ(expiry_date_from_ticks(kUnixEpochTicks - 1), std::nullopt);
    EXPECT_EQ(expiry_date_from_ticks(0), std::nullopt);
}

TEST(ExpiryDate, LargestTickCountStillFormats) {
    test::ScopedTimeZone utc("UTC");
    // The end of unsigned 64-bit ticks lies in the year 60056; no overflow.
    EXPECT_EQ(expiry_date_from_ticks(std::numeric_limits<std::uint64_t>::max()), "60056/05/28");
}

}  // namespace
}  // namespace signature
