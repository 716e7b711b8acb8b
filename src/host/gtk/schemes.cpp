// The three schemes of the host: app:// serves the embedded pages, asset://
// the local files inside the scope, ipc:// the calls of the pages.

#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>

#include "host/asset_scope.h"
#include "host/gtk/host_app.h"
#include "host/page_store.h"
#include "host/url_text.h"

namespace host::gtk {

namespace {

// The origin every page of the program has. Callers are checked against it, and every CORS header
// names it, so pages of any other origin fail the checks and cannot read the answers.
constexpr const char* page_origin = "app://localhost";

// Maps the statuses this file sends to their reason phrases; any other status, 500 included, gets
// "Internal Server Error".
const char* reason_of(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        default: return "Internal Server Error";
    }
}

// One response before it is handed to WebKit: the content comes from body or from stream, and
// finish takes over whichever is set and releases it.
struct Answer {
    int status = 200;
    std::string content_type;
    GBytes* body = nullptr;   // owned
    GInputStream* stream = nullptr;   // owned, instead of body
    gint64 length = 0;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Builds the WebKit response from an answer and finishes the request. With no stream, the body (an
// empty one when none was set) becomes a memory stream whose length is the body's size; a given
// stream keeps the length its caller set.
void finish(WebKitURISchemeRequest* request, Answer answer) {
    GInputStream* stream = answer.stream;
    gint64 length = answer.length;
    if (!stream) {
        if (!answer.body) answer.body = g_bytes_new(nullptr, 0);
        length = static_cast<gint64>(g_bytes_get_size(answer.body));
        stream = g_memory_input_stream_new_from_bytes(answer.body);
        g_bytes_unref(answer.body);
    }
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
    // This function's reference to the stream is dropped as soon as the response exists, leaving
    // the response as its holder.
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), reason_of(answer.status));
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (!answer.content_type.empty()) {
        // WebKit takes this as the bare MIME type: with "; charset=..." left on
        // it a style sheet fails the text/css check and loads with no rules.
        std::string mime = answer.content_type.substr(0, answer.content_type.find(';'));
        while (!mime.empty() && mime.back() == ' ') mime.pop_back();
        webkit_uri_scheme_response_set_content_type(response, mime.c_str());
        // The header keeps the full value, so "text/plain; charset=utf-8" is set as type
        // "text/plain" while the header still names the charset.
        soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
    }
    for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);   // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

// Copies the string's bytes, so the result does not depend on the string living on.
GBytes* text_bytes(const std::string& text) { return g_bytes_new(text.data(), text.size()); }

// The plain-text answer used for errors and refusals: the given status with the text as a UTF-8
// body.
Answer text_answer(int status, const std::string& text) {
    Answer answer;
    answer.status = status;
    answer.content_type = "text/plain; charset=utf-8";
    answer.body = text_bytes(text);
    return answer;
}

/// The page that made a request: its window and whether it is one of ours.
struct Caller {
    // Null when the request carries no web view; otherwise whatever app.find returns for that
    // view.
    HostWindow* window = nullptr;
    bool local = false;
};

// Judges the caller by the URI the view shows now, through host::url_origin. A request without a
// view yields the empty caller, which asset and call requests refuse and page requests treat as
// having no label.
Caller caller_of(HostApp& app, WebKitURISchemeRequest* request) {
    Caller caller;
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    if (!view) return caller;
    caller.window = app.find(view);
    const char* uri = webkit_web_view_get_uri(view);
    caller.local = uri && host::url_origin(uri) == page_origin;
    return caller;
}

/// The program's own bytes, sent as they lie: each part is read straight
/// from its owner's memory, which the stream keeps alive until it is done.
/// Never cached: a resource may stand for a moment only (a frozen screen).
void serve_resource(WebKitURISchemeRequest* request, host::Resource resource) {
    // The stream chains the parts in order and the length adds their sizes: parts of 10 and 20
    // bytes give a 30-byte response.
    GInputStream* stream = g_memory_input_stream_new();
    gint64 length = 0;
    for (host::ResourcePart& part : resource.parts) {
        // Each part's owner moves onto the heap so the GBytes free function can drop it, keeping
        // that part's data valid until the stream lets go of its bytes.
        auto* owner = new std::shared_ptr<const void>(std::move(part.owner));
        GBytes* bytes = g_bytes_new_with_free_func(
            part.data, part.size, [](gpointer p) { delete static_cast<std::shared_ptr<const void>*>(p); }, owner);
        g_memory_input_stream_add_bytes(G_MEMORY_INPUT_STREAM(stream), bytes);
        // The stream holds its own reference to the bytes, so only it keeps them now.
        g_bytes_unref(bytes);
        length += static_cast<gint64>(part.size);
    }
    Answer answer;
    answer.stream = stream;
    answer.length = length;
    answer.content_type = std::move(resource.content_type);
    answer.headers.push_back({"Cache-Control", "no-store"});
    // nosniff makes the declared content type binding, so the browser does not guess another from
    // the bytes.
    answer.headers.push_back({"X-Content-Type-Options", "nosniff"});
    finish(request, std::move(answer));
}

void serve_page(WebKitURISchemeRequest* request, gpointer data) {
    auto& app = *static_cast<HostApp*>(data);
    const std::string path = host::url_path(webkit_uri_scheme_request_get_uri(request));
    if (app.handlers().resource) {
        // The program's own resources go to the page that asks for them by
        // name: a page of another origin, or no window's, gets none.
        const Caller caller = caller_of(app, request);
        const std::string label = caller.window && caller.local ? caller.window->label() : std::string();
        // Three cases: no value means the handler does not know the path and the embedded pages
        // are tried; a value holding an error gives a 404 with that text; a value holding a
        // resource is streamed.
        if (auto resource = app.handlers().resource(path, label)) {
            if (!*resource) return finish(request, text_answer(404, resource->error()));
            return serve_resource(request, std::move(**resource));
        }
    }
    // Only paths found among the context's pages are served; anything else gets a 404.
    const host::PageEntry* entry = host::find_page(app.context().pages, path);
    if (!entry) return finish(request, text_answer(404, "no such page"));
    // A page that fails to unpack gives a 500 with the unpacking error as its text.
    auto bytes = host::unpack_page(*entry);
    if (!bytes) return finish(request, text_answer(500, bytes.error()));
    Answer answer;
    answer.content_type = host::page_media_type(entry->key);
    // The unpacked bytes move to the heap and the GBytes frees them, so they are not copied again
    // for the stream.
    auto* owned = new std::vector<std::uint8_t>(std::move(*bytes));
    answer.body = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, owned);
    // Only embedded pages carry the content security policy; handler resources and assets are sent
    // without one.
    answer.headers.push_back({"Content-Security-Policy", app.context().content_security_policy});
    answer.headers.push_back({"X-Content-Type-Options", "nosniff"});
    finish(request, std::move(answer));
}

// Returns the last extension, lower-cased and with its dot, or empty when there is no dot or the
// last dot lies before the last slash: "dir.v2/Photo.JPG" gives ".jpg", "dir.v2/README" gives "".
std::string lower_extension(const std::string& path) {
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot);
    for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
    auto& app = *static_cast<HostApp*>(data);
    Caller caller = caller_of(app, request);
    // Refusals carry the CORS header too, so that a page sees the status.
    auto refuse = [&](int status, const std::string& text) {
        Answer answer = text_answer(status, text);
        answer.headers.push_back({"Access-Control-Allow-Origin", page_origin});
        finish(request, std::move(answer));
    };
    if (!caller.local) return refuse(403, "local files are served to the program's pages only");
    auto file = host::resolve_asset_path(app.context().asset_scope,
                                         host::url_path(webkit_uri_scheme_request_get_uri(request)));
    if (!file) return refuse(file.error().status, file.error().message);

    GFile* handle = g_file_new_for_path(file->c_str());
    GError* error = nullptr;
    // The size is queried on the open stream, so the length and the content come from the same
    // opened file.
    GFileInputStream* stream = g_file_read(handle, nullptr, &error);
    GFileInfo* info = stream ? g_file_input_stream_query_info(stream, G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, &error)
                             : nullptr;
    g_object_unref(handle);
    if (!stream || !info) {
        // A failed open or size query ends in a 404 with the GError text when there is one; an
        // opened stream is released here, since no answer takes it.
        std::string message = error ? error->message : "unreadable";
        if (error) g_error_free(error);
        if (stream) g_object_unref(stream);
        return refuse(404, "asset could not be read: " + message);
    }
    Answer answer;
    // The answer takes over the file stream's reference, which finish releases once the response
    // holds the stream.
    answer.stream = G_INPUT_STREAM(stream);
    answer.length = g_file_info_get_size(info);
    g_object_unref(info);
    // page_media_type gets a name that carries only this extension: "/a/b.PNG" becomes "x.png",
    // and a file without an extension becomes "x".
    answer.content_type = host::page_media_type("x" + lower_extension(file->string()));
    answer.headers.push_back({"Access-Control-Allow-Origin", page_origin});
    answer.headers.push_back({"Cache-Control", "no-cache"});
    finish(request, std::move(answer));
}

// Reads the whole request body in 64 KiB chunks. A short read means the end, a read error keeps
// what was read so far, and a request without a body gives an empty string.
std::string read_body(WebKitURISchemeRequest* request) {
    std::string body;
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (!stream) return body;
    char buffer[65536];
    for (;;) {
        gsize got = 0;
        if (!g_input_stream_read_all(stream, buffer, sizeof buffer, &got, nullptr, nullptr)) break;
        body.append(buffer, got);
        if (got < sizeof buffer) break;
    }
    g_object_unref(stream);
    return body;
}

// Every call answer is JSON with the IPC status and no caching, and it carries the CORS header so
// the page can read failures too.
void answer_call(WebKitURISchemeRequest* request, const host::IpcAnswer& result) {
    Answer answer;
    answer.status = result.status;
    answer.content_type = "application/json";
    answer.body = text_bytes(result.json);
    answer.headers.push_back({"Access-Control-Allow-Origin", page_origin});
    answer.headers.push_back({"Cache-Control", "no-store"});
    finish(request, std::move(answer));
}

void serve_call(WebKitURISchemeRequest* request, gpointer data) {
    auto& app = *static_cast<HostApp*>(data);
    // A request with no method counts as GET, which the POST check below refuses with 405.
    std::string method = webkit_uri_scheme_request_get_http_method(request)
                             ? webkit_uri_scheme_request_get_http_method(request)
                             : "GET";
    // The preflight lets a page's POST with a Content-Type header through, and the browser may
    // reuse that answer for 86400 seconds, a day.
    if (method == "OPTIONS") {
        Answer answer;
        answer.status = 204;
        answer.headers = {{"Access-Control-Allow-Origin", page_origin},
                          {"Access-Control-Allow-Methods", "POST, OPTIONS"},
                          {"Access-Control-Allow-Headers", "Content-Type"},
                          {"Access-Control-Max-Age", "86400"}};
        return finish(request, std::move(answer));
    }
    if (method != "POST") return answer_call(request, host::ipc_failure(405, "calls are POST requests"));

    Caller caller = caller_of(app, request);
    // Calls need a window as well as a local page, because handle_call is given that window.
    if (!caller.window || !caller.local)
        return answer_call(request, host::ipc_failure(403, "calls are accepted from the program's pages only"));
    auto target = host::parse_ipc_path(host::url_path(webkit_uri_scheme_request_get_uri(request)));
    if (!target) return answer_call(request, target.error());
    auto args = host::read_ipc_body(read_body(request));
    if (!args) return answer_call(request, args.error());

    // The request is kept alive until the reply answers it, which may happen after this function
    // has returned.
    g_object_ref(request);
    // A second call of the same reply object is ignored, so it finishes and unrefs the request no
    // more than once.
    bool answered = false;
    app.handle_call(*caller.window, *target, std::move(*args), [request, answered](host::IpcAnswer result) mutable {
        if (answered) return;
        answered = true;
        answer_call(request, result);
        g_object_unref(request);
    });
}

}  // namespace

// Registers the three schemes with the app as user data and no destroy function, so the app must
// outlive the context's use of these handlers.
void register_schemes(HostApp& app) {
    WebKitWebContext* context = app.web_context();
    webkit_web_context_register_uri_scheme(context, "app", serve_page, &app, nullptr);
    webkit_web_context_register_uri_scheme(context, "asset", serve_asset, &app, nullptr);
    webkit_web_context_register_uri_scheme(context, "ipc", serve_call, &app, nullptr);
}

}  // namespace host::gtk
