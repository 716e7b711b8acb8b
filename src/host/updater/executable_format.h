#pragma once
/// Whether a package is a program this machine can run: an ELF executable or
/// position-independent executable of the running program's class, byte
/// order and machine. Checked before the package takes the program's place.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace host::updater {

/// The bytes of an ELF header (64 for 64-bit files) are enough of each.
inline constexpr std::size_t elf_header_bytes = 64;

std::expected<void, std::string> check_executable_format(std::span<const std::uint8_t> package,
                                                         std::span<const std::uint8_t> running);

}  // namespace host::updater
