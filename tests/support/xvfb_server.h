#pragma once
/// A private Xvfb server on a free display, stopped on destruction.

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

class XvfbServer {
public:
    /// Starts Xvfb with the given screen ("1600x900x24") and any further
    /// arguments of its own. display() is empty when the server could not
    /// be started.
    explicit XvfbServer(const std::string& screen, const std::vector<std::string>& more = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display() const { return display_; }
    /// Runs a shell command with DISPLAY set to this server, its output
    /// discarded; answers its exit status.
    int run(const std::string& command) const;
    /// Adds an XRandR monitor ("left 800/200x900/200+0+0 screen"); false
    /// when xrandr refused or is missing.
    bool add_monitor(const std::string& spec) const;

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace test_support
