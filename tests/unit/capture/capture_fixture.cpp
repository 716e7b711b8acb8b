/*
 * Per-test setup for the capture tests. It points the fake shell's Pictures folder at the
 * temporary home and fixes the clock at 2025-03-07 14:05:09 UTC. It also resets the frozen capture
 * before and after each test, so no test sees another's frozen images.
 */
#include "capture_fixture.h"

#include <ctime>

#include "capture/frozen_capture.h"
#include "support/frozen_capture_hooks.h"

namespace capture_test {

void CaptureFixture::SetUp() {
    shell.pictures = home.pictures();
    set_clock(2025, 3, 7, 14, 5, 9);
    test_support::reset_frozen_capture();
}

void CaptureFixture::TearDown() {
    test_support::reset_frozen_capture();
}

std::filesystem::path CaptureFixture::shots_folder() const { return home.pictures() / "brisvane Screenshot"; }

void CaptureFixture::set_clock(int year, int month, int day, int hour, int minute, int second, int millis) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // timegm reads the fields as UTC, matching the fixture's UTC zone, so 14:05:09 yields the
    // stamp "2025-03-07_14-05-09".
    clock.moment = std::chrono::system_clock::from_time_t(timegm(&t)) + std::chrono::milliseconds(millis);
}

}  // namespace capture_test
