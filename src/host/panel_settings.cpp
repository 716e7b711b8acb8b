/*
 * Picks the command line that opens the panel settings of the running desktop. The colon-separated
 * desktop list is walked name by name, and each name is matched without regard to case against a
 * fixed table. The matching row's candidate command lines are then offered in order to the
 * caller's installed check.
 */
#include "host/panel_settings.h"

#include <algorithm>
#include <cctype>

namespace host {
namespace {

struct DesktopPanel {
    std::string_view desktop;   ///< as XDG_CURRENT_DESKTOP names it, compared without case
    std::vector<std::vector<std::string>> candidates;
};

const std::vector<DesktopPanel>& desktop_panels() {
    static const std::vector<DesktopPanel> table = {
        {"XFCE", {{"xfce4-panel", "--preferences"}}},
        {"KDE", {{"systemsettings"}, {"systemsettings5"}}},
        {"LXQt", {{"lxqt-config-panel"}}},
        {"GNOME", {{"gnome-extensions-app"}, {"gnome-control-center"}}},
        {"X-Cinnamon", {{"cinnamon-settings", "panel"}}},
        {"MATE", {{"mate-control-center"}}},
        {"LXDE", {{"lxpanelctl", "config"}}},
        {"Budgie", {{"budgie-desktop-settings"}}},
    };
    return table;
}

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<std::vector<std::string>> panel_settings_command(
    std::string_view current_desktop, const std::function<bool(const std::string& program)>& installed) {
    while (!current_desktop.empty()) {
        const auto colon = current_desktop.find(':');
        const std::string_view name = current_desktop.substr(0, colon);
        // After the last name the view is empty, which ends the loop; an empty name between two
        // colons matches no row. For "unknown:MATE" the first name finds nothing and the second
        // returns {"mate-control-center"}.
        current_desktop = colon == std::string_view::npos ? std::string_view{} : current_desktop.substr(colon + 1);
        for (const auto& panel : desktop_panels()) {
            if (!same_name(panel.desktop, name)) continue;
            // Only the first word, the program, is checked, but the whole vector is returned as
            // the argument list; a known desktop with none installed falls through to the next
            // name.
            for (const auto& candidate : panel.candidates)
                if (installed(candidate.front())) return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace host
