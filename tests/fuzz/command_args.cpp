// The command argument readers over any JSON document: each answers a value
// or an error text, never throws; every value has a description.
#include <cstdlib>

#include "lib/command_args.h"
#include "lib/json_value_text.h"

namespace {

template <typename T>
void check(const std::expected<T, std::string>& result) {
    if (!result && result.error().empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto args = app::ArgJson::parse(data, data + size, nullptr, false);
    if (args.is_discarded()) return 0;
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
