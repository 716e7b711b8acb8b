/*
 * Compares the ELF header of an update package with that of the running program. The package is
 * refused unless it is a whole ELF header of the same class, byte order and machine, and its type
 * is executable or shared-object, the type of position-independent executables.
 */
#include "host/updater/executable_format.h"

#include <algorithm>
#include <array>

namespace host::updater {
namespace {

constexpr std::array<std::uint8_t, 4> elf_magic = {0x7f, 'E', 'L', 'F'};
// Byte offsets of the identification and header fields, which are the same in 32- and 64-bit
// headers.
constexpr std::size_t class_at = 4, data_at = 5, version_at = 6, type_at = 16, machine_at = 18;
constexpr std::uint8_t class_32 = 1, class_64 = 2, data_little = 1, data_big = 2;
constexpr std::uint16_t type_exec = 2, type_dyn = 3;

// Reads a 16-bit field in the header's own byte order: bytes 0x02, 0x00 give 2 in a little-endian
// file and 512 in a big-endian one.
std::uint16_t half(std::span<const std::uint8_t> h, std::size_t at) {
    return h[data_at] == data_little ? static_cast<std::uint16_t>(h[at] | h[at + 1] << 8)
                                     : static_cast<std::uint16_t>(h[at] << 8 | h[at + 1]);
}

/// The header when it is a whole ELF header of a known class and byte order.
bool is_elf_header(std::span<const std::uint8_t> h) {
    // 52 bytes is the 32-bit ELF header size; a 64-bit header must also reach the 64 bytes checked
    // next.
    if (h.size() < 52 || !std::equal(elf_magic.begin(), elf_magic.end(), h.begin())) return false;
    if (h[class_at] != class_32 && h[class_at] != class_64) return false;
    if (h[class_at] == class_64 && h.size() < 64) return false;
    return (h[data_at] == data_little || h[data_at] == data_big) && h[version_at] == 1;
}

}  // namespace

std::expected<void, std::string> check_executable_format(std::span<const std::uint8_t> package,
                                                         std::span<const std::uint8_t> running) {
    if (!is_elf_header(running)) return std::unexpected(std::string("the running program's format is unknown"));
    if (!is_elf_header(package)) return std::unexpected(std::string("the package is not a program"));
    // Class and byte order are compared first, so when half reaches the machine field both headers
    // are read in the same byte order.
    if (package[class_at] != running[class_at] || package[data_at] != running[data_at] ||
        half(package, machine_at) != half(running, machine_at))
        return std::unexpected(std::string("the package is a program for another machine"));
    const std::uint16_t type = half(package, type_at);
    if (type != type_exec && type != type_dyn) return std::unexpected(std::string("the package is not an executable program"));
    return {};
}

}  // namespace host::updater
