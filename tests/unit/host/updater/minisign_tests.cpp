/*
 * Tests minisign signature checks with keys and signatures made by the minisign command, skipping
 * each test where it is not installed. verify_minisign checks a package against a signature file
 * and a key and returns the trusted comment, which check_release then binds to the offered and
 * running versions; parse_minisign_key reads a public key file. Each test runs in a fresh folder
 * holding two keys and a small package file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/updater/minisign.h"
#include "host/updater/release.h"
#include "support/temp_dir.h"

namespace host::updater {
namespace {

using test_support::read_file;

void write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Plain base64 with padding: each three bytes become four characters, and a tail of one or two
// bytes gives two or three characters plus == or =; "ab" skips the loop and ends in the second
// branch.
std::string base64_of(const std::string& text) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        unsigned n = (unsigned char)text[i] << 16 | (unsigned char)text[i + 1] << 8 | (unsigned char)text[i + 2];
        for (int k = 18; k >= 0; k -= 6) out += table[(n >> k) & 63];
    }
    if (i + 1 == text.size()) {
        unsigned n = (unsigned char)text[i] << 16;
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == text.size()) {
        unsigned n = (unsigned char)text[i] << 16 | (unsigned char)text[i + 1] << 8;
        for (int k = 18; k >= 6; k -= 6) out += table[(n >> k) & 63];
        out += "=";
    }
    return out;
}

/// Keys and signatures made by the minisign program itself.
class Minisign : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp skips the test body as well.
        if (std::system("command -v minisign >/dev/null") != 0) GTEST_SKIP() << "minisign is not installed";
        make_key("k");
        make_key("other");
        write(dir.path() / "package", "the new program\n");
    }

    void make_key(const std::string& name) {
        const auto base = dir.path() / name;
        // -G makes a key pair, -W without a password, written as <name>.pub and <name>.sec.
        const std::string cmd = "minisign -G -W -p '" + base.string() + ".pub' -s '" + base.string() + ".sec' >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    /// The signature file of `package` by key `name`; `legacy` for the plain form.
    std::string sign(const std::string& name, bool legacy, const std::string& comment = "file:package") {
        // The file name carries the key and the form, so the two forms of one key are kept apart.
        const auto sig = dir.path() / ("package." + name + (legacy ? ".l" : "") + ".sig");
        // -l makes the plain rather than the prehashed signature, -x names the output, and -t sets
        // the trusted comment, which the global signature covers.
        const std::string cmd = "minisign -S " + std::string(legacy ? "-l " : "") + "-s '" +
                                (dir.path() / (name + ".sec")).string() + "' -m '" + (dir.path() / "package").string() +
                                "' -x '" + sig.string() + "' -t '" + comment + "' >/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return read_file(sig);
    }

    MinisignKey key(const std::string& name) {
        auto k = parse_minisign_key(read_file(dir.path() / (name + ".pub")));
        EXPECT_TRUE(k) << k.error();
        return *k;
    }

    std::vector<std::uint8_t> package() {
        auto text = read_file(dir.path() / "package");
        return {text.begin(), text.end()};
    }

    test_support::TempDir dir{"bv-minisign"};
};

TEST_F(Minisign, AcceptsThePrehashedAndThePlainFormGivenAsTextOrBase64) {
    for (bool legacy : {false, true}) {
        const std::string sig = sign("k", legacy);
        // Both the signature and the key are accepted as text or as that text in base64.
        for (const std::string& form : {sig, base64_of(sig)}) {
            auto ok = verify_minisign(package(), form, key("k"));
            EXPECT_TRUE(ok) << (legacy ? "plain: " : "prehashed: ") << ok.error();
        }
    }
    auto from_base64_key = parse_minisign_key(base64_of(read_file(dir.path() / "k.pub")));
    ASSERT_TRUE(from_base64_key);
    EXPECT_EQ(from_base64_key->public_key, key("k").public_key);
}

// An older build signed with the release key, offered as a newer version,
// must not install: the trusted comment names the release it was signed as.
TEST_F(Minisign, ThePackageIsBoundToTheOfferedVersionByItsTrustedComment) {
    struct Case {
        const char* comment;
        const char* offered;
        const char* running;
        bool accepted;
    };
    // A case passes when the trusted comment is the name followed by exactly the offered version
    // and that version is newer than the running one; a trailing space, a v, build metadata or
    // minisign's own default comment all fail.
    for (const Case& c : std::vector<Case>{
             {"brisvane Screenshot 0.8.0", "0.8.0", "0.7.101", true},
             {"brisvane Screenshot 0.8.0-rc.1", "0.8.0-rc.1", "0.7.101", true},
             {"brisvane Screenshot 0.7.0", "0.8.0", "0.7.101", false},     // an old build served as new
             {"brisvane Screenshot 0.8.0", "0.8.0", "0.8.0", false},       // not newer than the running one
             {"brisvane Screenshot 0.7.0", "0.7.0", "0.7.101", false},     // older than the running one
             {"brisvane Screenshot 0.8.0", "0.8.0+build.2", "0.7.101", false},
             {"brisvane Screenshot 0.8.0 ", "0.8.0", "0.7.101", false},
             {"brisvane Screenshot v0.8.0", "0.8.0", "0.7.101", false},
             {"brisvane Screenshot 0.8.01", "0.8.0", "0.7.101", false},
             {"Other Program 0.8.0", "0.8.0", "0.7.101", false},
             {"timestamp:1765000000\tfile:package\thashed", "0.8.0", "0.7.101", false},   // minisign's default
         }) {
        for (bool legacy : {false, true}) {
            // On success verify_minisign returns the trusted comment, which is what check_release
            // compares.
            auto comment = verify_minisign(package(), sign("k", legacy, c.comment), key("k"));
            ASSERT_TRUE(comment) << comment.error();
            auto bound = check_release(*comment, c.offered, c.running);
            EXPECT_EQ(bound.has_value(), c.accepted) << c.comment << " as " << c.offered << " over " << c.running
                                                     << (bound ? "" : ": " + bound.error());
        }
    }
}

TEST_F(Minisign, RefusesATamperedPackageAnotherKeyAndAnAlteredTrustedComment) {
    for (bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "plain" : "prehashed");
        const std::string sig = sign("k", legacy);
        auto tampered = package();
        tampered[0] ^= 1;
        EXPECT_EQ(verify_minisign(tampered, sig, key("k")).error(), "the signature does not match the package");
        // The key id is compared first, so a foreign key is named as such rather than as a
        // mismatch.
        EXPECT_EQ(verify_minisign(package(), sig, key("other")).error(), "the signature was made with another key");

        // Another key that claims the right key id still fails on the signature.
        MinisignKey impostor = key("other");
        // The impostor keeps its own public key, so only the signature check can refuse it.
        impostor.key_id = key("k").key_id;
        EXPECT_FALSE(verify_minisign(package(), sig, impostor));

        std::string altered = sig;
        // Relies on the default trusted comment containing file:package; changing one byte of it
        // breaks the global signature.
        altered.replace(altered.find("file:package"), 12, "file:packagf");
        EXPECT_EQ(verify_minisign(package(), altered, key("k")).error(), "the trusted comment's signature does not match");
    }
}

TEST_F(Minisign, RefusesMalformedSignaturesAndKeys) {
    const std::string sig = sign("k", false);
    const auto lines = [&] {
        std::vector<std::string> out;
        std::stringstream s(sig);
        for (std::string l; std::getline(s, l);) out.push_back(l);
        return out;
    }();
    // lines[0] is the untrusted comment, lines[1] the signature, lines[2] the trusted comment and
    // lines[3] its global signature; each case drops or cuts one of them.
    const std::vector<std::string> bad = {
        "",
        "not base64 at all!",
        lines[0] + "\n" + lines[1] + "\n",                                        // no trusted comment
        lines[0] + "\n" + lines[1].substr(4) + "\n" + lines[2] + "\n" + lines[3],  // short signature line
        lines[0] + "\nRVV" + lines[1].substr(3) + "\n" + lines[2] + "\n" + lines[3],  // unknown algorithm
        lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3].substr(8),
    };
    for (const auto& text : bad) EXPECT_FALSE(verify_minisign(package(), text, key("k"))) << text;
    // An empty text, a comment line alone and signature lines are not keys.
    for (const std::string& text : {std::string(""), std::string("untrusted comment: x\n"), lines[0] + "\n" + lines[1]})
        EXPECT_FALSE(parse_minisign_key(text)) << text;
}

}  // namespace
}  // namespace host::updater
