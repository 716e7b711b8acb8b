#include "host/asset_scope.h"

#include <gtest/gtest.h>

#include <fstream>

#include "host/url_text.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(ScopePattern, ResolvesVariablesToFolders) {
    host::ScopeVariables variables{"/home/u/.config", "/home/u/.local/share", "/home/u/Pictures"};
    struct Case {
        const char* pattern;
        const char* folder;
    };
    const Case cases[] = {
        {"$APPDATA/app.brisvane.screenshot/**", "/home/u/.config/app.brisvane.screenshot"},
        {"$APPLOCALDATA/app.brisvane.screenshot/**", "/home/u/.local/share/app.brisvane.screenshot"},
        {"$PICTURE/brisvane Screenshot/**", "/home/u/Pictures/brisvane Screenshot"},
        {"$PICTURE/**", "/home/u/Pictures"},
        {"$APPDATA/a/./b/**", "/home/u/.config/a/b"},
    };
    for (const auto& c : cases) {
        auto resolved = host::resolve_scope_pattern(c.pattern, variables);
        ASSERT_TRUE(resolved) << resolved.error();
        EXPECT_EQ(resolved->folder, fs::path(c.folder));
        // The resolved entry keeps the pattern text unchanged next to its folder.
        EXPECT_EQ(resolved->pattern, c.pattern);
    }
    EXPECT_FALSE(host::resolve_scope_pattern("$HOME/x/**", variables));
    EXPECT_FALSE(host::resolve_scope_pattern("$PICTURE/x", variables));
    EXPECT_FALSE(host::resolve_scope_pattern("$PICTUREX/x/**", variables));
    EXPECT_FALSE(host::resolve_scope_pattern("$PICTURE/../../**", variables));
    EXPECT_FALSE(host::resolve_scope_pattern("$PICTURE/x/../../y/**", variables));

    host::ScopeVariables no_pictures{"/c", "/d", {}};
    // With no pictures folder, the pattern still resolves, but to an empty folder rather than
    // failing.
    auto unset = host::resolve_scope_pattern("$PICTURE/brisvane Screenshot/**", no_pictures);
    ASSERT_TRUE(unset);
    EXPECT_TRUE(unset->folder.empty());
}

TEST(PathWithin, ComparesWholeComponents) {
    EXPECT_TRUE(host::path_within("/p/shots/a.png", "/p/shots"));
    // A trailing slash on the folder makes no difference, and a folder counts as within itself.
    EXPECT_TRUE(host::path_within("/p/shots/a.png", "/p/shots/"));
    // shots2 shares the text prefix of shots but not the component, so it lies outside.
    EXPECT_FALSE(host::path_within("/p/shots2/a.png", "/p/shots"));
    EXPECT_FALSE(host::path_within("/p", "/p/shots"));
    EXPECT_TRUE(host::path_within("/p/shots", "/p/shots/"));
    EXPECT_FALSE(host::path_within("/p", "/p/shots/"));
}

struct AssetFixture : ::testing::Test {
    TempFolder temp;
    fs::path shots, outside;
    host::AssetScope scope;

    void SetUp() override {
        shots = temp.path / "Pictures" / "brisvane Screenshot";
        outside = temp.path / "secret";
        fs::create_directories(shots / "sub");
        fs::create_directories(outside);
        write(shots / "a b.png");
        write(shots / "sub" / "c.png");
        write(outside / "key.txt");
        write(temp.path / "Pictures" / "brisvane Screenshot2.png");
        scope.allow.push_back({"$PICTURE/brisvane Screenshot/**", shots});
        // An entry with an empty folder, as when a variable is unset, sits alongside the real one.
        scope.allow.push_back({"$APPDATA/app.brisvane.screenshot/**", {}});
    }
    static void write(const fs::path& path) { std::ofstream(path) << "x"; }
    // Turns the path into the encoded form the server receives, so the space in a b.png travels as
    // an escape.
    std::string url(const fs::path& path) { return host::percent_encode_path(path.string()); }
};

TEST_F(AssetFixture, FilesInsideTheScopeAreServed) {
    auto served = host::resolve_asset_path(scope, url(shots / "a b.png"));
    ASSERT_TRUE(served) << served.error().message;
    EXPECT_EQ(*served, fs::canonical(shots / "a b.png"));
    EXPECT_TRUE(host::resolve_asset_path(scope, url(shots / "sub" / "c.png")));
    // Letters encoded that need not be still decode to the same file.
    std::string over_encoded = url(shots) + "/%61%20b.png";
    EXPECT_TRUE(host::resolve_asset_path(scope, over_encoded));
}

TEST_F(AssetFixture, EscapesAreRefused) {
    fs::create_symlink(outside / "key.txt", shots / "link.png");
    fs::create_symlink(outside, shots / "dirlink");
    // Each entry escapes a different way: an absolute outside path, literal .., encoded dots,
    // encoded slashes, links to a file and to a folder outside the scope, the sibling with the
    // shared prefix, an encoded NUL before a new extension, a cut-off escape, a relative path, and
    // the scope folder itself.
    const std::string refused[] = {
        url(outside / "key.txt"),
        url(shots) + "/../../secret/key.txt",
        url(shots) + "/%2e%2e/%2E%2E/secret/key.txt",
        url(shots) + "%2F..%2F..%2Fsecret%2Fkey.txt",
        url(shots / "link.png"),
        url(shots / "dirlink" / "key.txt"),
        url(temp.path / "Pictures" / "brisvane Screenshot2.png"),   // sibling sharing the prefix
        url(shots) + "/a%20b.png%00.txt",
        url(shots) + "/a%2",
        "relative/a.png",
        url(shots),   // the folder itself is no file
    };
    for (const auto& path : refused) {
        auto served = host::resolve_asset_path(scope, path);
        EXPECT_FALSE(served) << path;
        if (!served) {
            // Every refusal must carry a message.
            EXPECT_FALSE(served.error().message.empty());
        }
    }
}

TEST_F(AssetFixture, MissingFilesAreNotFoundOnlyInsideTheScope) {
    auto inside = host::resolve_asset_path(scope, url(shots / "gone.png"));
    ASSERT_FALSE(inside);
    // Inside the scope, a missing file is reported as 404.
    EXPECT_EQ(inside.error().status, 404);
    // Behind a folder link leading out of the scope, a missing and a present
    // file get the same answer: nothing tells whether the outside file exists.
    fs::create_directory_symlink(outside, shots / "dirlink");
    const fs::path elsewhere[] = {outside / "gone.txt", shots / "dirlink" / "gone.txt",
                                  shots / "dirlink" / "key.txt", shots / "dirlink" / "no" / "such.txt"};
    for (const auto& path : elsewhere) {
        auto served = host::resolve_asset_path(scope, url(path));
        ASSERT_FALSE(served) << path;
        // All four get 403, whether the target is absent, present or has a missing parent folder.
        EXPECT_EQ(served.error().status, 403) << path;
    }
}

TEST_F(AssetFixture, ScopeFolderReachedThroughALinkStillServes) {
    fs::path linked = temp.path / "linked-pictures";
    fs::create_directory_symlink(temp.path / "Pictures", linked);
    host::AssetScope through_link;
    // The scope folder is given through a link, and requests by the real path and by the linked
    // path are both served.
    through_link.allow.push_back({"$PICTURE/brisvane Screenshot/**", linked / "brisvane Screenshot"});
    EXPECT_TRUE(host::resolve_asset_path(through_link, url(shots / "a b.png")));
    EXPECT_TRUE(host::resolve_asset_path(through_link, url(linked / "brisvane Screenshot" / "a b.png")));
}

TEST_F(AssetFixture, DisabledScopeServesNothing) {
    // With enabled false, even a file inside the allowed folder is refused.
    scope.enabled = false;
    EXPECT_FALSE(host::resolve_asset_path(scope, url(shots / "a b.png")));
}

}  // namespace
