// The updater plugin: the manifest and the package over HTTPS (libsoup, on
// a worker thread each), verified with the configured minisign key before
// the package replaces the program file.

#include <libsoup/soup.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "host/gtk/plugins.h"
#include "host/updater/manifest.h"
#include "host/updater/minisign.h"
#include "host/updater/self_replace.h"

namespace host::gtk {
namespace {

using nlohmann::json;

constexpr std::size_t max_package_bytes = 256u * 1024 * 1024;
constexpr int max_redirects = 5;
constexpr unsigned io_timeout_seconds = 30;

/// Updates found by a check, by the id the page hands back.
struct Found {
    std::mutex lock;
    std::map<std::uint64_t, updater::UpdateManifest> by_rid;
    std::uint64_t next_rid = 1;
};

Found& found() {
    static Found f;
    return f;
}

template <typename T>
struct GPtr {
    T* p = nullptr;
    ~GPtr() {
        if (p) g_object_unref(p);
    }
};

std::string take_error(GError* error, const std::string& fallback) {
    std::string text = error ? error->message : fallback;
    if (error) g_error_free(error);
    return text;
}

/// GET of an HTTPS URL, at most `limit` bytes, following at most five
/// redirects that stay on HTTPS. Runs on the calling (worker) thread.
std::expected<std::string, std::string> fetch(std::string url, std::size_t limit, const std::string& ca_file) {
    GPtr<SoupSession> session{soup_session_new_with_options("timeout", io_timeout_seconds, "idle-timeout",
                                                            io_timeout_seconds, "user-agent",
                                                            "brisvane-screenshot-updater", nullptr)};
    if (!ca_file.empty()) {
        GError* error = nullptr;
        GTlsDatabase* db = g_tls_file_database_new(ca_file.c_str(), &error);
        if (!db) return std::unexpected("cannot read the trusted certificates: " + take_error(error, ca_file));
        soup_session_set_tls_database(session.p, db);
        g_object_unref(db);
    }
    for (int hop = 0; hop <= max_redirects; ++hop) {
        if (!url.starts_with("https://")) return std::unexpected("not an HTTPS address: " + url);
        GPtr<SoupMessage> message{soup_message_new("GET", url.c_str())};
        if (!message.p) return std::unexpected("not a valid address: " + url);
        soup_message_add_flags(message.p, SOUP_MESSAGE_NO_REDIRECT);
        GError* error = nullptr;
        GPtr<GInputStream> body{soup_session_send(session.p, message.p, nullptr, &error)};
        if (!body.p) return std::unexpected(take_error(error, "the request failed"));
        const guint status = soup_message_get_status(message.p);
        SoupMessageHeaders* headers = soup_message_get_response_headers(message.p);
        if (status >= 300 && status < 400) {
            const char* location = soup_message_headers_get_one(headers, "Location");
            if (!location) return std::unexpected("a redirect without a target from " + url);
            GUri* next = g_uri_parse_relative(soup_message_get_uri(message.p), location, static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), &error);
            if (!next) return std::unexpected(take_error(error, "a malformed redirect"));
            char* text = g_uri_to_string(next);
            url = text;
            g_free(text);
            g_uri_unref(next);
            continue;
        }
        if (status != 200) return std::unexpected("the server answered " + std::to_string(status) + " for " + url);
        const goffset declared = soup_message_headers_get_content_length(headers);
        if (declared > 0 && static_cast<std::size_t>(declared) > limit) return std::unexpected("the answer is too large: " + url);
        std::string out;
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            gssize n = g_input_stream_read(body.p, buffer.data(), buffer.size(), nullptr, &error);
            if (n < 0) return std::unexpected(take_error(error, "reading failed"));
            if (n == 0) break;
            if (out.size() + static_cast<std::size_t>(n) > limit) return std::unexpected("the answer is too large: " + url);
            out.append(buffer.data(), static_cast<std::size_t>(n));
        }
        return out;
    }
    return std::unexpected("too many redirects from " + url);
}

/// Runs `work` on a thread of its own and replies on the main loop.
void in_background(PluginCall& call, std::function<host::IpcAnswer()> work) {
    HostApp* app = &call.app;
    std::thread([app, work = std::move(work), reply = std::move(call.reply)]() mutable {
        host::IpcAnswer answer = work();
        app->post([reply = std::move(reply), answer = std::move(answer)]() mutable { reply(std::move(answer)); });
    }).detach();
}

host::IpcAnswer fail(const std::string& text) { return host::ipc_failure(400, text); }

host::IpcAnswer check(const host::UpdaterSettings& settings, const std::string& running) {
    std::string last_error = "no update endpoint is configured";
    for (const auto& endpoint : settings.endpoints) {
        auto body = fetch(endpoint, updater::max_manifest_bytes, settings.tls_ca_file);
        if (!body) {
            last_error = body.error();
            continue;
        }
        auto offered = updater::offered_update(*body, running);
        if (!offered) return fail("the update manifest is malformed: " + offered.error());
        if (!*offered) return json_answer(nullptr);
        const updater::UpdateManifest& m = **offered;
        json metadata = {{"version", m.version}, {"currentVersion", running}};
        if (m.pub_date) metadata["date"] = *m.pub_date;
        if (m.notes) metadata["body"] = *m.notes;
        std::lock_guard guard(found().lock);
        const std::uint64_t rid = found().next_rid++;
        found().by_rid[rid] = m;
        metadata["rid"] = rid;
        return json_answer(metadata);
    }
    return fail(last_error);
}

host::IpcAnswer download_and_install(const host::UpdaterSettings& settings, const updater::UpdateManifest& update,
                                     const std::filesystem::path& executable) {
    auto key = updater::parse_minisign_key(settings.pubkey);
    if (!key) return fail("the update key is unusable: " + key.error());
    auto package = fetch(update.url, max_package_bytes, settings.tls_ca_file);
    if (!package) return fail("the download failed: " + package.error());
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(package->data()), package->size());
    // Nothing is written where the program lives before the package verifies.
    if (auto verified = updater::verify_minisign(bytes, update.signature, *key); !verified)
        return fail("the update was refused: " + verified.error());
    if (auto replaced = updater::replace_executable(executable, bytes); !replaced)
        return fail("the update could not be installed: " + replaced.error());
    return json_answer(nullptr);
}

}  // namespace

void updater_plugin(PluginCall& call) {
    const host::UpdaterSettings settings = call.app.context().updater;
    if (call.operation == "check") {
        const std::string running = call.app.context().identity.version;
        return in_background(call, [settings, running] { return check(settings, running); });
    }
    if (call.operation == "download_and_install") {
        auto rid = call.args.number("rid");
        if (!rid) return call.reply(fail(rid.error()));
        std::optional<updater::UpdateManifest> update;
        {
            std::lock_guard guard(found().lock);
            auto it = found().by_rid.find(static_cast<std::uint64_t>(*rid));
            if (it != found().by_rid.end()) update = it->second;
        }
        if (!update) return call.reply(fail("no update is available"));
        const std::filesystem::path executable = call.app.executable;
        return in_background(call, [settings, update = std::move(*update), executable] {
            return download_and_install(settings, update, executable);
        });
    }
    if (call.operation == "download" || call.operation == "install")
        return call.reply(fail("the update is downloaded and installed in one step (download_and_install)"));
    call.reply(not_found("updater", call.operation));
}

}  // namespace host::gtk
