#include <openssl/bio.h>
#include <openssl/pem.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "signature/certificate.h"
#include "signature/code_signature.h"
#include "signature/signature_files.h"

namespace signature {
namespace {

/// A private folder holding the certificate as PEM; removed with the object.
struct TemporaryCertificate {
    std::filesystem::path dir;
    std::filesystem::path file;

    TemporaryCertificate() = default;
    TemporaryCertificate(const TemporaryCertificate&) = delete;
    TemporaryCertificate& operator=(const TemporaryCertificate&) = delete;
    ~TemporaryCertificate() {
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
};

bool write_temporary_certificate(X509* certificate, TemporaryCertificate& out) {
    std::error_code error;
    auto base = std::filesystem::temp_directory_path(error);
    if (error) return false;
    std::string pattern = (base / "bv-signature-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return false;
    out.dir = pattern;
    // The viewer titles its window after the file name and reads the PEM
    // by content, so the name is the dialog's title.
    out.file = out.dir / "Screenshot の署名証明書";
    BIO* bio = BIO_new_file(out.file.c_str(), "w");
    if (bio == nullptr) return false;
    const bool written = PEM_write_bio_X509(bio, certificate) == 1;
    return BIO_free(bio) == 1 && written;
}

/// Runs the viewer and waits until it is closed.
bool run_viewer(const std::string& program, const std::filesystem::path& file) {
    std::string file_arg = file.string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), file_arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::expected<CertificateView, std::string> prepare_certificate_view(const SignatureSources& sources) {
    const auto executable = executable_path(sources);
    if (!executable) return std::unexpected(executable.error());
    auto cms = read_detached_signature(signature_path(sources, *executable));
    if (!cms) return std::unexpected("署名証明書を読み込めませんでした: " + cms.error());
    const X509StackPtr certificates = signature_certificates(cms->get());
    auto signer = find_signer_certificate(certificates.get());
    if (!signer) return std::unexpected(std::string("署名証明書が見つかりませんでした"));

    auto temporary = std::make_shared<TemporaryCertificate>();
    if (!write_temporary_certificate(signer->certificate.get(), *temporary))
        return std::unexpected(std::string(viewer_failed_text));
    return CertificateView{{sources.viewer_program, temporary->file.string()}, temporary};
}

std::expected<void, std::string> show_code_signature_certificate(std::uint64_t /*owner_window*/,
                                                                 const SignatureSources& sources) {
    // The viewer cannot be made transient for another program's window, so
    // the owner is not passed on; this form waits until the viewer closes.
    auto view = prepare_certificate_view(sources);
    if (!view) return std::unexpected(view.error());
    if (!run_viewer(view->argv[0], view->argv[1])) return std::unexpected(std::string(viewer_failed_text));
    return {};
}

std::expected<void, std::string> show_code_signature_certificate(std::uint64_t owner_window) {
    return show_code_signature_certificate(owner_window, SignatureSources{});
}

}  // namespace signature
