/*
 * Checks the desktop autostart helpers against a fixture whose config home is a temporary folder.
 * Enabling writes a desktop entry that then reads as enabled. An entry switched off by
 * `Hidden=true` or `X-GNOME-Autostart-enabled=false` reads as disabled until enabling rewrites it.
 * Disabling removes the file and still succeeds once it is gone, and a failed write comes back
 * with error text. Separate cases cover how an `Exec` value is quoted.
 */
#include "host/autostart.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Each test starts with nothing written: `write` plants an existing entry, and `read` returns the
// whole file text.
struct AutostartFixture : ::testing::Test {
    TempFolder temp;
    host::AutostartEntry entry;
    void SetUp() override {
        entry.file = host::autostart_file(temp.path / "config", "app.brisvane.screenshot");
        entry.name = "brisvane Screenshot";
        entry.executable = "/opt/brisvane/brisvane-screenshot";
        entry.args = {"--autostart"};
    }
    void write(const std::string& text) {
        // The autostart folder does not exist yet, so it is created before writing.
        fs::create_directories(entry.file.parent_path());
        std::ofstream(entry.file) << text;
    }
    std::string read() {
        std::ifstream in(entry.file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(AutostartFixture, EntryLivesUnderTheConfigHome) {
    EXPECT_EQ(entry.file, temp.path / "config" / "autostart" / "app.brisvane.screenshot.desktop");
}

TEST_F(AutostartFixture, EnableWritesTheEntryAndMakesItEnabled) {
    EXPECT_EQ(host::autostart_is_enabled(entry), false);
    ASSERT_TRUE(host::autostart_enable(entry));
    EXPECT_EQ(host::autostart_is_enabled(entry), true);
    std::string text = read();
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("\nName=brisvane Screenshot\n"), std::string::npos);
    // `Exec` holds the executable, then each argument after a space.
    EXPECT_NE(text.find("\nExec=/opt/brisvane/brisvane-screenshot --autostart\n"), std::string::npos);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.file.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(AutostartFixture, SwitchedOffEntriesAreDisabledAndEnableRewritesThem) {
    const char* switched_off[] = {
        "[Desktop Entry]\nName=x\nHidden=true\n",
        "[Desktop Entry]\nName=x\nX-GNOME-Autostart-enabled=false\n",
        "[Desktop Entry]\nName=x\nHidden = true\r\n",
    };
    // Every text goes into the same file, so each pass also checks that enabling overwrites the
    // planted entry.
    for (const char* text : switched_off) {
        write(text);
        EXPECT_EQ(host::autostart_is_enabled(entry), false) << text;
        ASSERT_TRUE(host::autostart_enable(entry));
        EXPECT_EQ(host::autostart_is_enabled(entry), true);
    }
    // Keys of other groups do not switch the entry off.
    write("[Desktop Entry]\nName=x\n[Desktop Action x]\nHidden=true\n");
    // `Hidden=true` counts only inside `[Desktop Entry]`, not inside a later group.
    EXPECT_EQ(host::autostart_is_enabled(entry), true);
}

TEST_F(AutostartFixture, DisableRemovesTheEntry) {
    ASSERT_TRUE(host::autostart_enable(entry));
    ASSERT_TRUE(host::autostart_disable(entry));
    EXPECT_FALSE(fs::exists(entry.file));
    // Disabling an entry that no longer exists still succeeds.
    EXPECT_TRUE(host::autostart_disable(entry));
}

TEST_F(AutostartFixture, UnwritableFolderIsAFailure) {
    fs::create_directories(temp.path / "config");
    // A plain file where the autostart folder should be makes creating the folder fail.
    std::ofstream(temp.path / "config" / "autostart") << "a file, not a folder";
    auto enabled = host::autostart_enable(entry);
    ASSERT_FALSE(enabled);
    EXPECT_FALSE(enabled.error().empty());
}

TEST(DesktopExecQuote, QuotesReservedCharacters) {
    EXPECT_EQ(host::desktop_exec_quote("/usr/bin/app"), "/usr/bin/app");
    EXPECT_EQ(host::desktop_exec_quote("/home/a b/app"), "\"/home/a b/app\"");
    // A space forces quotes, `%` is doubled, and `$` gets two backslashes before it. A path
    // without these comes back unchanged.
    EXPECT_EQ(host::desktop_exec_quote("/x/100%/a$b"), "\"/x/100%%/a\\\\$b\"");
}

}  // namespace
