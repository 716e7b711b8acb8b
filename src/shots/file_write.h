#pragma once
/// Writing shot files without ever losing or half-writing one.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

namespace shots {

/// Creates `path` exclusively and writes the bytes. When the name is taken the
/// error is std::errc::file_exists and nothing is touched; on any other failure
/// the partial file is removed.
std::expected<void, std::error_code> write_new_file(const std::filesystem::path& path,
                                                    std::span<const std::uint8_t> bytes);

/// Replaces the file's contents through a temporary file in the same folder
/// and a rename, so a failed write leaves the old contents whole. The file
/// keeps its permissions; a file that vanished is created anew.
std::expected<void, std::error_code> replace_file_contents(const std::filesystem::path& path,
                                                           std::span<const std::uint8_t> bytes);
/// The same for the file `name` of the folder open as `dir_fd`. Anything
/// but a regular file (or nothing) under that name is refused untouched.
std::expected<void, std::error_code> replace_file_contents_at(int dir_fd, const std::filesystem::path& name,
                                                              std::span<const std::uint8_t> bytes);

/// Copies `from` into a new file `to`, created exclusively (std::errc::file_exists
/// when the name is taken), with the source's modification time. A failed copy
/// leaves no file behind.
std::expected<void, std::error_code> copy_to_new_file(const std::filesystem::path& from,
                                                      const std::filesystem::path& to);

/// Renames without ever replacing: std::errc::file_exists when `to` exists.
std::expected<void, std::error_code> rename_no_replace(const std::filesystem::path& from,
                                                       const std::filesystem::path& to);
/// The same for names in the folders open as `from_dir` and `to_dir`.
std::expected<void, std::error_code> rename_no_replace_at(int from_dir, const std::filesystem::path& from,
                                                          int to_dir, const std::filesystem::path& to);

/// Deletes a file (never a folder), permanently.
std::expected<void, std::error_code> remove_file(const std::filesystem::path& path);
/// The same for the name `name` in the folder open as `dir_fd`; a link
/// there is deleted itself, never what it leads to.
std::expected<void, std::error_code> remove_file_at(int dir_fd, const std::filesystem::path& name);

/// The system's description of an error code.
std::string describe(const std::error_code& error);

}  // namespace shots
