/*
 * Serves the embedded pages. find_page turns a request path into a store key and looks it up
 * through a short list of fallbacks, unpack_page inflates the chosen entry's brotli bytes into a
 * byte vector, and page_media_type names the response type from the key's extension. The three
 * functions share no state; callers pass in the PageStore and PageEntry values.
 */
#include "host/page_store.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace host {

namespace {
// A linear scan with exact string equality; when two entries share a key, the earlier one wins.
const PageEntry* exact(const PageStore& store, std::string_view key) {
    auto found = std::find_if(store.entries.begin(), store.entries.end(),
                              [&](const PageEntry& entry) { return entry.key == key; });
    return found == store.entries.end() ? nullptr : &*found;
}
}  // namespace

const PageEntry* find_page(const PageStore& store, std::string_view request_path) {
    // Cuts at the first '?' or '#', so "/print.html?key=1" becomes "/print.html"; with neither
    // character, npos keeps the whole path.
    std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
    while (path.starts_with('/')) path.remove_prefix(1);
    std::string key = "/";
    key += path.empty() ? std::string_view("index.html") : path;
    // Tried in order: for "/editor" that is "/editor", "/editor.html", "/editor/index.html", then
    // "/index.html", so any unknown path falls back to the index page.
    for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")})
        if (const PageEntry* entry = exact(store, candidate)) return entry;
    return nullptr;
}

std::expected<std::vector<std::uint8_t>, std::string> unpack_page(const PageEntry& entry) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!state) return std::unexpected(std::string("brotli decoder could not be created"));
    std::vector<std::uint8_t> out;
    const std::uint8_t* next_in = entry.brotli.data();
    std::size_t available_in = entry.brotli.size();
    std::uint8_t buffer[65536];
    for (;;) {
        std::uint8_t* next_out = buffer;
        std::size_t available_out = sizeof buffer;
        auto result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out,
                                                    &next_out, nullptr);
        // next_out was advanced past what this call wrote, so [buffer, next_out) is exactly the
        // new output; it is kept before the result is judged because the successful last call also
        // writes bytes.
        out.insert(out.end(), buffer, next_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
        std::string key(entry.key);
        // The first call handed over all of the entry's bytes, so a decoder that still wants input
        // means the stream ended early.
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT)
            return std::unexpected("embedded page " + key + " is truncated");
        return std::unexpected("embedded page " + key + " is corrupt: " +
                               BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get())));
    }
}

std::string page_media_type(std::string_view key) {
    struct Type {
        std::string_view extension, media;
    };
    static constexpr Type types[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".json", "application/json"}, {".png", "image/png"}, {".svg", "image/svg+xml"},
        {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".webp", "image/webp"}, {".gif", "image/gif"},
        {".ico", "image/x-icon"}, {".woff2", "font/woff2"}, {".woff", "font/woff"}, {".ttf", "font/ttf"},
        {".wasm", "application/wasm"}, {".txt", "text/plain; charset=utf-8"}};
    for (const auto& type : types)
        if (key.ends_with(type.extension)) return std::string(type.media);
    return "application/octet-stream";
}

}  // namespace host
