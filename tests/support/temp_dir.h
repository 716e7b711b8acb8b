#pragma once
/// A fresh folder under the system's temporary folder, removed afterwards.

#include <filesystem>
#include <string>

namespace test_support {

class TempDir {
public:
    /// The folder's name starts with `prefix`; throws when it cannot be made.
    explicit TempDir(const std::string& prefix = "bv-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// The whole file's bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace test_support
