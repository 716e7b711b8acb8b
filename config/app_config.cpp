#include "config/app_config.h"

namespace config {

namespace {

host::WindowConfig main_window() {
    host::WindowConfig w;
    w.label = "main";
    w.create = true;
    w.url = "index.html";
    w.drag_drop_enabled = true;
    w.center = false;
    w.width = 760;
    w.height = 620;
    w.min_width = 640;
    w.min_height = 520;
    w.resizable = w.maximizable = w.minimizable = w.closable = true;
    w.title = "brisvane Screenshot";
    w.focus = true;
    // See-through only as a whole, while the page fades it: the window's
    // opacity does that through the compositing manager, and an opaque web
    // view paints only what changed (a transparent one repaints every frame).
    w.transparent = false;
    w.visible = false;
    w.decorations = false;
    w.always_on_bottom = false;
    w.always_on_top = false;
    w.content_protected = false;
    w.skip_taskbar = false;
    w.shadow = true;
    w.incognito = false;
    w.zoom_hotkeys_enabled = false;
    w.use_https_scheme = false;
    return w;
}

AppConfig make() {
    AppConfig c;
    c.identity = {"brisvane ScreenShot", "0.7.101", "app.brisvane.screenshot"};
    c.authors = "brisvane";
    c.description = "Screenshot app by brisvane";
    c.package_name = "screenshot";
    c.windows = {main_window()};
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
