#include "platform/x11/services_factory.h"

#include "platform/x11/clock.h"
#include "platform/x11/desktop.h"
#include "platform/x11/screen_capture.h"
#include "platform/x11/shell.h"

namespace platform::x11 {
namespace {

/// Stands in until the X11 clipboard exists: an honest failure, never a
/// pretended copy.
class UnavailableClipboard final : public Clipboard {
public:
    std::expected<void, std::string> set_image(const codec::Bytes&, const codec::Bytes&) override {
        return std::unexpected(std::string("clipboard not available"));
    }
};

struct X11Services {
    X11ScreenCapture screen;
    X11Desktop desktop;
    X11Shell shell;
    SystemClock clock;
    UnavailableClipboard clipboard;
    Services services{screen, desktop, shell, clock, clipboard};
};

}  // namespace

Services& process_services() {
    static X11Services* built = new X11Services;   // never destroyed: handlers may run until exit
    return built->services;
}

}  // namespace platform::x11
