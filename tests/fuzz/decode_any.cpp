// Decoding by content: sniffing, then whichever decoder the bytes select.
#include "decoded.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::check(codec::decode_any({data, size}, fuzz::limits));
    return 0;
}
