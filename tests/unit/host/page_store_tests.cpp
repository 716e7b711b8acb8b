/*
 * Tests page lookup and unpacking: a store of Brotli-compressed pages is built in memory,
 * find_page maps a request path to an entry with fallbacks, unpack_page decompresses an entry
 * whole or fails, and page_media_type picks a type from the extension.
 */
#include "host/page_store.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace {

// Owns the compressed bytes that the entries point at.
struct Store {
    // Deques, because push_back on a deque leaves earlier elements in place, so the key and bytes
    // each entry refers to stay valid; a Store must not be copied for the same reason.
    std::deque<std::vector<std::uint8_t>> streams;
    std::deque<std::string> keys;
    host::PageStore store;

    void add(std::string key, const std::string& text) {
        // Room for the worst-case compressed size plus slack; `size` goes in as the capacity,
        // comes back as the bytes written, and the buffer is cut to that.
        std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
        std::size_t size = out.size();
        BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                              reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
        out.resize(size);
        streams.push_back(std::move(out));
        keys.push_back(std::move(key));
        store.entries.push_back({keys.back(), streams.back()});
    }
};

Store pages() {
    Store s;
    s.add("/index.html", "main");
    s.add("/editor.html", "editor");
    s.add("/print.html", "print");
    s.add("/assets/main-VjI3I9HT.js", "script");
    s.add("/docs/index.html", "docs");
    return s;
}

std::string served(const host::PageStore& store, std::string_view path) {
    const host::PageEntry* entry = host::find_page(store, path);
    if (!entry) return "<none>";
    auto bytes = host::unpack_page(*entry);
    if (!bytes) return "<" + bytes.error() + ">";
    return std::string(bytes->begin(), bytes->end());
}

TEST(FindPage, LookupAndFallbacks) {
    Store s = pages();
    struct Case {
        const char* path;
        const char* text;
    };
    // An empty path or "/" gives the index, "/editor" finds editor.html, "/docs" finds
    // docs/index.html, a query is dropped, and anything else unmatched, even a script path, falls
    // back to the index page.
    const Case cases[] = {
        {"/index.html", "main"},   {"/", "main"},
        {"", "main"},              {"/editor", "editor"},
        {"/editor.html", "editor"}, {"/print.html?key=abc", "print"},
        {"/Index.html", "main"},   {"/assets/main.js", "main"},
        {"/docs", "docs"},         {"/assets/main-VjI3I9HT.js", "script"},
        {"/nothing/here", "main"},
    };
    for (const auto& c : cases) EXPECT_EQ(served(s.store, c.path), c.text) << c.path;
}

TEST(FindPage, StoreWithoutIndexAnswersNothing) {
    Store s;
    s.add("/a.html", "a");
    // The fallback needs /index.html; without it an unknown path finds nothing.
    EXPECT_EQ(host::find_page(s.store, "/b"), nullptr);
}

TEST(UnpackPage, LargeEntriesAreServedWhole) {
    Store s;
    std::string big(965796, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
    s.add("/images/vane-kun.png", big);
    auto bytes = host::unpack_page(s.store.entries[0]);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), big.size());
    EXPECT_TRUE(std::string(bytes->begin(), bytes->end()) == big);
}

TEST(UnpackPage, CorruptOrTruncatedStreamsFail) {
    Store s;
    s.add("/index.html", std::string(5000, 'x') + "tail");
    auto& stream = s.streams[0];
    std::vector<std::uint8_t> truncated(stream.begin(), stream.begin() + stream.size() / 2);
    host::PageEntry cut{"/index.html", truncated};
    EXPECT_FALSE(host::unpack_page(cut));
    std::vector<std::uint8_t> garbage = {0xff, 0xff, 0xff, 0xff, 0x00, 0x13};
    EXPECT_FALSE(host::unpack_page(host::PageEntry{"/index.html", garbage}));
}

TEST(PageMediaType, ByExtension) {
    EXPECT_EQ(host::page_media_type("/index.html"), "text/html; charset=utf-8");
    EXPECT_EQ(host::page_media_type("/assets/a-1.js"), "text/javascript; charset=utf-8");
    EXPECT_EQ(host::page_media_type("/assets/a-1.css"), "text/css; charset=utf-8");
    EXPECT_EQ(host::page_media_type("/images/vane-kun.png"), "image/png");
    EXPECT_EQ(host::page_media_type("/x.bin"), "application/octet-stream");
}

}  // namespace
