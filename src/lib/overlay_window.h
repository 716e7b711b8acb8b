#pragma once
/// The overlay window a capture is made on: built once, kept hidden between
/// captures and laid over the whole virtual desktop each time it is needed.

#include <expected>
#include <string>
#include <string_view>

#include "host/app.h"
#include "platform/desktop.h"

namespace app {

inline constexpr std::string_view overlay_page = "overlay.html";
inline constexpr std::string_view overlay_title = "Screenshot Capture Overlay";
inline constexpr std::string_view overlay_create_failed_prefix = "オーバーレイを作成できませんでした: ";

/// The overlay's settings at creation over the given virtual screen.
host::WindowOptions overlay_window_spec(const platform::VirtualScreen& screen);

/// Sizes and places the window over the virtual screen (physical pixels)
/// and keeps it on top; answers the screen it covers. Fails with the host's
/// text when the size or the position cannot be set.
std::expected<platform::VirtualScreen, std::string> cover_virtual_screen(host::Window& window,
                                                                         platform::Desktop& desktop);

/// The overlay and the virtual screen it lies over.
struct CoveredOverlay {
    host::Window* window = nullptr;
    platform::VirtualScreen screen;
};

/// The existing overlay laid over the current virtual screen, or a new one;
/// either way excluded from captures.
std::expected<CoveredOverlay, std::string> ensure_overlay_window(host::App& app, platform::Desktop& desktop);

}  // namespace app
