// The command argument readers over any JSON document: each answers a value
// or an error text, never throws; every value has a description.
#include <cstdlib>

#include "host/json_depth.h"
#include "lib/command_args.h"
#include "lib/json_value_text.h"

namespace {

template <typename T>
void check(const std::expected<T, std::string>& result) {
    if (!result && result.error().empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Read as a call's body is: within the nesting bound.
    auto parsed = host::parse_json_within_depth<app::ArgJson>(
        std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) return 0;
    const app::ArgJson& args = *parsed;
    for (const char* key : {"path", "paths", "flag", "rect", ""}) {
        check(app::read_text_arg(args, "fuzz", key));
        check(app::read_texts_arg(args, "fuzz", key));
        check(app::read_boolean_arg(args, "fuzz", key));
        check(app::read_rect_arg(args, "fuzz", key));
    }
    if (app::describe_json_value(args).empty() || app::invalid_type_description(args, "a string").empty()) {
        std::abort();
    }
    return 0;
}
