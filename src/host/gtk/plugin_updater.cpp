// The updater plugin: the manifest and the package over HTTPS (libsoup, on
// the app's updater worker), each within an overall deadline. The package is
// written beside the program as it arrives and, once verified with the
// configured minisign key, bound to the offered version, recognised as a
// program for this machine and proved to start, takes the program file's
// place.

#include <libsoup/soup.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "host/gtk/plugins.h"
#include "host/gtk/updater_worker.h"
#include "host/updater/executable_format.h"
#include "host/updater/manifest.h"
#include "host/updater/minisign.h"
#include "host/updater/release.h"
#include "host/updater/self_replace.h"
#include "host/updater/start_proof.h"

namespace host::gtk {
namespace {

using nlohmann::json;

// Both caps are enforced in fetch_into, first against a declared Content-Length and then against
// the bytes actually read. The program package may be up to 256 MiB and the optional code
// signature file up to 1 MiB.
constexpr std::size_t max_package_bytes = 256u * 1024 * 1024;
constexpr std::size_t max_code_signature_bytes = 1024 * 1024;
// fetch_into's loop runs hops 0 to 5 inclusive, so a fetch allows one first request plus five
// redirects. A sixth 3xx answer ends with "too many redirects".
constexpr int max_redirects = 5;
// This is given to libsoup as both timeout and idle-timeout, so it bounds a single stalled read or
// an idle connection. The deadlines below bound a whole transfer, since a server sending slowly
// could keep each read under 30 s.
constexpr unsigned io_timeout_seconds = 30;
// Each Deadline gets its own full time: 20 s for each manifest endpoint, and 15 min (900 s) for
// each downloaded file.
constexpr unsigned manifest_deadline_seconds = 20;
constexpr unsigned package_deadline_seconds = 15 * 60;

/// Updates found by a check, by the id the page hands back.
struct Found {
    // Guards both by_rid and next_rid. check writes them from the updater worker, while
    // updater_plugin reads by_rid on the thread that handles the call.
    std::mutex lock;
    std::map<std::uint64_t, updater::UpdateManifest> by_rid;
    // Starts at 1 and is incremented under the lock, so each check that finds an update hands out
    // a new id.
    std::uint64_t next_rid = 1;
};

// A function-local static, so it is built on first use with C++'s thread-safe initialisation and
// is shared by check and updater_plugin.
Found& found() {
    static Found f;
    return f;
}

// Adopts a reference the caller already holds and unrefs it at scope end, so every early return in
// fetch_into releases the session, message and stream.
template <typename T>
struct GPtr {
    T* p = nullptr;
    ~GPtr() {
        if (p) g_object_unref(p);
    }
};

// Consumes the GError: its message is copied out and the error is freed. When error is null, the
// fallback text is returned instead.
std::string take_error(GError* error, const std::string& fallback) {
    std::string text = error ? error->message : fallback;
    if (error) g_error_free(error);
    return text;
}

/// A transfer's own cancellable, cancelled with the job's (when the app
/// ends) and by its own deadline alone: one transfer that ran out of time
/// leaves the next one its whole time. The main loop's timer cancels it,
/// since a blocked read cannot look at the clock.
class Deadline {
public:
    // own_ is a fresh cancellable that is cancelled either by the job's cancellable or by a
    // timeout source on the default main context. The timeout source holds its own ref to own_ and
    // a shared pointer to the expired flag. The main loop's timer can interrupt a read that blocks
    // on the worker.
    Deadline(GCancellable* job, unsigned seconds)
        : own_(g_cancellable_new()), job_(G_CANCELLABLE(g_object_ref(job))), source_(g_timeout_source_new_seconds(seconds)) {
        // GLib runs this callback at once if job_ is already cancelled, so a quit before the
        // transfer starts cancels own_ immediately.
        job_handler_ = g_cancellable_connect(
            job_, G_CALLBACK(+[](GCancellable*, gpointer own) { g_cancellable_cancel(G_CANCELLABLE(own)); }), own_, nullptr);
        g_source_set_callback(
            source_,
            [](gpointer data) {
                // Runs on the thread iterating the default main context. The flag is set before
                // cancelling, so that when the blocked read returns cancelled, fetch_within
                // already sees expired() as true.
                auto* state = static_cast<State*>(data);
                *state->expired = true;
                g_cancellable_cancel(state->cancel.p);
                // One-shot: the deadline fires at most once.
                return G_SOURCE_REMOVE;
            },
            new State{GPtr<GCancellable>{G_CANCELLABLE(g_object_ref(own_))}, expired_},
            [](gpointer data) { delete static_cast<State*>(data); });
        g_source_attach(source_, nullptr);
    }
    // Destroying the source first stops the timer from firing later, and its destroy notify
    // deletes State, dropping that ref to own_. The job handler is disconnected before own_ is
    // unreffed, because the handler's data is own_ without a reference of its own. A handler id of
    // 0 makes the disconnect a no-op.
    ~Deadline() {
        g_source_destroy(source_);
        g_source_unref(source_);
        g_cancellable_disconnect(job_, job_handler_);
        g_object_unref(job_);
        g_object_unref(own_);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    // Valid only while this Deadline lives.
    GCancellable* cancellable() const { return own_; }
    // True only if the timer fired. A cancel coming from the job leaves it false, so fetch_within
    // reports a quit with the read's own error text.
    bool expired() const { return *expired_; }

private:
    struct State {
        GPtr<GCancellable> cancel;
        std::shared_ptr<std::atomic<bool>> expired;
    };
    // Shared because State, owned by the timeout source, holds a copy. Atomic because the main
    // loop writes it while the worker reads it.
    std::shared_ptr<std::atomic<bool>> expired_ = std::make_shared<std::atomic<bool>>(false);
    GCancellable* own_;
    GCancellable* job_;
    // GLib returns 0 here when job_ was already cancelled at connect time.
    gulong job_handler_ = 0;
    GSource* source_;
};

using Sink = std::function<std::expected<void, std::string>(std::span<const std::uint8_t>)>;

/// GET of an HTTPS URL into `sink`, at most `limit` bytes, following at most
/// five redirects that stay on HTTPS. Runs on the updater worker.
std::expected<void, std::string> fetch_into(std::string url, std::size_t limit, const std::string& ca_file,
                                            GCancellable* cancel, const Sink& sink) {
    // Each fetch gets a new session, so trust settings and connections are not reused across
    // transfers.
    GPtr<SoupSession> session{soup_session_new_with_options("timeout", io_timeout_seconds, "idle-timeout",
                                                            io_timeout_seconds, "user-agent",
                                                            "brisvane-screenshot-updater", nullptr)};
    // An empty ca_file keeps the session's default TLS database. Otherwise the certificates in
    // that file are used, and the local reference is dropped once the database is handed to the
    // session.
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
        // Redirects are followed by this loop rather than by libsoup, so each target passes the
        // HTTPS check before any request is sent to it.
        soup_message_add_flags(message.p, SOUP_MESSAGE_NO_REDIRECT);
        GError* error = nullptr;
        // Returns once headers arrive, and also for non-2xx answers. The status is therefore
        // judged after this call, and the body is read from the stream below.
        GPtr<GInputStream> body{soup_session_send(session.p, message.p, cancel, &error)};
        if (!body.p) return std::unexpected(take_error(error, "the request failed"));
        const guint status = soup_message_get_status(message.p);
        SoupMessageHeaders* headers = soup_message_get_response_headers(message.p);
        // Every 3xx status, 304 included, is treated as a redirect and must carry a Location
        // header.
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
        // Only 200 is accepted; 204 or 206, for example, fail here.
        if (status != 200) return std::unexpected("the server answered " + std::to_string(status) + " for " + url);
        // soup_message_headers_get_content_length gives 0 when no length is declared, so this
        // early check only applies to a positive declared length. The running total below enforces
        // the limit in every case.
        const goffset declared = soup_message_headers_get_content_length(headers);
        if (declared > 0 && static_cast<std::size_t>(declared) > limit) return std::unexpected("the answer is too large: " + url);
        std::vector<std::uint8_t> buffer(64 * 1024);
        for (std::size_t total = 0;;) {
            gssize n = g_input_stream_read(body.p, buffer.data(), buffer.size(), cancel, &error);
            if (n < 0) return std::unexpected(take_error(error, "reading failed"));
            // End of stream: the whole body has reached the sink.
            if (n == 0) return {};
            total += static_cast<std::size_t>(n);
            // This is checked before the sink call, so the sink never receives bytes beyond limit.
            // For example, with a 1 MiB limit, a read that brings the total to 1 MiB + 10 bytes
            // fails and that chunk is never passed on.
            if (total > limit) return std::unexpected("the answer is too large: " + url);
            // An error from the sink stops the fetch and is returned unchanged.
            if (auto kept = sink({buffer.data(), static_cast<std::size_t>(n)}); !kept) return kept;
        }
    }
    // Reached after six answers in a row were redirects; url then holds the last target.
    return std::unexpected("too many redirects from " + url);
}

/// `fetch_into` within `seconds`; what a passed deadline cut short says so.
std::expected<void, std::string> fetch_within(unsigned seconds, const std::string& url, std::size_t limit,
                                              const std::string& ca_file, GCancellable* cancel, const Sink& sink) {
    // A new Deadline per call gives each endpoint and each file the full time, whatever earlier
    // transfers used.
    Deadline deadline(cancel, seconds);
    auto fetched = fetch_into(url, limit, ca_file, deadline.cancellable(), sink);
    // Any failure after the timer fired gets the timeout text. Other failures pass through
    // unchanged.
    if (!fetched && deadline.expired())
        return std::unexpected("no answer within " + std::to_string(seconds) + " s from " + url);
    return fetched;
}

host::IpcAnswer fail(const std::string& text) { return host::ipc_failure(400, text); }

// Tries endpoints in order, and only a failed fetch moves on to the next one. The first endpoint
// that answers decides: a malformed manifest fails at once, and no newer version answers null.
// With no endpoints, the initial text is what fails.
host::IpcAnswer check(const host::UpdaterSettings& settings, const std::string& running, GCancellable* cancel) {
    std::string last_error = "no update endpoint is configured";
    for (const auto& endpoint : settings.endpoints) {
        std::string body;
        auto fetched = fetch_within(manifest_deadline_seconds, endpoint, updater::max_manifest_bytes,
                                    settings.tls_ca_file, cancel, [&body](std::span<const std::uint8_t> bytes) {
                                        body.append(bytes.begin(), bytes.end());
                                        return std::expected<void, std::string>{};
                                    });
        if (!fetched) {
            last_error = fetched.error();
            continue;
        }
        // offered_update yields an error, an empty optional when there is nothing newer than
        // running, or the manifest on offer.
        auto offered = updater::offered_update(body, running);
        if (!offered) return fail("the update manifest is malformed: " + offered.error());
        if (!*offered) return json_answer(nullptr);
        const updater::UpdateManifest& m = **offered;
        json metadata = {{"version", m.version}, {"currentVersion", running}};
        if (m.pub_date) metadata["date"] = *m.pub_date;
        if (m.notes) metadata["body"] = *m.notes;
        // The manifest stays in the host, and the page gets only rid to hand back.
        // download_and_install therefore uses this copy's URL and signature, not data sent by the
        // page.
        std::lock_guard guard(found().lock);
        const std::uint64_t rid = found().next_rid++;
        found().by_rid[rid] = m;
        metadata["rid"] = rid;
        return json_answer(metadata);
    }
    return fail(last_error);
}

/// The first bytes of the running program, for the package's format check.
std::vector<std::uint8_t> running_program_header() {
    // Reads at most elf_header_bytes, then shrinks the vector to gcount. A short or failed read
    // yields fewer bytes, or none, rather than trailing zeros.
    std::vector<std::uint8_t> header(updater::elf_header_bytes);
    std::ifstream in("/proc/self/exe", std::ios::binary);
    in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
    header.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return header;
}

/// Downloads `file` beside `target`, and verifies it as the release `version`.
std::expected<updater::StagedFile, std::string> download_verified(const updater::SignedFile& file,
                                                                  const std::filesystem::path& target,
                                                                  std::size_t limit, const std::string& version,
                                                                  const std::string& running,
                                                                  const host::UpdaterSettings& settings,
                                                                  const updater::MinisignKey& key,
                                                                  GCancellable* cancel) {
    // The package is written to the staged file as it arrives, through the sink; an append error
    // aborts the fetch.
    auto staged = updater::StagedFile::beside(target);
    if (!staged) return std::unexpected(staged.error());
    auto fetched = fetch_within(package_deadline_seconds, file.url, limit, settings.tls_ca_file, cancel,
                                [&staged](std::span<const std::uint8_t> bytes) { return staged->append(bytes); });
    if (!fetched) return std::unexpected("the download failed: " + fetched.error());
    // Verification reads the staged file back, so the signature is checked against exactly the
    // bytes on disk.
    auto view = staged->view();
    if (!view) return std::unexpected(view.error());
    // On success, verify_minisign's result is passed with the offered version and the running one
    // to check_release. A correctly signed file can still be refused there.
    auto comment = updater::verify_minisign(view->bytes(), file.signature, key);
    if (!comment) return std::unexpected("the update was refused: " + comment.error());
    if (auto bound = updater::check_release(*comment, version, running); !bound)
        return std::unexpected("the update was refused: " + bound.error());
    return std::move(*staged);
}

host::IpcAnswer download_and_install(const host::UpdaterSettings& settings, const updater::UpdateManifest& update,
                                     const std::string& running, const std::filesystem::path& executable,
                                     const std::vector<std::string>& loader_environment, GCancellable* cancel) {
    // The key is parsed before any download, so an unusable key fails without network traffic.
    auto key = updater::parse_minisign_key(settings.pubkey);
    if (!key) return fail("the update key is unusable: " + key.error());
    auto program = download_verified({update.url, update.signature}, executable, max_package_bytes, update.version,
                                     running, settings, *key, cancel);
    if (!program) return fail(program.error());
    {
        // The view lives only inside this block, so it is released before program is moved into
        // install_update.
        auto view = program->view();
        if (!view) return fail(view.error());
        // The package's leading bytes are compared with the running program's own header from
        // /proc/self/exe.
        if (auto runnable = updater::check_executable_format(view->bytes(), running_program_header()); !runnable)
            return fail("the update was refused: " + runnable.error());
    }
    // The optional code signature goes through the same download and verification, bound to the
    // same version and key. install_update is reached only after every file has been verified.
    std::optional<updater::StagedFile> code_signature;
    if (update.code_signature) {
        auto signature = download_verified(*update.code_signature, updater::code_signature_path(executable),
                                           max_code_signature_bytes, update.version, running, settings, *key, cancel);
        if (!signature) return fail(signature.error());
        code_signature.emplace(std::move(*signature));
    }
    // The new program must start where it lies before it takes the old one's place.
    const auto prove = [&loader_environment, cancel](const std::filesystem::path& staged) {
        // A quit ends the proof as it ends a download.
        const int stop = g_cancellable_get_fd(cancel);
        // g_cancellable_get_fd gives -1 when no descriptor is available, which is why release
        // happens only for stop >= 0.
        auto proved = updater::prove_start(staged, loader_environment, updater::start_proof_deadline, stop);
        // GLib requires each successful get_fd to be paired with release_fd.
        if (stop >= 0) g_cancellable_release_fd(cancel);
        return proved;
    };
    if (auto installed = updater::install_update(executable, std::move(*program), std::move(code_signature), prove);
        !installed)
        return fail("the update could not be installed: " + installed.error());
    return json_answer(nullptr);
}

UpdaterWorker& worker_of(HostApp& app) {
    // Created on the first updater call and owned by the app, so later checks and installs reuse
    // the same worker.
    if (!app.updater_worker) app.updater_worker = std::make_unique<UpdaterWorker>(app);
    return *app.updater_worker;
}

}  // namespace

void updater_plugin(PluginCall& call) {
    // Copied by value so the worker lambdas own their settings and version after this call
    // returns.
    const host::UpdaterSettings settings = call.app.context().updater;
    const std::string running = call.app.context().identity.version;
    if (call.operation == "check") {
        return worker_of(call.app).run([settings, running](GCancellable* cancel) { return check(settings, running, cancel); },
                                       std::move(call.reply));
    }
    if (call.operation == "download_and_install") {
        auto rid = call.args.integer("rid", id_range);
        if (!rid) return call.reply(fail(rid.error()));
        std::optional<updater::UpdateManifest> update;
        {
            // The manifest is copied out under the lock, so the job works on its own copy.
            std::lock_guard guard(found().lock);
            auto it = found().by_rid.find(static_cast<std::uint64_t>(*rid));
            if (it != found().by_rid.end()) update = it->second;
        }
        // An rid that no check in this process handed out is refused before any work is queued.
        if (!update) return call.reply(fail("no update is available"));
        const std::filesystem::path executable = call.app.executable;
        return worker_of(call.app).run(
            [settings, update = std::move(*update), running, executable,
             environment = updater::loader_environment()](GCancellable* cancel) {
                return download_and_install(settings, update, running, executable, environment, cancel);
            },
            std::move(call.reply));
    }
    // Separate download and install requests are refused with a pointer to the combined operation.
    if (call.operation == "download" || call.operation == "install")
        return call.reply(fail("the update is downloaded and installed in one step (download_and_install)"));
    call.reply(not_found("updater", call.operation));
}

}  // namespace host::gtk
