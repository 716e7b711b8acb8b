#pragma once
/// The image of a shot that the path rule accepted, decoded by its extension
/// from the one descriptor opened for it (never reopened by name).

#include <expected>
#include <string>

#include "codec/codec.h"
#include "shots/folder_open.h"

namespace shots {

/// The failure is the system's or the codec's own description.
std::expected<codec::RgbaImage, std::string> decode_shot_image(const ResolvedShot& shot);

}  // namespace shots
