/*
 * Builds and tears down the Rig fixture: a fresh temporary folder with a Pictures subfolder wired
 * into the fake shell, one 64 by 48 fake monitor with a matching desktop rectangle and the cursor
 * at (10, 10), and a key grab that always succeeds with nothing held elsewhere. The frozen capture
 * state is reset in both the constructor and the destructor, so a Rig neither inherits frozen
 * images from an earlier test nor leaves them behind.
 */
#include "rig.h"

#include <random>

#include "capture/frozen_capture.h"
#include "support/frozen_capture_hooks.h"

namespace lib_test {

Rig::Rig() {
    std::random_device random;
    // A random number in the folder name keeps rigs built one after another apart.
    temp = std::filesystem::temp_directory_path() / ("bv-lib-test-" + std::to_string(random()));
    pictures = temp / "Pictures";
    std::filesystem::create_directories(pictures);
    shell.pictures = pictures;

    platform::fake::FakeMonitor monitor;
    monitor.width = 64;
    monitor.height = 48;
    screen.monitor_list = {monitor};
    desktop.screen = {0, 0, 64, 48};
    desktop.cursor = platform::Point{10, 10};

    runtime.grab_print_key = [](std::function<void()>) { return std::expected<std::vector<std::string>, std::string>{}; };
    test_support::reset_frozen_capture();
}

Rig::~Rig() {
    test_support::reset_frozen_capture();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(temp, ignored);
}

void Rig::add_standard_windows() {
    app.add("main", 101).visible = true;
    app.add("overlay", 102);
    app.add("editor", 103).visible = true;
}

bool Rig::has_frozen_capture() {
    bool present = false;
    (void)capture::with_frozen_capture([&](const std::vector<capture::FrozenMonitor>* frozen) { present = frozen != nullptr; });
    return present;
}

}  // namespace lib_test
