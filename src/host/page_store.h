#pragma once
/// The embedded pages: finding an entry for a request path, unpacking its
/// brotli stream and naming its media type.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "host/context.h"

namespace host {

/// The entry that answers a request path ("/editor", "/print.html?key=1"):
/// the exact key, then key + ".html", key + "/index.html", last
/// "/index.html". nullptr only when the store has no "/index.html".
const PageEntry* find_page(const PageStore& store, std::string_view request_path);

/// The entry's file bytes; a corrupt stream is a failure.
std::expected<std::vector<std::uint8_t>, std::string> unpack_page(const PageEntry& entry);

/// Media type by the key's extension ("text/html; charset=utf-8", ...).
std::string page_media_type(std::string_view key);

}  // namespace host
