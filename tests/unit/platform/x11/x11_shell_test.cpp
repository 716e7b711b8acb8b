// The shell services on a freedesktop desktop: XDG folders read anew, the
// default handler from a private desktop file, and the file manager reached
// over a private session bus.

#include "platform/x11/shell.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

/// The opener receives local files as paths (GIO turns file URIs of %u into paths).
std::string file_uri(const fs::path& path) { return path.native(); }

std::string real_file_uri(const fs::path& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    std::string out = uri;
    g_free(uri);
    g_object_unref(file);
    return out;
}

/// One private desktop for the whole program, since GLib keeps the XDG
/// folders it read first: HOME, config and data folders, and an opener that
/// writes every URI it is given into a marker file.
struct TestDesktop {
    test_support::TempDir dir{"shots-x11"};
    fs::path root = dir.path();
    fs::path marker = root / "opened.txt";

    TestDesktop() {
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root / "no-bus").native()).c_str(), 1);
        ::unsetenv("DISPLAY");
        fs::create_directories(root / "home");

        const fs::path script = root / "opener.sh";
        write_text(script, "#!/bin/sh\necho \"$1\" >> '" + marker.native() + "'\n");
        fs::permissions(script, fs::perms::owner_all);
        write_text(root / "data/applications/shots-test-opener.desktop",
                   "[Desktop Entry]\nType=Application\nName=Shots test opener\nExec=" + script.native() +
                       " %u\nMimeType=image/png;inode/directory;application/octet-stream;\n");
        write_text(root / "config/mimeapps.list",
                   "[Default Applications]\nimage/png=shots-test-opener.desktop\n"
                   "inode/directory=shots-test-opener.desktop\n"
                   "application/octet-stream=shots-test-opener.desktop\n");
    }

    void set_user_dirs(const std::string& text) { write_text(root / "config/user-dirs.dirs", text); }

    /// Lines the opener wrote, waiting up to five seconds for `count` of them.
    std::vector<std::string> opened(std::size_t count) {
        std::vector<std::string> lines;
        for (int i = 0; i < 100; ++i) {
            lines.clear();
            std::ifstream in(marker);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return lines;
    }
};

TestDesktop& desktop() {
    static TestDesktop instance;
    return instance;
}

/// Made before the first test of the program, whichever runs first: GLib
/// reads the XDG folders once, and GTK, which other tests start, reads them.
class TestDesktopEnvironment : public ::testing::Environment {
    void SetUp() override { desktop(); }
};
[[maybe_unused]] const auto* const test_desktop_environment =
    ::testing::AddGlobalTestEnvironment(new TestDesktopEnvironment);

TEST(X11Shell, PicturesFolderIsReadAnewEachTime) {
    auto& d = desktop();
    platform::x11::X11Shell shell;
    // GLib keeps a folder it once read when its entry later goes, so the
    // unset case comes first.
    d.set_user_dirs("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
    EXPECT_EQ(shell.pictures_dir().error(), "unknown path");
    d.set_user_dirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(shell.pictures_dir().value(), d.root / "home/Bilder");
    d.set_user_dirs("XDG_PICTURES_DIR=\"$HOME/写真\"\n");
    EXPECT_EQ(shell.pictures_dir().value(), d.root / "home/写真");
}

TEST(X11Shell, OpensFilesAndFoldersWithTheDefaultHandler) {
    auto& d = desktop();
    fs::remove(d.marker);
    const fs::path folder = d.root / "home/Pictures/brisvane Screenshot";
    fs::create_directories(folder);
    const fs::path png = folder / "a b.png";
    write_text(png, "\x89PNG\r\n\x1a\n");
    platform::x11::X11Shell shell;
    ASSERT_TRUE(shell.open_default(png));
    ASSERT_TRUE(shell.open_default(folder));
    const auto lines = d.opened(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), file_uri(png)), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), file_uri(folder)), lines.end());
}

/// A file manager on a private bus that records the items it is asked to show.
class FakeFileManager {
public:
    explicit FakeFileManager(const std::string& address) {
        thread_ = std::thread([this, address] { run(address); });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ready_; });
    }
    ~FakeFileManager() {
        g_main_loop_quit(loop_);
        thread_.join();
    }
    std::vector<std::string> wait_for_items() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return !items_.empty(); });
        return items_;
    }

private:
    void run(const std::string& address) {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        loop_ = g_main_loop_new(context, FALSE);
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
            "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
            "<arg type='as' name='uris' direction='in'/><arg type='s' name='startup' direction='in'/>"
            "</method></interface></node>",
            nullptr);
        static const GDBusInterfaceVTable vtable{
            [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
               GDBusMethodInvocation* invocation, gpointer self) {
                auto* manager = static_cast<FakeFileManager*>(self);
                GVariantIter* iter = nullptr;
                const char* startup = nullptr;
                g_variant_get(parameters, "(as&s)", &iter, &startup);
                std::lock_guard lock(manager->mutex_);
                for (const char* uri = nullptr; g_variant_iter_next(iter, "&s", &uri);) manager->items_.push_back(uri);
                g_variant_iter_free(iter);
                manager->changed_.notify_all();
                g_dbus_method_invocation_return_value(invocation, nullptr);
            },
            nullptr, nullptr, {}};
        if (bus != nullptr) {
            g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable,
                                              this, nullptr, nullptr);
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.FileManager1", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                nullptr, nullptr);
            if (reply != nullptr) g_variant_unref(reply);
        }
        {
            std::lock_guard lock(mutex_);
            ready_ = true;
        }
        changed_.notify_all();
        g_main_loop_run(loop_);
        if (bus != nullptr) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_dbus_node_info_unref(node);
        g_main_loop_unref(loop_);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    std::thread thread_;
    GMainLoop* loop_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false;
    std::vector<std::string> items_;
};

/// A private session bus daemon, ended on destruction.
struct PrivateBus {
    pid_t pid = 0;
    std::string address;

    explicit PrivateBus(const fs::path& dir) {
        // Without our own service folder no file manager can be started on it.
        write_text(dir / "bus.conf",
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                   "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                   "<busconfig><type>session</type><listen>unix:dir=" + dir.native() +
                       "</listen><auth>EXTERNAL</auth><servicedir>" + dir.native() + "</servicedir>"
                       "<policy context='default'><allow send_destination='*' eavesdrop='true'/>"
                       "<allow eavesdrop='true'/><allow own='*'/></policy></busconfig>");
        const std::string command = "dbus-daemon --config-file='" + (dir / "bus.conf").native() +
                                    "' --fork --print-address=1 --print-pid=1";
        FILE* out = ::popen(command.c_str(), "r");
        if (out == nullptr) return;
        char line[1024];
        if (std::fgets(line, sizeof line, out)) address = std::string(line, std::strcspn(line, "\n"));
        if (std::fgets(line, sizeof line, out)) pid = static_cast<pid_t>(std::atoi(line));
        ::pclose(out);
    }
    ~PrivateBus() {
        if (pid > 0) ::kill(pid, SIGTERM);
    }
};

// One test: GIO keeps the first session bus it reaches for the whole process.
TEST(X11Shell, RevealAsksTheFileManagerElseOpensTheFolder) {
    auto& d = desktop();
    const fs::path folder = d.root / "home/Pictures/brisvane Screenshot";
    fs::create_directories(folder);
    const fs::path shot = folder / "shot.png";
    write_text(shot, "x");
    platform::x11::X11Shell shell;

    // No session bus at all: the folder opens.
    fs::remove(d.marker);
    ASSERT_TRUE(shell.reveal(shot));
    EXPECT_EQ(d.opened(1), std::vector<std::string>{file_uri(folder)});

    fs::create_directories(d.root / "bus");
    // Up until the program ends: GIO keeps the bus it reached, and ends the
    // program when that bus goes while a later test runs the main loop.
    static PrivateBus bus(d.root / "bus");
    if (bus.address.empty()) GTEST_SKIP() << "dbus-daemon did not start";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);

    // A bus without a file manager: the folder opens.
    fs::remove(d.marker);
    ASSERT_TRUE(shell.reveal(shot));
    EXPECT_EQ(d.opened(1), std::vector<std::string>{file_uri(folder)});

    // A file manager on the bus gets the file's URI.
    FakeFileManager manager(bus.address);
    fs::remove(d.marker);
    ASSERT_TRUE(shell.reveal(shot));
    EXPECT_EQ(manager.wait_for_items(), std::vector<std::string>{real_file_uri(shot)});
    EXPECT_FALSE(fs::exists(d.marker));
}

}  // namespace
