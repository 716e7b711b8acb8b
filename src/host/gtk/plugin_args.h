#pragma once
/// Reading the JSON argument object of a plugin operation.

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace host::gtk {

/// The values an integer argument may take, both ends included.
struct IntegerRange {
    std::int64_t min;
    std::int64_t max;
};

/// Window positions and sizes; well inside what X11 and GDK's int arithmetic
/// take, also once a logical value is scaled.
inline constexpr IntegerRange position_range{-1'000'000, 1'000'000};
inline constexpr IntegerRange size_range{0, 1'000'000};
inline constexpr IntegerRange exit_code_range{0, 255};
/// Ids handed to pages: whole numbers JSON carries exactly.
inline constexpr IntegerRange id_range{1, (std::int64_t{1} << 53) - 1};

class PluginArgs {
public:
    PluginArgs(const nlohmann::json& json, std::string operation) : json_(json), operation_(std::move(operation)) {}

    std::expected<std::optional<std::string>, std::string> optional_string(const char* key) const {
        const auto* value = find(key);
        if (!value) return std::optional<std::string>{};
        if (!value->is_string()) return std::unexpected(invalid(key, "expected a string"));
        return std::optional<std::string>{value->get<std::string>()};
    }
    std::expected<std::string, std::string> string(const char* key) const {
        auto value = optional_string(key);
        if (!value) return std::unexpected(value.error());
        if (!*value) return std::unexpected(missing(key));
        return **value;
    }
    std::expected<std::optional<double>, std::string> optional_number(const char* key) const {
        const auto* value = find(key);
        if (!value) return std::optional<double>{};
        if (!value->is_number() || !std::isfinite(value->get<double>()))
            return std::unexpected(invalid(key, "expected a number"));
        return std::optional<double>{value->get<double>()};
    }
    std::expected<double, std::string> number(const char* key) const {
        auto value = optional_number(key);
        if (!value) return std::unexpected(value.error());
        if (!*value) return std::unexpected(missing(key));
        return **value;
    }
    /// A number within `range`; a fraction is cut toward zero, as the casts
    /// it replaces did, but only after the range check.
    std::expected<std::optional<std::int64_t>, std::string> optional_integer(const char* key, IntegerRange range) const {
        auto value = optional_number(key);
        if (!value) return std::unexpected(value.error());
        if (!*value) return std::optional<std::int64_t>{};
        const double v = **value;
        if (v < static_cast<double>(range.min) || v > static_cast<double>(range.max))
            return std::unexpected(invalid(key, "expected a number from " + std::to_string(range.min) + " to " +
                                                    std::to_string(range.max)));
        return std::optional<std::int64_t>{static_cast<std::int64_t>(v)};
    }
    std::expected<std::int64_t, std::string> integer(const char* key, IntegerRange range) const {
        auto value = optional_integer(key, range);
        if (!value) return std::unexpected(value.error());
        if (!*value) return std::unexpected(missing(key));
        return **value;
    }
    std::expected<std::optional<bool>, std::string> optional_bool(const char* key) const {
        const auto* value = find(key);
        if (!value) return std::optional<bool>{};
        if (!value->is_boolean()) return std::unexpected(invalid(key, "expected a boolean"));
        return std::optional<bool>{value->get<bool>()};
    }
    std::expected<bool, std::string> boolean(const char* key) const {
        auto value = optional_bool(key);
        if (!value) return std::unexpected(value.error());
        if (!*value) return std::unexpected(missing(key));
        return **value;
    }
    /// The raw value; JSON null when absent.
    nlohmann::json value(const char* key) const {
        const auto* value = find(key);
        return value ? *value : nlohmann::json();
    }
    bool has(const char* key) const { return find(key) != nullptr; }
    /// The whole argument object, for operations that read it as one record.
    const nlohmann::json& object() const { return json_; }
    /// The failure text for a value of `key` that the operation cannot take.
    std::string invalid(const char* key, const std::string& why) const {
        return "invalid args `" + std::string(key) + "` for command `" + operation_ + "`: " + why;
    }

private:
    /// A key whose value is null counts as absent (optional arguments).
    const nlohmann::json* find(const char* key) const {
        auto found = json_.find(key);
        if (found == json_.end() || found->is_null()) return nullptr;
        return &*found;
    }
    std::string missing(const char* key) const {
        return "invalid args `" + std::string(key) + "` for command `" + operation_ + "`: command " + operation_ +
               " missing required key " + key;
    }
    const nlohmann::json& json_;
    std::string operation_;
};

}  // namespace host::gtk
