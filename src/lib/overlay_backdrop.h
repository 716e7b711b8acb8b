#pragma once
/// What the overlay paints under its page where no compositing manager lets
/// the desktop show through a transparent window: the frozen monitors at
/// their places, read under the frozen capture's lock at each paint.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture/frozen_capture.h"
#include "host/app.h"

namespace app {

/// Writes the frozen pixels of `area` as premultiplied native-endian
/// 0xAARRGGBB words; pixels no monitor covers are left as they are. A later
/// monitor overwrites an earlier one, as in the cut.
void fill_backdrop(const std::vector<capture::FrozenMonitor>& monitors, const host::PhysicalRect& area,
                   std::uint8_t* pixels, std::size_t stride);

/// The fill that paints whatever the frozen capture holds at paint time.
host::BackdropFill frozen_capture_backdrop();

}  // namespace app
