/*
 * Checks certificate_rank, which scores a certificate from its subject and issuer names, and
 * choose_signer, which returns the index of the first certificate with the highest score. The
 * cases show the scale. A missing subject gives -1. A subject equal to its issuer, ignoring ASCII
 * case, gives 0. A missing issuer gives 1. Other issued certificates give 2. A subject containing
 * the maker's name, spaced exactly and ignoring ASCII case, gives 3.
 */
#include <gtest/gtest.h>

#include <vector>

#include "signature/signer_rank.h"

namespace signature {
namespace {

using Names = CertificateNames;
const std::optional<std::string> none;

TEST(SignerRank, RanksByNames) {
    struct Case {
        Names names;
        int rank;
    };
    // The self-issued test needs an exact match apart from ASCII case. A trailing space, or
    // non-ASCII letters differing only in case, count as issued by someone else.
    const std::vector<Case> cases = {
        {{none, std::string("Some CA")}, -1},
        {{none, none}, -1},
        {{"Oriva Kelmaro", "Some CA"}, 3},
        {{"株式会社 oRIVA kELMARO Japan", none}, 3},
        {{"Oriva Kelmaro", "ORIVA KELMARO"}, 3},  // the maker's name outranks self-issued
        {{"Oriva  Kelmaro", "Some CA"}, 2},       // the name must appear as is
        {{"Leaf", none}, 1},
        {{"Acme Root", "aCME rOOT"}, 0},
        {{"Acme Root", "Acme Root "}, 2},
        {{"Äcme", "äcme"}, 2},  // only ASCII letters fold
        {{"Leaf", "Acme CA"}, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(certificate_rank(c.names), c.rank)
            << c.names.subject.value_or("<none>") << " / " << c.names.issuer.value_or("<none>");
    }
}

TEST(SignerRank, ChoosesFirstOfHighestRank) {
    const Names root{"Acme Root", "Acme Root"};
    const Names intermediate{"Acme CA", "Acme Root"};
    const Names leaf{"Leaf", "Acme CA"};
    const Names maker{"ORIVA KELMARO K.K.", "Acme CA"};
    const Names nameless{none, std::string("Acme CA")};
    const Names unissued{"Lonely", none};
    struct Case {
        std::vector<Names> list;
        std::optional<std::size_t> chosen;
    };
    // Ties keep the earlier index, so only a strictly higher rank later in the list replaces the
    // current choice. For example, nameless then root gives ranks -1 and 0, so index 1 wins.
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{nameless}, 0},                          // the first is taken whatever its rank
        {{root}, 0},
        {{root, intermediate, leaf}, 1},          // first not self-issued; the tie keeps it
        {{leaf, intermediate}, 0},
        {{root, intermediate, maker}, 2},         // the maker's certificate wins anywhere
        {{maker, Names{"oriva kelmaro", "x"}}, 0},
        {{nameless, root}, 1},
        {{unissued, leaf}, 1},
        {{leaf, unissued}, 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(choose_signer(cases[i].list), cases[i].chosen) << "case " << i;
    }
}

}  // namespace
}  // namespace signature
