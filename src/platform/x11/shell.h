#pragma once
/// Shell services on a freedesktop desktop: the XDG Pictures folder, the
/// default handler through GIO and the file manager's ShowItems over D-Bus.

#include "platform/shell.h"

namespace platform::x11 {

class X11Shell final : public Shell {
public:
    std::expected<std::filesystem::path, std::string> pictures_dir() override;
    std::expected<void, std::string> open_default(const std::filesystem::path& path) override;
    /// Asks the file manager to show the file selected, without waiting for
    /// it; with no file manager on the bus, opens the file's folder instead.
    std::expected<void, std::string> reveal(const std::filesystem::path& path) override;
};

}  // namespace platform::x11
