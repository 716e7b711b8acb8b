/*
 * Tests check_executable_format, which compares a package's ELF header with the running program's
 * header and accepts an executable of the same class, byte order, version and machine. The test
 * reads its own header and derives variants by overwriting single fields.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "host/updater/executable_format.h"

namespace host::updater {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// The header of this test program: an executable for this machine.
Bytes own_header() {
    // Sized to elf_header_bytes before the read, so a shorter file leaves the rest zero.
    Bytes header(elf_header_bytes);
    std::ifstream("/proc/self/exe", std::ios::binary).read(reinterpret_cast<char*>(header.data()), header.size());
    return header;
}

// Returns a copy with `values` written from offset `at`; at + values.size() must not exceed the
// size.
Bytes with(Bytes bytes, std::size_t at, std::vector<std::uint8_t> values) {
    for (std::size_t i = 0; i < values.size(); ++i) bytes[at + i] = values[i];
    return bytes;
}

TEST(ExecutableFormat, OnlyAnExecutableForThisMachinePasses) {
    const Bytes self = own_header();
    ASSERT_EQ(self[4], 2) << "a 64-bit little-endian build is assumed below";
    ASSERT_EQ(self[5], 1);
    const std::string png = "\x89PNG\r\n\x1a\n" + std::string(56, '\0');
    const std::string script = "#!/bin/sh\necho new\n" + std::string(50, ' ');
    struct Case {
        const char* name;
        Bytes package;
        bool accepted;
    };
    // Offset 4 is the class, 5 the byte order, 6 the version, 16 the two-byte object type (2
    // fixed-address, 3 position-independent) and 18 the machine, both little-endian here.
    const std::vector<Case> cases = {
        {"this program", self, true},
        {"a position-independent executable", with(self, 16, {3, 0}), true},
        {"a fixed-address executable", with(self, 16, {2, 0}), true},
        {"an empty file", {}, false},
        {"a PNG", Bytes(png.begin(), png.end()), false},
        {"a shell script", Bytes(script.begin(), script.end()), false},
        {"a cut header", Bytes(self.begin(), self.begin() + 40), false},
        {"a 64-bit header cut at 60 bytes", Bytes(self.begin(), self.begin() + 60), false},
        {"a 32-bit program", with(self, 4, {1}), false},
        {"a big-endian program", with(self, 5, {2}), false},
        {"another machine (AArch64)", with(self, 18, {183, 0}), false},
        {"a relocatable object", with(self, 16, {1, 0}), false},
        {"a core dump", with(self, 16, {4, 0}), false},
        {"an unknown ELF version", with(self, 6, {0}), false},
        {"a bad magic", with(self, 1, {'e'}), false},
    };
    for (const Case& c : cases) {
        auto checked = check_executable_format(c.package, self);
        EXPECT_EQ(checked.has_value(), c.accepted) << c.name << (checked ? "" : ": " + checked.error());
    }
}

TEST(ExecutableFormat, NothingPassesWhenTheRunningProgramIsUnknown) {
    const Bytes self = own_header();
    // An empty header and one with a broken first magic byte both count as unknown.
    for (const Bytes& running : {Bytes{}, with(self, 0, {0})}) {
        auto checked = check_executable_format(self, running);
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error(), "the running program's format is unknown");
    }
}

}  // namespace
}  // namespace host::updater
