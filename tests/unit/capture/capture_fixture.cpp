#include "capture_fixture.h"

#include <cstdlib>
#include <ctime>
#include <random>

#include "capture/frozen_capture.h"

namespace capture_test {

void CaptureFixture::SetUp() {
    std::random_device rd;
    root = std::filesystem::temp_directory_path() / ("bv-capture-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(root / "home");
    std::filesystem::create_directories(root / "Pictures");
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "home" / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "home" / ".local" / "share").c_str(), 1);
    setenv("TZ", "UTC", 1);
    tzset();
    shell.pictures = root / "Pictures";
    set_clock(2025, 3, 7, 14, 5, 9);
    capture::reset_frozen_capture_for_tests();
}

void CaptureFixture::TearDown() {
    capture::reset_frozen_capture_for_tests();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

std::filesystem::path CaptureFixture::shots_folder() const { return root / "Pictures" / "brisvane Screenshot"; }

void CaptureFixture::set_clock(int year, int month, int day, int hour, int minute, int second, int millis) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    clock.moment = std::chrono::system_clock::from_time_t(timegm(&t)) + std::chrono::milliseconds(millis);
}

}  // namespace capture_test
