/*
 * Tests panel_settings_command, which reads a colon-separated desktop list and returns the
 * settings command of the first listed desktop it knows that has one of its programs installed,
 * trying each desktop's programs in a fixed order.
 */
#include <gtest/gtest.h>

#include <set>

#include "host/panel_settings.h"

namespace {

using Command = std::vector<std::string>;

TEST(PanelSettings, PicksTheFirstInstalledProgramOfTheFirstKnownDesktop) {
    struct Case {
        const char* desktop;
        std::set<std::string> installed;
        std::optional<Command> expected;
    };
    const std::set<std::string> everything = {"xfce4-panel", "systemsettings", "systemsettings5", "lxqt-config-panel",
                                              "gnome-extensions-app", "gnome-control-center"};
    // Names match whole entries without regard to case, so xfce passes and XFCEX does not; unknown
    // names such as ubuntu or Unity are skipped.
    const std::vector<Case> cases = {
        {"XFCE", everything, Command{"xfce4-panel", "--preferences"}},
        {"xfce", everything, Command{"xfce4-panel", "--preferences"}},
        {"KDE", everything, Command{"systemsettings"}},
        {"KDE", {"systemsettings5"}, Command{"systemsettings5"}},
        {"LXQt", everything, Command{"lxqt-config-panel"}},
        {"GNOME", everything, Command{"gnome-extensions-app"}},
        {"GNOME", {"gnome-control-center"}, Command{"gnome-control-center"}},
        {"ubuntu:GNOME", everything, Command{"gnome-extensions-app"}},
        {"Unity:XFCE:KDE", everything, Command{"xfce4-panel", "--preferences"}},
        {"XFCE:KDE", {"systemsettings"}, Command{"systemsettings"}},
        {"XFCE", {}, std::nullopt},
        {"", everything, std::nullopt},
        {"i3", everything, std::nullopt},
        {"XFCEX", everything, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("[") + c.desktop + "]");
        // The lambda answers whether a program is installed from the case's set.
        auto found = host::panel_settings_command(c.desktop, [&](const std::string& p) { return c.installed.contains(p); });
        EXPECT_EQ(found, c.expected);
    }
}

}  // namespace
