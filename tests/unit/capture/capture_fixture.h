#pragma once
/// Fake monitors, windows, a fixed clock and a temporary Pictures folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/fake/fake_services.h"
#include "platform/services.h"
#include "support/temp_home.h"
#include "support/time_zone.h"

namespace capture_test {

class CaptureFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The shots folder under the temporary Pictures folder.
    std::filesystem::path shots_folder() const;
    /// Sets the clock to a local (UTC) date and time.
    void set_clock(int year, int month, int day, int hour, int minute, int second, int millis = 0);

    platform::fake::FakeServices fakes;
    platform::fake::FakeScreenCapture& screen = fakes.screen;
    platform::fake::FakeDesktop& desktop = fakes.desktop;
    platform::fake::FakeShell& shell = fakes.shell;
    platform::fake::FakeClock& clock = fakes.clock;
    platform::Services& services = fakes.services;
    test_support::TempHome home{"bv-capture-test"};
    test_support::ScopedTimeZone utc{"UTC"};
    /// The temporary HOME; its Pictures folder is the shell's.
    const std::filesystem::path root = home.path();
};

}  // namespace capture_test
