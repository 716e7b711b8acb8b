/*
 * Builds test images and monitors, and serves ScreenCapture queries from monitor_list by index.
 * Every query first appends its name and the index to calls, then checks the index and that
 * query's injected failure. Failed queries are therefore still recorded for tests of call order.
 * capture answers the monitor's own image when one is set, and otherwise a solid image in fill.
 */
#include "platform/fake/fake_screen.h"

namespace platform::fake {

codec::RgbaImage solid_image(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                             std::uint8_t b, std::uint8_t a) {
    codec::RgbaImage image{width, height, {}};
    // width * height * 4 bytes, computed in size_t so that large sizes do not wrap in 32 bits.
    image.pixels.resize(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = r;
        image.pixels[i + 1] = g;
        image.pixels[i + 2] = b;
        image.pixels[i + 3] = a;
    }
    return image;
}

codec::RgbaImage pattern_image(std::uint32_t width, std::uint32_t height, std::uint8_t salt) {
    codec::RgbaImage image{width, height, {}};
    image.pixels.resize(std::size_t{width} * height * 4);
    std::size_t i = 0;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x, i += 4) {
            image.pixels[i] = static_cast<std::uint8_t>(x);
            image.pixels[i + 1] = static_cast<std::uint8_t>(y);
            // The high bytes of x and y are mixed into blue with the salt. Example: x = 300, y = 5
            // and salt 0x10 give r = 44, g = 5 and b = 0x10 ^ 1 = 0x11.
            image.pixels[i + 2] = static_cast<std::uint8_t>(salt ^ (x >> 8) ^ ((y >> 8) << 4));
            image.pixels[i + 3] = 255;
        }
    return image;
}

FakeMonitor pattern_monitor(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height,
                            std::uint8_t salt) {
    FakeMonitor m;
    m.x = x;
    m.y = y;
    m.width = width;
    m.height = height;
    m.image = pattern_image(width, height, salt);
    return m;
}

namespace {
// Shared by the four geometry queries: the member pointers pick which failure field is checked and
// which value is returned. An out-of-range index fails before any field is read.
template <typename T>
std::expected<T, std::string> checked(const std::vector<FakeMonitor>& list, MonitorId id,
                                      const std::optional<std::string> FakeMonitor::*fail, T FakeMonitor::*field) {
    if (id.index >= list.size()) return std::unexpected(std::string("no such monitor"));
    const FakeMonitor& m = list[id.index];
    if (m.*fail) return std::unexpected(*(m.*fail));
    return m.*field;
}
}  // namespace

std::expected<std::vector<MonitorId>, std::string> FakeScreenCapture::monitors() {
    calls.push_back("monitors");
    if (fail_monitors) return std::unexpected(*fail_monitors);
    std::vector<MonitorId> ids;
    // Ids are simply 0 to size-1, so the index in a later query refers to monitor_list directly.
    for (std::size_t i = 0; i < monitor_list.size(); ++i) ids.push_back(MonitorId{i});
    return ids;
}

std::expected<std::int32_t, std::string> FakeScreenCapture::x(MonitorId monitor) {
    calls.push_back("x" + std::to_string(monitor.index));
    return checked(monitor_list, monitor, &FakeMonitor::fail_x, &FakeMonitor::x);
}

std::expected<std::int32_t, std::string> FakeScreenCapture::y(MonitorId monitor) {
    calls.push_back("y" + std::to_string(monitor.index));
    return checked(monitor_list, monitor, &FakeMonitor::fail_y, &FakeMonitor::y);
}

std::expected<std::uint32_t, std::string> FakeScreenCapture::width(MonitorId monitor) {
    calls.push_back("width" + std::to_string(monitor.index));
    return checked(monitor_list, monitor, &FakeMonitor::fail_width, &FakeMonitor::width);
}

std::expected<std::uint32_t, std::string> FakeScreenCapture::height(MonitorId monitor) {
    calls.push_back("height" + std::to_string(monitor.index));
    return checked(monitor_list, monitor, &FakeMonitor::fail_height, &FakeMonitor::height);
}

std::expected<codec::RgbaImage, std::string> FakeScreenCapture::capture(MonitorId monitor) {
    calls.push_back("capture" + std::to_string(monitor.index));
    if (monitor.index >= monitor_list.size()) return std::unexpected(std::string("no such monitor"));
    const FakeMonitor& m = monitor_list[monitor.index];
    if (m.fail_capture) return std::unexpected(*m.fail_capture);
    // A set image is returned as it is, even if its size differs from width and height.
    if (m.image) return *m.image;
    return solid_image(m.width, m.height, m.fill[0], m.fill[1], m.fill[2], m.fill[3]);
}

}  // namespace platform::fake
