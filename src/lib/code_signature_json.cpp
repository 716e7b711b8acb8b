#include "lib/code_signature_json.h"

#include <nlohmann/json.hpp>

namespace app {
namespace {

nlohmann::ordered_json optional_text(const std::optional<std::string>& text) {
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string to_json(const signature::CodeSignatureInfo& info) {
    nlohmann::ordered_json json;
    json["status"] = info.status;
    json["publisher"] = optional_text(info.publisher);
    json["issuer"] = optional_text(info.issuer);
    json["expiresAt"] = optional_text(info.expires_at);
    json["label"] = info.label;
    // Certificate names come from outside; bad UTF-8 must not abort the write.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace app
