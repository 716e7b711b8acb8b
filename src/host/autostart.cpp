/*
 * Reads, writes and removes the XDG autostart .desktop entry. autostart_enable builds the text
 * with autostart_desktop_text, which quotes each Exec word through desktop_exec_quote. It writes
 * that text to a temporary file and renames it over the target. autostart_is_enabled reads back
 * only the Hidden and X-GNOME-Autostart-enabled keys of the [Desktop Entry] group, so a freshly
 * written entry reads as enabled. autostart_disable deletes the file.
 */
#include "host/autostart.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace host {

namespace fs = std::filesystem;

fs::path autostart_file(const fs::path& config_home, std::string_view identifier) {
    return config_home / "autostart" / (std::string(identifier) + ".desktop");
}

namespace {
// Strips spaces, tabs and carriage returns from both ends, so CRLF lines compare equal. All-blank
// text gives an empty string.
std::string trim(std::string_view text) {
    auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) return {};
    auto end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(begin, end - begin + 1));
}
}  // namespace

std::expected<bool, std::string> autostart_is_enabled(const AutostartEntry& entry) {
    std::error_code error;
    // A missing file means disabled; only a failure to test for existence is an error.
    if (!fs::exists(entry.file, error)) {
        if (error) return std::unexpected(entry.file.string() + ": " + error.message());
        return false;
    }
    std::ifstream in(entry.file);
    if (!in) return std::unexpected(entry.file.string() + ": " + std::strerror(errno));
    std::string line;
    bool in_entry = false;
    while (std::getline(in, line)) {
        std::string text = trim(line);
        if (text.empty() || text[0] == '#') continue;
        // Every group header resets in_entry, so keys in any other group are ignored.
        if (text[0] == '[') {
            in_entry = text == "[Desktop Entry]";
            continue;
        }
        if (!in_entry) continue;
        auto equals = text.find('=');
        if (equals == std::string::npos) continue;
        std::string key = trim(std::string_view(text).substr(0, equals));
        std::string value = trim(std::string_view(text).substr(equals + 1));
        // Only the exact values switch the entry off: "Hidden=True" leaves it enabled.
        if (key == "Hidden" && value == "true") return false;
        if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
    }
    // A file with no [Desktop Entry] group at all still counts as enabled.
    return true;
}

std::string desktop_exec_quote(std::string_view argument) {
    // An empty argument is never plain, so it is written as "" and survives as its own argument.
    bool plain = !argument.empty();
    for (char c : argument)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_./+,:@", c))) plain = false;
    if (plain) return std::string(argument);
    std::string out = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
        // Doubling keeps a literal percent from being read as a field code: "50%" becomes "50%%"
        // inside the quotes.
        if (c == '%') out += '%';   // field codes start with %
    }
    out += '"';
    // The format's own escape layer doubles backslashes once more.
    std::string escaped;
    // Example: a"b becomes "a\"b" after quoting, then "a\\"b" after this second pass.
    for (char c : out) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string autostart_desktop_text(const AutostartEntry& entry) {
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += "Name=" + entry.name + "\n";
    // The executable is quoted like any argument, so a path with spaces stays one word.
    text += "Exec=" + desktop_exec_quote(entry.executable);
    for (const auto& argument : entry.args) text += " " + desktop_exec_quote(argument);
    text += "\n";
    text += "Terminal=false\n";
    text += "X-GNOME-Autostart-enabled=true\n";
    return text;
}

std::expected<void, std::string> autostart_enable(const AutostartEntry& entry) {
    std::error_code error;
    fs::create_directories(entry.file.parent_path(), error);
    if (error) return std::unexpected(entry.file.parent_path().string() + ": " + error.message());
    fs::path temporary = entry.file;
    // The temporary file sits beside the target, so the rename stays within one folder and
    // replaces the file in a single step. A reader sees either the old file or the new one, never
    // a half-written one.
    temporary += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << autostart_desktop_text(entry);
        // Flushing before the check makes buffered write errors show in the stream state.
        out.flush();
        if (!out) {
            fs::remove(temporary, error);
            return std::unexpected(temporary.string() + ": write failed");
        }
    }
    fs::rename(temporary, entry.file, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return std::unexpected(entry.file.string() + ": " + error.message());
    }
    return {};
}

std::expected<void, std::string> autostart_disable(const AutostartEntry& entry) {
    std::error_code error;
    // fs::remove with an error_code reports no error for a missing file, so disabling twice
    // succeeds.
    fs::remove(entry.file, error);
    if (error) return std::unexpected(entry.file.string() + ": " + error.message());
    return {};
}

}  // namespace host
