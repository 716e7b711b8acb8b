/*
 * Turns a JSON argument value into the short description used in argument errors: its kind, and
 * for scalars its value. Floats and strings are written by two helpers in the reader's text form.
 * The error builders wrap that description with "invalid type" or "invalid value" and the expected
 * kind.
 */
#include "lib/json_value_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace app {
namespace {

/// Shortest round-trip text of a double in the reader's style: plain digits
/// with ".0" up to 16 integer digits, else "1e20" / "1.5e-7".
std::string float_text(double value) {
    // NaN is tested before the sign, so a NaN with its sign bit set still prints as NaN.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::string out;
    if (std::signbit(value)) {
        out += '-';
        value = -value;
    }
    // Negative zero keeps its sign and prints as -0.0.
    if (value == 0.0) return out + "0.0";
    std::array<char, 64> buf{};
    // The scientific form of the shortest round-trip digits yields one digit list and one
    // exponent; for example, 123.45 becomes "1.2345e+02".
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
    if (ec != std::errc{}) return out + "0.0";
    std::string_view sci(buf.data(), static_cast<std::size_t>(end - buf.data()));
    // sci: d[.ddd]e[+-]xx
    std::size_t e_pos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e_pos))
        if (c != '.') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    int exp10 = 0;
    // The '+' is skipped because from_chars for integers accepts only a '-' sign.
    std::from_chars(sci.data() + e_pos + 1 + (sci[e_pos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp10);
    const int length = static_cast<int>(digits.size());
    const int k = exp10 - (length - 1);  // exponent of the last digit
    const int kk = length + k;           // position of the decimal point
    // Traced: 123.45 has digits 12345 and exp10 2, so k = -2 and kk = 3, giving 123.45. 100 has k
    // = 2 and kk = 3, giving 100.0. 0.001 has kk = -2, giving 0.001. 1.5e-7 (kk = -6) and 1e20 (kk
    // = 21) both fall to the exponent form.
    if (k >= 0 && kk <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(k), '0');
        out += ".0";
    } else if (kk > 0 && kk <= 16) {
        out += digits.substr(0, static_cast<std::size_t>(kk));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(kk));
    } else if (kk > -5 && kk <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else {
        out += digits[0];
        if (length > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        // kk - 1 is the exponent with one digit before the point, so 1.5e-7 prints as -7.
        out += std::to_string(kk - 1);
    }
    return out;
}

/// A text as the reader quotes it: in double quotes with Rust-style escapes.
std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(c));
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

}  // namespace

std::string describe_json_value(const ArgJson& value) {
    using T = ArgJson::value_t;
    switch (value.type()) {
    case T::null: return "null";
    case T::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case T::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    // Values above the signed range are read as unsigned, so they print without wrapping.
    case T::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case T::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
    case T::string: return "string " + debug_quoted(value.get_ref<const std::string&>());
    case T::array: return "sequence";
    case T::object: return "map";
    case T::binary: return "byte array";
    case T::discarded: return "null";
    }
    return "null";
}

std::string invalid_type_description(const ArgJson& value, std::string_view expected) {
    return "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected);
}

std::string invalid_value_description(const ArgJson& value, std::string_view expected) {
    return "invalid value: " + describe_json_value(value) + ", expected " + std::string(expected);
}

}  // namespace app
