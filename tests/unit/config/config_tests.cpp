/*
 * Tests config::build_context against the values the app is built with: identity and main window,
 * the pages' content security policy, the asset scope, the updater endpoint and key, the default
 * icon and packed pages, and the capability grants. context points HOME and the XDG variables at
 * one temporary home, builds the Context once, and every test reads that same object.
 * base64_decode lets the updater test look inside the public key text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "config/context_builder.h"
#include "host/capabilities.h"
#include "host/page_store.h"
#include "host/updater/minisign.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// GLib reads the XDG folders once per process: every test shares one home.
const host::Context& context() {
    // Static, so the folder outlives every test while the environment still points at it.
    static test_support::TempDir home("bv-config");
    static const host::Context built = [] {
        fs::create_directories(home.path() / "config");
        // Names Bilder as the pictures folder, so the scope test can tell the path came from this
        // file.
        std::ofstream(home.path() / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
        // These must be set before build_context runs. The final argument 1 overwrites any
        // existing value.
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
        auto context = config::build_context();
        // A failed build throws out of the initialiser, so the static stays unset and each test
        // that calls context fails.
        if (!context) throw std::runtime_error(context.error());
        return *context;
    }();
    return built;
}

// Stops at the first '=', shifts in 6 bits per character and emits a byte whenever 8 are pending,
// so four characters give three bytes. Old bits may shift out of value, since only the lowest bits
// + 8 are read.
std::string base64_decode(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0, value = 0;
    for (char c : text) {
        if (c == '=') break;
        value = value << 6 | static_cast<unsigned>(alphabet.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xff);
        }
    }
    return out;
}

TEST(BuildContext, IdentityPackageAndMainWindow) {
    const auto& c = context();
    EXPECT_EQ(c.identity.product_name, "brisvane ScreenShot");
    EXPECT_EQ(c.identity.version, "0.7.101");
    EXPECT_EQ(c.identity.identifier, "app.brisvane.screenshot");
    EXPECT_EQ(c.package.version.major, 0u);
    EXPECT_EQ(c.package.version.minor, 7u);
    EXPECT_EQ(c.package.version.patch, 101u);
    EXPECT_EQ(c.package.description, "Screenshot app by brisvane");

    ASSERT_EQ(c.windows.size(), 1u);
    const auto& w = c.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "brisvane Screenshot");
    EXPECT_EQ(w.width, 760);
    EXPECT_EQ(w.height, 620);
    EXPECT_EQ(w.min_width, 640);
    EXPECT_EQ(w.min_height, 520);
    EXPECT_TRUE(w.shadow && w.drag_drop && w.resizable && w.minimizable && w.maximizable && w.closable && w.focused);
    EXPECT_FALSE(w.transparent || w.visible || w.decorations || w.skip_taskbar || w.always_on_top || w.center || w.position);
}

TEST(BuildContext, PolicyOfThePages) {
    EXPECT_EQ(context().content_security_policy,
              "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
              "img-src 'self' asset: asset://localhost data: blob:; connect-src ipc: ipc://localhost; "
              "font-src 'self' data:; media-src 'self' asset: asset://localhost blob:");
}

TEST(BuildContext, ScopeResolvedToTheUsersFolders) {
    const auto& scope = context().asset_scope;
    ASSERT_TRUE(scope.enabled);
    ASSERT_EQ(scope.allow.size(), 3u);
    fs::path home = getenv("HOME");
    // The config and data folders come from the XDG variables set above, each joined with the
    // identifier. The pictures folder comes from the user-dirs entry.
    EXPECT_EQ(scope.allow[0].folder, home / "config" / "app.brisvane.screenshot");
    EXPECT_EQ(scope.allow[1].folder, home / "data" / "app.brisvane.screenshot");
    EXPECT_EQ(scope.allow[2].folder, home / "Bilder" / "brisvane Screenshot");
}

TEST(BuildContext, UpdaterKeyIsATwoLineMinisignFile) {
    const auto& updater = context().updater;
    ASSERT_EQ(updater.endpoints.size(), 1u);
    EXPECT_EQ(updater.endpoints[0], "https://updates.brisvane.app/updates/screenshot/latest.json");
    // The 152 Base64 characters decode to the two-line key file checked below.
    EXPECT_EQ(updater.pubkey.size(), 152u);
    std::string file = base64_decode(updater.pubkey);
    ASSERT_TRUE(file.starts_with("untrusted comment: minisign public key "));
    auto line_end = file.find('\n');
    std::string key = file.substr(line_end + 1);
    ASSERT_TRUE(key.ends_with("\n"));
    key.pop_back();
    EXPECT_EQ(key.size(), 56u);   // Base64 of "Ed" + key id + 32-byte key
    // parse_minisign_key is given the Base64 text itself, not the decoded file.
    auto parsed = host::updater::parse_minisign_key(updater.pubkey);
    EXPECT_TRUE(parsed) << parsed.error();
    EXPECT_TRUE(key.starts_with("RW"));
}

TEST(BuildContext, DefaultIconAndPages) {
    const auto& c = context();
    EXPECT_EQ(c.default_icon.width, 32u);
    // 32 x 32 pixels at 4 bytes each makes 4096 bytes.
    EXPECT_EQ(c.default_icon.rgba.size(), 4096u);
    // The root path resolves to the index page entry.
    const host::PageEntry* index = host::find_page(c.pages, "/");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->key, "/index.html");
    // Every packed page must unpack.
    for (const auto& entry : c.pages.entries) EXPECT_TRUE(host::unpack_page(entry)) << entry.key;
}

TEST(BuildContext, GrantsFollowTheCapabilityTable) {
    const auto& grants = context().grants;
    auto allowed = [&](const char* operation, const char* label) {
        // A call is allowed when check_plugin_call returns a value. For open_url that value is the
        // URL scope tested at the end.
        return host::check_plugin_call(grants, operation, label).has_value();
    };
    // The labels span every window kind, including a print window with a generated suffix.
    const char* all_windows[] = {"main", "editor", "overlay", "print", "print-6f1c2a9e-0000-4000-8000-000000000000"};
    const char* everywhere[] = {
        "plugin:window|show", "plugin:window|close", "plugin:window|set_title", "plugin:window|start_dragging",
        "plugin:window|outer_position", "plugin:window|scale_factor", "plugin:window|get_all_windows",
        "plugin:window|current_monitor", "plugin:window|internal_toggle_maximize", "plugin:window|set_opacity",
        "plugin:webview|create_webview_window", "plugin:event|emit", "plugin:event|listen", "plugin:app|version",
        "plugin:dialog|message", "plugin:opener|open_url", "plugin:autostart|enable", "plugin:autostart|is_enabled",
        "plugin:path|join", "plugin:tray|set_tooltip", "plugin:menu|popup"};
    for (const char* label : all_windows)
        for (const char* operation : everywhere) EXPECT_TRUE(allowed(operation, label)) << operation << " " << label;

    const char* main_only[] = {"plugin:process|restart", "plugin:process|exit", "plugin:updater|check",
                               "plugin:updater|download_and_install"};
    for (const char* operation : main_only) {
        EXPECT_TRUE(allowed(operation, "main")) << operation;
        // Other labels, including a print-prefixed one, are refused the process and updater
        // operations.
        for (const char* label : {"editor", "overlay", "print-1"}) EXPECT_FALSE(allowed(operation, label)) << operation;
    }
    const char* nowhere[] = {"plugin:window|set_max_size", "plugin:window|set_resizable",
                             "plugin:window|set_decorations", "plugin:window|set_ignore_cursor_events",
                             "plugin:window|center", "plugin:window|create", "plugin:window|destroy",
                             "plugin:opener|open_path", "plugin:webview|print", "plugin:dialog|ask",
                             "plugin:shell|execute"};
    for (const char* operation : nowhere) EXPECT_FALSE(allowed(operation, "main")) << operation;
    // Labels outside the table are refused even operations allowed everywhere. printer starts with
    // the print letters but is not matched.
    EXPECT_FALSE(allowed("plugin:window|close", "printer"));
    EXPECT_FALSE(allowed("plugin:window|close", "settings"));

    // The opener scope admits some settings pages, an https page and a tel: link. It refuses
    // another settings page and local files.
    auto scope = host::check_plugin_call(grants, "plugin:opener|open_url", "main");
    ASSERT_TRUE(scope);
    EXPECT_TRUE(host::url_in_scope(*scope, "ms-settings:taskbar"));
    EXPECT_TRUE(host::url_in_scope(*scope, "https://brisvane.app/terms"));
    EXPECT_TRUE(host::url_in_scope(*scope, "tel:+81"));
    EXPECT_FALSE(host::url_in_scope(*scope, "ms-settings:display"));
    EXPECT_FALSE(host::url_in_scope(*scope, "file:///home/u/a.png"));
}

}  // namespace
