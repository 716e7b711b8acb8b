/*
 * Builds a throwaway code signing setup in a temporary directory: a small executable, a root and
 * an intermediate CA, leaves issued by make_leaf with a chosen usage and expiry, and sign, which
 * writes a detached signature beside the executable. trusting_root and trusting_nothing give
 * SignatureSources that point verification at the root file or at an empty trust directory.
 * Members are initialised in declaration order, so dir exists before the paths use it, and root
 * exists before intermediate refers to it.
 */
#pragma once
// An executable file with a test CA (root, intermediate, leaf) that can sign it.

#include <filesystem>
#include <string>

#include "signature/code_signature.h"
#include "test_pki.h"
#include "test_support.h"

namespace signature::test {

inline const char* const kLeafName = "oRiVa KeLmArO Test Signing";
inline const char* const kIntermediateName = "Brisvane Test Intermediate CA";
inline const char* const kRootName = "Brisvane Test Root CA";

struct SignedFixture {
    TempDir dir;
    std::filesystem::path executable = dir.path() / "brisvane-screenshot";
    std::filesystem::path signature = dir.path() / "brisvane-screenshot.p7s";
    std::filesystem::path root_pem = dir.path() / "root.pem";
    std::filesystem::path empty_store = dir.path() / "empty-store";
    Credential root = make_certificate({{{"O", "Brisvane Test"}, {"CN", kRootName}}, true});
    Credential intermediate = make_certificate({{{"CN", kIntermediateName}}, true}, &root);

    SignedFixture() {
        // The explicit length of 24 copies the embedded zero and control bytes plus the literal's
        // own terminating zero. Splitting the literal stops the hex escape from taking the E as
        // another digit.
        write_file(executable, std::string("\x7f" "ELF pretend program\0\1\2", 24));
        write_pem(root_pem, root.certificate.get());
        std::filesystem::create_directory(empty_store);
    }

    Credential make_leaf(const std::string& extended_key_usage = "codeSigning",
                         const std::string& not_after = "20991231233000Z") const {
        // The leaf is issued by the intermediate, so its chain must pass through the intermediate
        // to reach the root.
        return make_certificate({{{"C", "JP"}, {"CN", kLeafName}}, false, not_after, extended_key_usage},
                                &intermediate);
    }

    void sign(const Credential& leaf, SignatureForm form = SignatureForm::der, bool with_certificates = true) {
        // The intermediate is carried inside the signature unless with_certificates is false,
        // because the trust settings hold only the root.
        sign_detached(executable, signature, leaf, {&intermediate}, form, with_certificates);
    }

    SignatureSources trusting_root() const {
        SignatureSources sources;
        sources.executable = executable;
        sources.trust_file = root_pem;
        return sources;
    }

    SignatureSources trusting_nothing() const {
        SignatureSources sources;
        sources.executable = executable;
        // An empty directory of trusted certificates leaves no anchor, so every chain fails to
        // verify.
        sources.trust_dir = empty_store;
        return sources;
    }
};

}  // namespace signature::test
