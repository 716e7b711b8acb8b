// One decoder by its format (BV_FUZZ_FORMAT names it).
#include "decoded.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::check(codec::decode({data, size}, codec::ImageFormat::BV_FUZZ_FORMAT, fuzz::limits));
    return 0;
}
