#pragma once
/// Installing a new executable over the running one: the package is written
/// to a temporary file in the same folder as it arrives, read back there for
/// its checks, synced, given the old file's mode, proved where it lies, then
/// renamed over it, so the program file is always either the old or the new
/// one, and the new one only once it has shown that it starts. The code signature
/// beside it ("<program>.p7s") changes with it: replaced by the one that came
/// with the package, or removed when none came, never left describing the
/// old program.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace host::updater {

/// The bytes of a file, mapped read-only.
class FileView {
public:
    FileView(const void* data, std::size_t size) : data_(data), size_(size) {}
    FileView(FileView&& other) noexcept : data_(other.data_), size_(other.size_) { other.data_ = nullptr; }
    FileView& operator=(FileView&&) = delete;
    ~FileView();
    std::span<const std::uint8_t> bytes() const { return {static_cast<const std::uint8_t*>(data_), size_}; }

private:
    const void* data_;
    std::size_t size_;
};

/// Whether the staged program, complete and closed at its path, starts.
using StartProof = std::function<std::expected<void, std::string>(const std::filesystem::path& staged)>;

/// A file being written in the folder of `target` (".<name>.update-XXXXXX"),
/// removed again unless it was installed.
class StagedFile {
public:
    static std::expected<StagedFile, std::string> beside(const std::filesystem::path& target);
    StagedFile(StagedFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)), size_(other.size_) {
        other.fd_ = -1;
        other.path_.clear();
    }
    StagedFile& operator=(StagedFile&&) = delete;
    ~StagedFile();

    std::expected<void, std::string> append(std::span<const std::uint8_t> bytes);
    std::uint64_t size() const { return size_; }
    const std::string& path() const { return path_; }
    /// What was written so far.
    std::expected<FileView, std::string> view() const;

private:
    StagedFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    friend std::expected<void, std::string> install_update(const std::filesystem::path&, StagedFile,
                                                           std::optional<StagedFile>, const StartProof&);
    int fd_ = -1;
    std::string path_;
    std::uint64_t size_ = 0;
};

/// Where the code signature of `executable` lives (as signature/ reads it).
std::filesystem::path code_signature_path(const std::filesystem::path& executable);

/// Puts `program` in the place of `executable` (with its mode) and
/// `code_signature`, or nothing, in the place of its code signature, once
/// `prove` accepted the staged program: a refusal changes nothing and leaves
/// nothing. The old signature is first moved aside, so that a failure up to
/// the program's rename puts everything back; once the program is renamed
/// the update stands, and the new signature follows it.
std::expected<void, std::string> install_update(const std::filesystem::path& executable, StagedFile program,
                                                std::optional<StagedFile> code_signature, const StartProof& prove);

}  // namespace host::updater
