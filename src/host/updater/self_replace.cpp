/*
 * Stages a replacement executable and its code signature as temporary files beside the target and
 * installs them by rename. StagedFile owns a descriptor and a temporary path, and its destructor
 * unlinks any path still set. install_update clears a path once a rename has put that file in
 * place, so whatever was not installed is removed on every return. FileView maps the written bytes
 * for checks before installing.
 */
#include "host/updater/self_replace.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace host::updater {
namespace {

std::string why(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string staged_name(const std::filesystem::path& target) {
    // For "/opt/app/shot" this gives "/opt/app/.shot.update-XXXXXX"; staying in the target's
    // folder keeps the later rename on one filesystem.
    return (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than asked; the loop resumes after them, and a write
        // interrupted by a signal is retried.
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

bool is_present(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

FileView::~FileView() {
    // An empty file was never mapped (view gives nullptr, 0), so it is not unmapped.
    if (data_ && size_ > 0) ::munmap(const_cast<void*>(data_), size_);
}

std::expected<StagedFile, std::string> StagedFile::beside(const std::filesystem::path& target) {
    std::string path = staged_name(target);
    // mkostemp fills in the XXXXXX inside the string's own buffer, so path then holds the created
    // name.
    int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return std::unexpected(why("cannot write beside the program"));
    return StagedFile(fd, std::move(path));
}

StagedFile::~StagedFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
}

std::expected<void, std::string> StagedFile::append(std::span<const std::uint8_t> bytes) {
    if (!write_all(fd_, bytes)) return std::unexpected(why("cannot write the new program"));
    size_ += bytes.size();
    return {};
}

std::expected<FileView, std::string> StagedFile::view() const {
    if (size_ == 0) return FileView(nullptr, 0);
    void* data = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (data == MAP_FAILED) return std::unexpected(why("cannot read the new program back"));
    return FileView(data, size_);
}

std::filesystem::path code_signature_path(const std::filesystem::path& executable) {
    auto path = executable;
    path += ".p7s";
    return path;
}

std::expected<void, std::string> install_update(const std::filesystem::path& executable, StagedFile program,
                                                std::optional<StagedFile> code_signature, const StartProof& prove) {
    struct stat old {};
    if (::stat(executable.c_str(), &old) != 0) return std::unexpected(why("cannot read the program file"));
    // Permission bits up to 07777, including setuid, setgid and sticky, are copied from the old
    // file; file type bits are dropped.
    if (::fchmod(program.fd_, old.st_mode & 07777) != 0) return std::unexpected(why("cannot keep the program's mode"));
    if (code_signature && ::fchmod(code_signature->fd_, 0644) != 0)
        return std::unexpected(why("cannot set the code signature's mode"));
    for (StagedFile* file : {&program, code_signature ? &*code_signature : nullptr}) {
        if (!file) continue;
        if (::fsync(file->fd_) != 0) return std::unexpected(why("cannot sync the new program"));
        // The descriptor is taken out before close, so the destructor never closes it a second
        // time, even when close fails.
        const int fd = std::exchange(file->fd_, -1);
        if (::close(fd) != 0) return std::unexpected(why("cannot write the new program"));
    }
    // Run from where it lies, closed: a file open for writing cannot be run.
    if (auto proved = prove(program.path_); !proved) return proved;

    // The old signature goes aside first (renamed over an empty temporary
    // file of its own), so that the new program never meets it.
    const auto signature = code_signature_path(executable);
    std::optional<StagedFile> aside;
    if (is_present(signature)) {
        auto made = StagedFile::beside(signature);
        if (!made) return std::unexpected(made.error());
        aside.emplace(std::move(*made));
        // Renamed over the empty temporary file, the old signature is now owned by aside; its
        // destructor deletes it unless its path is cleared, which is how it disappears once the
        // update stands.
        if (::rename(signature.c_str(), aside->path_.c_str()) != 0)
            return std::unexpected(why("cannot move the old code signature"));
    }
    if (::rename(program.path_.c_str(), executable.c_str()) != 0) {
        auto text = why("cannot replace the program");
        // The old signature is put back and aside's path is cleared, so its destructor does not
        // delete it.
        if (aside) {
            ::rename(aside->path_.c_str(), signature.c_str());
            aside->path_.clear();
        }
        return std::unexpected(text);
    }
    // The staged path now names the installed executable, so it is cleared to keep the destructor
    // from unlinking it.
    program.path_.clear();
    // The program stands; a signature that cannot follow leaves it unsigned.
    if (code_signature && ::rename(code_signature->path_.c_str(), signature.c_str()) == 0) code_signature->path_.clear();
    // The renames themselves reach the disk with the folder.
    if (int dir = ::open(executable.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace host::updater
