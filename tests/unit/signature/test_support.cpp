/*
 * Writes and reads whole files as raw bytes for the signature tests, using binary streams so
 * newlines pass through unchanged.
 */
#include "test_support.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace signature::test {

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // Throws if the file could not be opened or written.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // An unopenable file yields an empty string rather than an error.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace signature::test
