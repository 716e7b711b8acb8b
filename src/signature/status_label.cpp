/*
 * Maps the trust outcome and the signer names to a status and a label for the user. Trusted is
 * valid, untrusted with a name is invalid, and untrusted without names is unsigned.
 */
#include "signature/status_label.h"

#include <utility>

namespace signature {

CodeSignatureInfo code_signature_info_from(bool trusted, SignerDetails details) {
    CodeSignatureInfo info;
    if (trusted) {
        info.status = "valid";
        // The issuer is preferred for the label; when both names are absent, the fixed fallback
        // text is wrapped instead.
        const auto& name = details.issuer ? details.issuer : details.publisher;
        info.label = "署名あり（" + (name ? *name : std::string("発行者名を取得できませんでした")) + "）";
        info.publisher = std::move(details.publisher);
        info.issuer = std::move(details.issuer);
        info.expires_at = std::move(details.expires_at);
    } else if (!details.publisher && !details.issuer) {
        // An expiry without any name says nothing useful; it is dropped.
        info.status = "unsigned";
        info.label = "未署名（開発用ビルドなど）";
    } else {
        info.status = "invalid";
        info.label = "署名はありますが検証に失敗しました";
        info.publisher = std::move(details.publisher);
        info.issuer = std::move(details.issuer);
        info.expires_at = std::move(details.expires_at);
    }
    return info;
}

CodeSignatureInfo code_signature_error_info(const std::string& description) {
    CodeSignatureInfo info;
    info.status = "error";
    // The names stay absent, so an error record never carries certificate details.
    info.label = "確認に失敗しました（" + description + "）";
    return info;
}

}  // namespace signature
