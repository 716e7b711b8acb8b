#pragma once
/// Screen-capture facility: the monitors with their origins and sizes in
/// physical pixels of the virtual desktop, and a capture of one monitor.
/// Each query can fail on its own with a description.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "codec/codec.h"

namespace platform {

/// A monitor as the last enumeration listed it.
struct MonitorId {
    std::size_t index = 0;
};

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    /// Monitors in the facility's enumeration order.
    virtual std::expected<std::vector<MonitorId>, std::string> monitors() = 0;
    virtual std::expected<std::int32_t, std::string> x(MonitorId monitor) = 0;
    virtual std::expected<std::int32_t, std::string> y(MonitorId monitor) = 0;
    virtual std::expected<std::uint32_t, std::string> width(MonitorId monitor) = 0;
    virtual std::expected<std::uint32_t, std::string> height(MonitorId monitor) = 0;
    /// The monitor's whole area as RGBA8 (alpha 255).
    virtual std::expected<codec::RgbaImage, std::string> capture(MonitorId monitor) = 0;
    /// A pause comes before the next captures of every monitor: the facility
    /// may get ready for them meanwhile, on threads of its own. Captures
    /// nothing and changes no answer.
    virtual void prepare_captures() {}
    /// Once, long before the first capture: what every capture after the
    /// first finds ready is made now, on a thread of the facility's own.
    /// Captures nothing and changes no answer.
    virtual void warm_up() {}
};

}  // namespace platform
