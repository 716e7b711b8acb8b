#pragma once
/// Installing a new executable over the running one: written to a temporary
/// file in the same folder, synced, given the old file's mode, then renamed
/// over it, so the program file is always either the old or the new one.

#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace host::updater {

std::expected<void, std::string> replace_executable(const std::filesystem::path& executable,
                                                    std::span<const std::uint8_t> contents);

}  // namespace host::updater
