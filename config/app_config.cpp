#include "config/app_config.h"

namespace config {

namespace {

nlohmann::json main_window() {
    return {
        {"label", "main"},
        {"create", true},
        {"url", "index.html"},
        {"dragDropEnabled", true},
        {"center", false},
        {"width", 760},
        {"height", 620},
        {"minWidth", 640},
        {"minHeight", 520},
        {"resizable", true},
        {"maximizable", true},
        {"minimizable", true},
        {"closable", true},
        {"title", "brisvane Screenshot"},
        {"focus", true},
        // See-through only as a whole, while the page fades it: the window's
        // opacity does that through the compositing manager, and an opaque web
        // view paints only what changed (a transparent one repaints every frame).
        {"transparent", false},
        {"visible", false},
        {"decorations", false},
        {"alwaysOnBottom", false},
        {"alwaysOnTop", false},
        {"contentProtected", false},
        {"skipTaskbar", false},
        {"shadow", true},
        {"incognito", false},
        {"zoomHotkeysEnabled", false},
        {"useHttpsScheme", false},
    };
}

AppConfig make() {
    AppConfig c;
    c.identity = {"brisvane ScreenShot", "0.7.101", "app.brisvane.screenshot"};
    c.authors = "brisvane";
    c.description = "Screenshot app by brisvane";
    c.package_name = "screenshot";
    c.windows = nlohmann::json::array({main_window()});
    // The host's own origins: pages on app://localhost, local files on
    // asset://localhost, calls to ipc://localhost. No web host is reachable.
    c.csp_directives = {
        "default-src 'self'",
        "script-src 'self'",
        "style-src 'self' 'unsafe-inline'",
        "img-src 'self' asset: asset://localhost data: blob:",
        "connect-src ipc: ipc://localhost",
        "font-src 'self' data:",
        "media-src 'self' asset: asset://localhost blob:",
    };
    c.asset_protocol = true;
    c.asset_scope = {
        "$APPDATA/app.brisvane.screenshot/**",
        "$APPLOCALDATA/app.brisvane.screenshot/**",
        "$PICTURE/brisvane Screenshot/**",
    };
    c.updater.endpoints = {"https://updates.brisvane.app/updates/screenshot/latest.json"};
    // The release key's public half; the secret half lives outside the repository.
    c.updater.pubkey =
        "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMzcwRTQ4QjdFOEZENUU1QgpSV1JiWHYzb3QwZ09OMEtX"
        "YWtsNkpzY0N5SFJKa3gwNlVaK1ozemhUQUExYnF5WWEvTW1rb3VJego=";
    c.updater.windows_install_mode = "passive";
    c.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png"};
    return c;
}

}  // namespace

const AppConfig& app_config() {
    static const AppConfig config = make();
    return config;
}

}  // namespace config
