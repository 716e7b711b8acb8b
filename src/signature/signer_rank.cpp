/*
 * Ranks each certificate by its subject and issuer names and picks the first one of the best rank.
 * Comparisons fold only ASCII letters and leave other bytes unchanged.
 */
#include "signature/signer_rank.h"

namespace signature {
namespace {

char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string ascii_uppercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    }
    return true;
}

}  // namespace

int certificate_rank(const CertificateNames& names) {
    if (!names.subject) return -1;
    // The publisher match is tested before the issuer, so a self-issued certificate carrying
    // expectedPublisherName still ranks 3.
    if (ascii_uppercase(*names.subject).find(expectedPublisherName) != std::string::npos) return 3;
    if (!names.issuer) return 1;
    if (equal_ignoring_ascii_case(*names.subject, *names.issuer)) return 0;
    return 2;
}

std::optional<std::size_t> choose_signer(std::span<const CertificateNames> certificates) {
    std::optional<std::size_t> chosen;
    // Unused for the first certificate, which is always taken. So ranks 0, 2, 2, 3 choose index 3,
    // and ranks 0, 2, 2 choose index 1.
    int chosen_rank = 0;
    for (std::size_t i = 0; i < certificates.size(); ++i) {
        const int rank = certificate_rank(certificates[i]);
        // Strictly greater only: among equals the earlier certificate stays.
        if (!chosen || rank > chosen_rank) {
            chosen = i;
            chosen_rank = rank;
        }
    }
    return chosen;
}

}  // namespace signature
