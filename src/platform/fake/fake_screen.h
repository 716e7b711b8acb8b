#pragma once
/// A screen-capture facility for tests: monitors with their images and
/// failures injected per query.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen_capture.h"

namespace platform::fake {

struct FakeMonitor {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    /// What capture answers; empty: a solid image of width x height in `fill`.
    std::optional<codec::RgbaImage> image;
    std::uint8_t fill[4] = {0, 0, 0, 255};
    /// Set to fail that query of this monitor with the text.
    std::optional<std::string> fail_x, fail_y, fail_width, fail_height, fail_capture;
};

/// Solid RGBA image.
codec::RgbaImage solid_image(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                             std::uint8_t b, std::uint8_t a = 255);
/// Image whose every pixel encodes its own coordinates (r = x, g = y low
/// bytes, b = salt, a = 255), so copies can be checked pixel by pixel.
codec::RgbaImage pattern_image(std::uint32_t width, std::uint32_t height, std::uint8_t salt);
/// A monitor at (x, y) showing pattern_image(width, height, salt).
FakeMonitor pattern_monitor(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height,
                            std::uint8_t salt);

class FakeScreenCapture : public ScreenCapture {
public:
    std::vector<FakeMonitor> monitor_list;
    std::optional<std::string> fail_monitors;
    /// Queries made, for tests of order and of what was not called.
    std::vector<std::string> calls;

    std::expected<std::vector<MonitorId>, std::string> monitors() override;
    std::expected<std::int32_t, std::string> x(MonitorId monitor) override;
    std::expected<std::int32_t, std::string> y(MonitorId monitor) override;
    std::expected<std::uint32_t, std::string> width(MonitorId monitor) override;
    std::expected<std::uint32_t, std::string> height(MonitorId monitor) override;
    std::expected<codec::RgbaImage, std::string> capture(MonitorId monitor) override;
};

}  // namespace platform::fake
