#pragma once
/// The host's context: everything built into the program that the host reads
/// to create the main window, serve pages and local files, check plugin calls,
/// run the updater and reload crashed pages. Built once at start (config::build_context) and never
/// changed afterwards. Portable: no GTK, WebKit or GLib.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/crash_reloads.h"
#include "host/window_options.h"

namespace host {

struct Identity {
    std::string product_name;   ///< "brisvane ScreenShot"
    std::string version;        ///< "0.7.101"
    std::string identifier;     ///< "app.brisvane.screenshot"
};

struct SemanticVersion {
    std::uint64_t major = 0, minor = 0, patch = 0;
};

/// What the host reports about the program; the pages read only the version.
struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

/// One allowed path pattern of the local-file scope and the absolute folder
/// it was resolved to at start ("$PICTURE/brisvane Screenshot/**" ->
/// "/home/u/Pictures/brisvane Screenshot"). An empty folder: the variable
/// had no value, and the pattern allows nothing.
struct ScopeFolder {
    std::string pattern;
    std::filesystem::path folder;
};

struct AssetScope {
    bool enabled = true;
    std::vector<ScopeFolder> allow;
};

struct UpdaterSettings {
    std::vector<std::string> endpoints;
    std::string pubkey;              ///< Base64 of the two-line minisign public-key file
    std::string windows_install_mode;  ///< "passive"; unused on Linux
    /// Certificates trusted for the update service's TLS; empty: the system's.
    std::string tls_ca_file;
};

struct Icon {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;   ///< width * height * 4 bytes, row by row
};

/// A resolved capability entry: the operation ("plugin:window|show") is
/// allowed to windows whose label matches one of the patterns ("*" matches
/// any run of characters), from local pages only, with the scope's URL
/// patterns (only open_url reads them).
struct Grant {
    std::string operation;
    std::vector<std::string> windows;
    std::vector<std::string> scope;
};

/// One embedded file: its request path ("/index.html") and its brotli stream.
struct PageEntry {
    std::string_view key;
    std::span<const std::uint8_t> brotli;
};

/// The read-only table of embedded pages; the bytes live in static storage.
struct PageStore {
    std::vector<PageEntry> entries;
};

/// The start-at-login entry: its name and the program's launch arguments.
struct AutostartSettings {
    std::string name;                 ///< "brisvane Screenshot"
    std::vector<std::string> args;    ///< {"--autostart"}
};

/// A page whose web process ended is loaded again within `limit`; past it,
/// once the limit allows, and `held_back_text` tells the user meanwhile (in
/// a dialog: the page is gone). No text: nothing is shown.
struct PageCrashSettings {
    CrashReloadLimit limit;
    std::string held_back_text;
};

struct Context {
    Identity identity;
    PackageInfo package;
    std::vector<WindowOptions> windows;   ///< created at start, in order (the main window)
    std::string content_security_policy;
    AssetScope asset_scope;
    UpdaterSettings updater;
    AutostartSettings autostart;
    Icon default_icon;
    std::vector<Grant> grants;
    PageStore pages;
    PageCrashSettings page_crashes;
};

}  // namespace host
