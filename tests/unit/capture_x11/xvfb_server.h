#pragma once
/// A private Xvfb server for one test suite, with monitors set by xrandr.

#include <string>
#include <sys/types.h>

namespace capture_x11_test {

class XvfbServer {
public:
    /// Starts Xvfb on a free display with the given screen ("1600x900x24").
    /// display() is empty when the server could not be started.
    explicit XvfbServer(const std::string& screen);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display() const { return display_; }
    /// Runs a command with DISPLAY set to this server; answers its exit status.
    int run(const std::string& command) const;

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace capture_x11_test
