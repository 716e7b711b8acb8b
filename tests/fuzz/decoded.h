#pragma once
// Shared by the decoder targets: the limits they decode under and the shape
// every result must have.

#include <cstdlib>

#include "codec/codec.h"

namespace fuzz {

// A tighter pixel cap keeps each run fast; headers beyond it take the same
// refusal path as beyond the real cap.
inline const codec::DecodeOptions limits{std::uint64_t{1} << 22};

inline void check(const std::expected<codec::RgbaImage, std::string>& result) {
    if (result) {
        if (result->width == 0 || result->height == 0 ||
            result->pixels.size() != std::size_t{result->width} * result->height * 4) {
            std::abort();
        }
    } else if (result.error().empty()) {
        std::abort();
    }
}

}  // namespace fuzz
