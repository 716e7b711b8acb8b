/*
 * Implements the shell services with GLib and GIO: the XDG Pictures folder, opening a path with
 * its default application through a file URI, and revealing a file through the FileManager1 D-Bus
 * interface. reveal first asks the session bus whether a file manager is running or can be
 * started, and falls back to open_default on the file's folder when none is. The deleter structs
 * pair each GLib free with a unique_ptr, so every early return releases what it holds.
 */
#include "platform/x11/shell.h"

#include <gio/gio.h>

#include <memory>

namespace platform::x11 {
namespace {

constexpr const char* file_manager_name = "org.freedesktop.FileManager1";
constexpr const char* file_manager_path = "/org/freedesktop/FileManager1";

struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
struct GObjectUnref {
    void operator()(gpointer o) const { g_object_unref(o); }
};
struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};

// Goes through GFile so that the path comes out as an escaped file URI; the text is copied into
// the returned string before the GLib buffer is freed.
std::string file_uri(const std::filesystem::path& path) {
    std::unique_ptr<GFile, GObjectUnref> file(g_file_new_for_path(path.c_str()));
    std::unique_ptr<char, GFree> uri(g_file_get_uri(file.get()));
    return uri.get();
}

/// Whether a file manager owns the name or the bus can start one.
bool file_manager_available(GDBusConnection* bus) {
    // Two calls, each with a one-second timeout: NameHasOwner finds a running manager, then
    // ListActivatableNames finds one the bus could start. Any failed call counts as not available.
    GError* raw = nullptr;
    GVariant* owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", file_manager_name), G_VARIANT_TYPE("(b)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &raw);
    std::unique_ptr<GError, GErrorFree> error(raw);
    if (owned != nullptr) {
        gboolean has_owner = FALSE;
        g_variant_get(owned, "(b)", &has_owner);
        g_variant_unref(owned);
        if (has_owner) return true;
    }
    // GLib expects an unset GError* on each call; the first error stays owned by `error`, and
    // reset frees it when the second arrives.
    raw = nullptr;
    GVariant* names = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "ListActivatableNames", nullptr,
                                                  G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &raw);
    error.reset(raw);
    if (names == nullptr) return false;
    bool found = false;
    GVariantIter* iter = nullptr;
    const char* name = nullptr;
    // The &s strings are borrowed from `names`, valid only until it is unreferenced below; the
    // loop stops at the first match.
    g_variant_get(names, "(as)", &iter);
    while (!found && g_variant_iter_next(iter, "&s", &name)) found = g_strcmp0(name, file_manager_name) == 0;
    g_variant_iter_free(iter);
    g_variant_unref(names);
    return found;
}

}  // namespace

std::expected<std::filesystem::path, std::string> X11Shell::pictures_dir() {
    // GLib caches the XDG folders; the user may have changed them meanwhile.
    g_reload_user_special_dirs_cache();
    const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    // An unset or empty entry is an error, with no fallback folder.
    if (dir == nullptr || *dir == '\0') return std::unexpected(std::string("unknown path"));
    return std::filesystem::path(dir);
}

std::expected<void, std::string> X11Shell::open_default(const std::filesystem::path& path) {
    const std::string uri = file_uri(path);
    GError* raw = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw)) {
        std::unique_ptr<GError, GErrorFree> error(raw);
        // The null check covers a failure reported without a GError.
        return std::unexpected(std::string(error ? error->message : "no default application"));
    }
    return {};
}

std::expected<void, std::string> X11Shell::reveal(const std::filesystem::path& path) {
    GError* raw = nullptr;
    std::unique_ptr<GDBusConnection, GObjectUnref> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    std::unique_ptr<GError, GErrorFree> error(raw);
    // If the bus is unreachable or there is no file manager, the folder holding the file is opened
    // instead.
    if (!bus || !file_manager_available(bus.get())) return open_default(path.parent_path());

    const std::string uri = file_uri(path);
    // ShowItems takes an array of URIs and a startup id, here left empty; ^as reads this
    // null-terminated array.
    const char* uris[] = {uri.c_str(), nullptr};
    // No reply awaited: like a started process, the file manager goes its own way.
    g_dbus_connection_call(bus.get(), file_manager_name, file_manager_path, file_manager_name, "ShowItems",
                           g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr,
                           nullptr);
    // With no reply awaited, the message could still sit in the queue when the bus reference is
    // dropped; flushing sends it first.
    g_dbus_connection_flush_sync(bus.get(), nullptr, nullptr);
    return {};
}

}  // namespace platform::x11
