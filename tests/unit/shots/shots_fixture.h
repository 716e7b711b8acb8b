#pragma once
/// A temporary HOME with a Pictures folder and fake platform services.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "codec/codec.h"
#include "platform/fake/fake_services.h"
#include "platform/services.h"
#include "support/temp_dir.h"
#include "support/temp_home.h"
#include "support/time_zone.h"

namespace shots_test {

namespace fs = std::filesystem;

using test_support::TempDir;

void write_bytes(const fs::path& path, std::string_view bytes);
void write_bytes(const fs::path& path, const codec::Bytes& bytes);
std::string read_bytes(const fs::path& path);
codec::Bytes read_file_bytes(const fs::path& path);

/// A small RGBA image with varied pixels and some transparency.
codec::RgbaImage sample_image(std::uint32_t width, std::uint32_t height);
codec::Bytes png_of(const codec::RgbaImage& image);

/// Sets the file's modification time to seconds since the epoch.
void set_mtime(const fs::path& path, std::int64_t seconds);

/// Keeps a file or folder from being changed, also for root (immutable
/// attribute), else by permissions. False when neither is possible here.
class Locked {
public:
    explicit Locked(const fs::path& path);
    ~Locked();
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    bool ok() const { return ok_; }

private:
    fs::path path_;
    bool ok_ = false;
    bool immutable_ = false;
    fs::perms old_perms_{};
};

class ShotsTest : public ::testing::Test {
protected:
    ShotsTest();

    fs::path pictures() const { return home_.pictures(); }
    fs::path folder() const { return pictures() / "brisvane Screenshot"; }
    fs::path outside() const { return home_.path() / "elsewhere"; }
    /// The folder with a file written into it; answers the file's path.
    fs::path shot(std::string_view name, std::string_view bytes = "x");

    test_support::TempHome home_{"shots-test"};
    test_support::ScopedTimeZone utc_{"UTC"};
    platform::fake::FakeServices fakes_;
    platform::fake::FakeScreenCapture& screen_ = fakes_.screen;
    platform::fake::FakeDesktop& desktop_ = fakes_.desktop;
    platform::fake::FakeShell& shell_ = fakes_.shell;
    platform::fake::FakeClock& clock_ = fakes_.clock;
    platform::fake::FakeClipboard& clipboard_ = fakes_.clipboard;
    platform::Services& services_ = fakes_.services;
};

}  // namespace shots_test
