#pragma once
/// Every platform service faked, and the Services record over them: the one
/// bundle that unit tests and benchmarks hand to the portable layers. A test
/// that needs a real or recording stand-in for some services names it in
/// `Using`; the fakes serve the rest.

#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_desktop.h"
#include "platform/fake/fake_screen.h"
#include "platform/fake/fake_shell.h"
#include "platform/services.h"

namespace platform::fake {

class FakeServices {
public:
    struct Using {
        ScreenCapture* screen = nullptr;
        Desktop* desktop = nullptr;
        Shell* shell = nullptr;
        Clock* clock = nullptr;
        Clipboard* clipboard = nullptr;
    };

    FakeServices() : FakeServices(Using{}) {}
    explicit FakeServices(Using with)
        : services{with.screen ? *with.screen : screen, with.desktop ? *with.desktop : desktop,
                   with.shell ? *with.shell : shell, with.clock ? *with.clock : clock,
                   with.clipboard ? *with.clipboard : clipboard} {}
    // The record refers to the members: a copy would point into the original.
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    FakeScreenCapture screen;
    FakeDesktop desktop;
    FakeShell shell;
    FakeClock clock;
    FakeClipboard clipboard;
    Services services;
};

}  // namespace platform::fake
