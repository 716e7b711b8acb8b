#pragma once
/// Screen capture on X11: XRandR monitors, pixels from the root window by
/// MIT-SHM (XGetImage when shared memory is not available) as RGBA8.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/screen_capture.h"

typedef struct _XDisplay Display;

namespace platform::x11 {

class X11ScreenCapture : public ScreenCapture {
public:
    /// Opens its own connection to $DISPLAY on first use.
    X11ScreenCapture();
    /// Uses a connection it does not own.
    explicit X11ScreenCapture(Display* display);
    /// Opens its own connection; reads through a shared segment of at most
    /// `shm_bytes` (tests read a band of a few rows at a time).
    explicit X11ScreenCapture(std::size_t shm_bytes);
    ~X11ScreenCapture() override;
    X11ScreenCapture(const X11ScreenCapture&) = delete;
    X11ScreenCapture& operator=(const X11ScreenCapture&) = delete;

    std::expected<std::vector<MonitorId>, std::string> monitors() override;
    std::expected<std::int32_t, std::string> x(MonitorId monitor) override;
    std::expected<std::int32_t, std::string> y(MonitorId monitor) override;
    std::expected<std::uint32_t, std::string> width(MonitorId monitor) override;
    std::expected<std::uint32_t, std::string> height(MonitorId monitor) override;
    std::expected<codec::RgbaImage, std::string> capture(MonitorId monitor) override;
    /// Allocates the pixels of the next capture of each monitor on a thread.
    void prepare_captures() override;
    /// Attaches the shared segment and fills it once from the screen, on a
    /// thread: the first capture would pay its page faults otherwise.
    void warm_up() override;

    /// Any rectangle of the root window as RGBA8 (benchmarks, tests).
    std::expected<codec::RgbaImage, std::string> capture_area(std::int32_t x, std::int32_t y,
                                                             std::uint32_t width, std::uint32_t height);

private:
    struct Area {
        std::int32_t x, y;
        std::uint32_t width, height;
    };
    std::expected<Display*, std::string> connection();
    std::expected<Area, std::string> area(MonitorId monitor);
    std::expected<codec::RgbaImage, std::string> capture_into(const Area& area, std::vector<std::uint8_t> storage);
    /// Waits for the work of `preparing_`, which may use the connection.
    void settle();
    /// The prepared pixels of monitor `index` when they have `bytes`; else none.
    std::vector<std::uint8_t> take_spare(std::size_t index, std::size_t bytes);

    struct ShmSegment;

    Display* display_ = nullptr;
    bool owns_display_ = false;
    std::vector<Area> areas_;   ///< the last enumeration
    /// Shared memory reused by every capture, from one freeze to the next:
    /// fresh pages cost both sides a fault each the first time they are
    /// filled (measured under Xvfb: about 180 ms for a 4K monitor), which
    /// every Print would pay. At most a band of a large monitor's rows
    /// (8 MiB), so that what it keeps at rest stays small; grown up to that
    /// when a larger monitor needs it.
    std::unique_ptr<ShmSegment> shm_;
    std::size_t shm_bytes_;
    /// The pixels of the next capture of each monitor, by index: fresh memory
    /// costs a page fault per 4 KiB (about 20 ms for a 4K monitor), paid by
    /// `preparing_` during the freeze's pause instead of after it.
    std::vector<std::vector<std::uint8_t>> spare_;
    /// Prepares the spare pixels, or warms the segment up; joined before
    /// anything else uses the connection or the segment.
    std::jthread preparing_;
};

}  // namespace platform::x11
