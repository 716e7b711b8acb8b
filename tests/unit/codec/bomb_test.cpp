// Small files that claim huge images (tests/fuzz/bombs): each is refused from
// its header and data lengths alone, before the image is allocated, with the
// reason that names the check.

#include <gtest/gtest.h>

#include "codec/codec.h"
#include "fixtures.h"

using namespace codec_test;

namespace {

struct Bomb {
    const char* file;
    const char* reason;  ///< part of the error text
};

constexpr Bomb bombs[] = {
    {"gif-frame-16384.gif", "too short for the frame size"},
    {"png-idat-16384.png", "too short for the image size"},
    {"bmp-header-16384.bmp", "truncated pixel data"},
    {"jpeg-baseline-16384.jpg", "too short for the image size"},
    {"jpeg-progressive-16384.jpg", "too short for the image size"},
    {"webp-lossless-header-16384.webp", "too large to decode"},
    {"webp-lossless-one-colour-16384.webp", "too large to decode"},
    {"webp-lossy-16383.webp", "too short for the image size"},
    {"webp-animated-16384.webp", "too large to decode"},
    {"webp-animated-lossy-16383.webp", "too short for the image size"},
};

}  // namespace

TEST(Bombs, RefusedBeforeAllocating) {
    for (const auto& bomb : bombs) {
        SCOPED_TRACE(bomb.file);
        const auto bytes = read_file(std::filesystem::path(BV_BOMB_DIR) / bomb.file);
        ASSERT_FALSE(bytes.empty());
        auto image = codec::decode_any(bytes);
        ASSERT_FALSE(image) << "decoded to " << image->width << " x " << image->height;
        EXPECT_NE(image.error().find(bomb.reason), std::string::npos) << image.error();
    }
}
