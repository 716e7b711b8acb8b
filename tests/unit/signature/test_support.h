#pragma once
// Temporary folders and time-zone switching for the signature tests.

#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "support/time_zone.h"

namespace signature::test {

using test_support::ScopedTimeZone;
using test_support::TempDir;

void write_file(const std::filesystem::path& path, const std::string& bytes);
std::string read_file(const std::filesystem::path& path);

}  // namespace signature::test
