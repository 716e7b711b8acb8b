#pragma once
/// Everything a shell handler touches, faked: the host, a desktop and a
/// screen that write into the host's log ("exclude main", "capturable main",
/// "freeze"), a shell whose Pictures folder is a fresh temporary folder, and
/// a runtime over them.

#include <filesystem>
#include <string>

#include "fake_app.h"
#include "lib/runtime.h"
#include "platform/fake/fake_services.h"

namespace lib_test {

class RecordingDesktop final : public platform::fake::FakeDesktop {
public:
    explicit RecordingDesktop(FakeApp& app) : app_(app) {}
    void set_capture_excluded(platform::WindowId window, bool excluded) override {
        app_.log.push_back((excluded ? "exclude " : "capturable ") + app_.label_of(window));
    }

private:
    FakeApp& app_;
};

class RecordingScreen final : public platform::fake::FakeScreenCapture {
public:
    explicit RecordingScreen(FakeApp& app) : app_(app) {}
    std::expected<std::vector<platform::MonitorId>, std::string> monitors() override {
        if (freezing) app_.log.push_back("freeze");
        return FakeScreenCapture::monitors();
    }
    /// Off while a test reads monitors for other reasons (hints).
    bool freezing = true;

private:
    FakeApp& app_;
};

struct Rig {
    Rig();
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    /// main (101, visible), overlay (102, hidden) and editor (103, visible).
    void add_standard_windows();
    std::filesystem::path shots_folder() const { return pictures / "brisvane Screenshot"; }
    /// Frozen images present (reads them under the lock).
    static bool has_frozen_capture();

    std::filesystem::path temp;
    std::filesystem::path pictures;
    FakeApp app;
    RecordingDesktop desktop{app};
    RecordingScreen screen{app};
    platform::fake::FakeServices fakes{{.screen = &screen, .desktop = &desktop}};
    platform::fake::FakeShell& shell = fakes.shell;
    platform::fake::FakeClock& clock = fakes.clock;
    platform::fake::FakeClipboard& clipboard = fakes.clipboard;
    platform::Services& services = fakes.services;
    app::Runtime runtime{services};
};

}  // namespace lib_test
