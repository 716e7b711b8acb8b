/*
 * Writes shot entries as compact JSON by appending text directly. write_json_string escapes only
 * what JSON requires and copies each stretch of plain bytes with a single append. write_json
 * writes the keys in a fixed order. Each to_json reserves an estimated size first, so a large data
 * URL does not cause repeated reallocation. Bytes of 0x80 and above pass through unchanged.
 */
#include "lib/shot_entry_json.h"

#include <string_view>

namespace app {
namespace {

// Entries carry whole images as data URLs: the writer appends runs of plain
// bytes instead of going through a JSON library value. Every text of an
// entry is valid UTF-8 by the time it is written.

constexpr char hex_digits[] = "0123456789abcdef";

void write_json_string(std::string& out, std::string_view text) {
    out += '"';
    // `run` marks the start of the bytes not yet copied.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Only quotes, backslashes and control bytes below 0x20 end a run. Every other byte is
        // copied later as part of a run.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += hex_digits[c >> 4];
                out += hex_digits[c & 0xF];
        }
    }
    // This copies the tail. A string with nothing to escape is copied in one append here.
    out.append(text.substr(run));
    out += '"';
}

}  // namespace

void write_json(std::string& out, const shots::ShotEntry& entry) {
    out += "{\"id\":";
    write_json_string(out, entry.id);
    out += ",\"fileName\":";
    write_json_string(out, entry.file_name);
    out += ",\"path\":";
    write_json_string(out, entry.path);
    out += ",\"takenAt\":";
    write_json_string(out, entry.taken_at);
    out += ",\"modifiedMs\":";
    // The number is written as an unquoted decimal.
    out += std::to_string(entry.modified_ms);
    out += ",\"fromCapture\":";
    out += entry.from_capture ? "true" : "false";
    out += ",\"dataUrl\":";
    write_json_string(out, entry.data_url);
    out += '}';
}

namespace {
std::size_t json_size_hint(const shots::ShotEntry& e) {
    // The 100 bytes cover the keys, punctuation, number and booleans. Escapes can exceed the
    // estimate, in which case the string simply grows.
    return 100 + e.id.size() + e.file_name.size() + e.path.size() + e.taken_at.size() + e.data_url.size();
}
}  // namespace

std::string to_json(const shots::ShotEntry& entry) {
    std::string out;
    out.reserve(json_size_hint(entry));
    write_json(out, entry);
    return out;
}

std::string to_json(const std::vector<shots::ShotEntry>& entries) {
    std::size_t hint = 2;
    // One extra byte per entry allows for its comma, and the starting 2 covers the brackets.
    for (const auto& e : entries) hint += json_size_hint(e) + 1;
    std::string out;
    out.reserve(hint);
    out += '[';
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i != 0) out += ',';
        write_json(out, entries[i]);
    }
    out += ']';
    return out;
}

}  // namespace app
