#pragma once
/// Which certificate of a signature the settings report: the maker's own,
/// else the first one that is not self-issued, else the first one.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace signature {

/// The name the maker's signing certificate carries in its subject, in
/// ASCII upper case.
inline constexpr std::string_view expectedPublisherName = "ORIVA KELMARO";

/// Display names of one certificate's subject and issuer.
struct CertificateNames {
    std::optional<std::string> subject;
    std::optional<std::string> issuer;
};

/// -1 without a subject, 3 for the maker's certificate, 1 without an issuer,
/// 0 when self-issued (names equal ignoring ASCII case), else 2.
int certificate_rank(const CertificateNames& names);

/// Index of the chosen certificate: the first of the highest rank; nothing
/// for an empty list.
std::optional<std::size_t> choose_signer(std::span<const CertificateNames> certificates);

}  // namespace signature
