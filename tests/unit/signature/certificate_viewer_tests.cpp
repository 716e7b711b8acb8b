/*
 * Tests show_code_signature_certificate, which reads the signer certificate from the detached
 * signature, writes it to a temporary file and runs the configured viewer program on that file. A
 * shell script takes the viewer's place so the test can see which path was passed and what the
 * file held. Read failures are reported before any viewer starts, and every viewer failure
 * collapses into one fixed message.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "signature/certificate.h"
#include "signature/code_signature.h"
#include "signed_fixture.h"

namespace signature {
namespace {

// A stand-in viewer: records the file it was given and its contents, then
// exits with the given status. The real viewer needs a display.
std::string fake_viewer(const std::filesystem::path& dir, int exit_status) {
    // The script saves its first argument into the file named argument and copies that file's
    // contents into shown.pem, both in the fixture directory. Single quotes keep the paths intact
    // for the shell as long as they contain no quote.
    const auto script = dir / "viewer.sh";
    test::write_file(script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + (dir / "argument").string() +
                                 "'\ncat \"$1\" > '" + (dir / "shown.pem").string() + "'\nexit " +
                                 std::to_string(exit_status) + "\n");
    // Without the execute bits the script could not be started, and the viewer failure path would
    // be taken instead.
    chmod(script.c_str(), 0755);
    return script.string();
}

TEST(ShowCertificate, ShowsTheReportedCertificateAndCleansUp) {
    test::SignedFixture fixture;
    const auto leaf = fixture.make_leaf();
    fixture.sign(leaf);
    auto sources = fixture.trusting_nothing();  // trust does not matter for showing
    sources.viewer_program = fake_viewer(fixture.dir.path(), 0);

    const auto shown = show_code_signature_certificate(0x2a00007, sources);
    ASSERT_TRUE(shown) << shown.error();
    // The viewer received the leaf's PEM, not the intermediate's, under a fixed file name.
    EXPECT_EQ(test::read_file(fixture.dir.path() / "shown.pem"), test::pem_of(leaf.certificate.get()));
    const std::filesystem::path argument = test::read_file(fixture.dir.path() / "argument");
    EXPECT_EQ(argument.filename(), "Screenshot の署名証明書");
    // By the time the call returns, both the temporary file and its directory are already gone.
    EXPECT_FALSE(std::filesystem::exists(argument));
    EXPECT_FALSE(std::filesystem::exists(argument.parent_path()));
}

TEST(ShowCertificate, ViewerFailuresAnswerTheFixedText) {
    test::SignedFixture fixture;
    fixture.sign(fixture.make_leaf());
    auto sources = fixture.trusting_root();
    // A missing absolute path, a name not found on PATH and a nonzero exit status all give the
    // same error.
    for (const std::string& program : {(fixture.dir.path() / "no-such-viewer").string(),
                                      std::string("bv-no-such-viewer-on-path"),
                                      fake_viewer(fixture.dir.path(), 3)}) {
        sources.viewer_program = program;
        const auto shown = show_code_signature_certificate(1, sources);
        ASSERT_FALSE(shown) << program;
        EXPECT_EQ(shown.error(), "Windows の証明書情報を開けませんでした") << program;
    }
}

TEST(ShowCertificate, ReadFailuresAnswerBeforeAnyViewer) {
    struct Case {
        const char* what;
        void (*prepare)(test::SignedFixture&);
        const char* error;
    };
    const std::vector<Case> cases = {
        {"no signature file", [](test::SignedFixture&) {},
         "署名証明書を読み込めませんでした: No such file or directory"},
        {"no certificates", [](test::SignedFixture& f) { f.sign(f.make_leaf(), test::SignatureForm::der, false); },
         "署名証明書が見つかりませんでした"},
    };
    for (const auto& c : cases) {
        test::SignedFixture fixture;
        c.prepare(fixture);
        auto sources = fixture.trusting_root();
        sources.viewer_program = fake_viewer(fixture.dir.path(), 0);
        const auto shown = show_code_signature_certificate(1, sources);
        ASSERT_FALSE(shown) << c.what;
        EXPECT_EQ(shown.error(), c.error) << c.what;
        // The missing argument file proves the viewer never ran.
        EXPECT_FALSE(std::filesystem::exists(fixture.dir.path() / "argument")) << c.what;
    }

    test::SignedFixture fixture;
    // Garbage gives the read prefix followed by a nonempty detail from the reader.
    test::write_file(fixture.signature, "not a signature");
    const auto garbage = show_code_signature_certificate(1, fixture.trusting_root());
    ASSERT_FALSE(garbage);
    EXPECT_TRUE(garbage.error().starts_with("署名証明書を読み込めませんでした: ")) << garbage.error();
    EXPECT_GT(garbage.error().size(), std::string("署名証明書を読み込めませんでした: ").size());

    // With no executable set, the path is looked up through self_link. A missing link yields the
    // bare system error text without the prefix.
    SignatureSources lost;
    lost.self_link = fixture.dir.path() / "missing";
    const auto no_path = show_code_signature_certificate(1, lost);
    ASSERT_FALSE(no_path);
    EXPECT_EQ(no_path.error(), "No such file or directory");
}

}  // namespace
}  // namespace signature
