// Files in the shots folder that are not what their names say: named pipes,
// links to devices or out of the folder, names that are not UTF-8, and a
// file swapped for a link while a command runs.

#include "shots/clipboard_image.h"
#include "shots/drag_preview.h"
#include "shots/list_shots.h"
#include "shots/shot_files.h"

#include "shots_fixture.h"
#include "support/name_swapper.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>

namespace shots_test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

/// Commands run against a pair of names swapped on another thread.
constexpr int race_attempts = 4000;

/// Runs `body` in a child process that a blocking open ends (alarm) and
/// that cannot grow past 1 GiB of address space (unless sanitized, since
/// the sanitizer reserves far more); answers what the body answered, or how
/// the child ended.
std::string in_guarded_child(const std::function<std::string()>& body) {
    int out[2];
    if (::pipe(out) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        ::alarm(20);
        if (!sanitized) {
            const rlimit r{rlim_t{1} << 30, rlim_t{1} << 30};
            ::setrlimit(RLIMIT_AS, &r);
        }
        const std::string text = body();
        (void)!::write(out[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return "child ended by signal " + std::to_string(WTERMSIG(status));
    return text;
}

class HostileFilesTest : public ShotsTest {
protected:
    HostileFilesTest() {
        fs::create_directories(folder());
        fs::create_directories(outside());
    }

    /// The folder's hostile entries beside a real image real.png.
    void populate() {
        write_bytes(folder() / "real.png", png_of(sample_image(3, 2)));
        ASSERT_EQ(::mkfifo((folder() / "pipe.png").c_str(), 0600), 0);
        fs::create_symlink("/dev/zero", folder() / "zero.png");
        write_bytes(outside() / "secret.png", png_of(sample_image(5, 5)));
        fs::create_symlink(outside() / "secret.png", folder() / "secret.png");
        fs::create_symlink(outside() / "nowhere.png", folder() / "dangling.png");
        fs::create_symlink("real.png", folder() / "inside.png");   // stays in the folder
        fs::create_symlink("notes.txt", folder() / "notes.png");  // in, but no image
        write_bytes(folder() / "notes.txt", "text");
        fs::create_directories(folder() / "old.png");
    }
};

TEST_F(HostileFilesTest, ListingHoldsOnlyRegularImagesReachedInsideTheFolder) {
    populate();
    const std::string listed = in_guarded_child([&] {
        auto list = shots::list_shots(services_, UINTMAX_MAX);
        if (!list) return "failed: " + list.error();
        std::string names;
        for (const auto& e : *list) names += e.file_name + (e.data_url.empty() ? " (no data)" : "") + "\n";
        return names;
    });
    EXPECT_EQ(listed, "inside.png\nreal.png\n");
}

TEST_F(HostileFilesTest, ListedLinkInsideCarriesItsTargetsImage) {
    populate();
    const std::string real = shots::image_data_url(folder() / "real.png").value();
    const std::string listed = in_guarded_child([&] {
        std::string urls;
        const auto list = shots::list_shots(services_, UINTMAX_MAX).value();
        for (const auto& e : list) urls += e.data_url + "\n";
        return urls;
    });
    EXPECT_EQ(listed, real + "\n" + real + "\n");
}

TEST_F(HostileFilesTest, CommandsOnSpecialFilesAnswerAtOnceWithTheirReadFailure) {
    populate();
    struct Case {
        std::string name;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"pipe.png", "画像を読み込めませんでした: "},
        {"old.png", "画像を読み込めませんでした: "},
        {"zero.png", "保存フォルダ外のファイルは操作できません"},
        {"secret.png", "保存フォルダ外のファイルは操作できません"},
    };
    for (const Case& c : cases) {
        const std::string answer = in_guarded_child([&] {
            auto copied = shots::copy_shot_to_clipboard(services_, (folder() / c.name).native());
            return copied ? std::string("copied") : copied.error();
        });
        EXPECT_EQ(answer.substr(0, c.expected.size()), c.expected) << c.name << ": " << answer;
    }
    const std::string preview = in_guarded_child([&] {
        auto payload = shots::prepare_shot_drag(services_, (folder() / "pipe.png").native());
        return payload ? std::string("prepared") : payload.error();
    });
    EXPECT_EQ(preview.rfind("プレビュー用画像を開けません: ", 0), 0u) << preview;
    EXPECT_EQ(clipboard_.writes, 0);
}

TEST_F(HostileFilesTest, ImageDataUrlRefusesPipesAndDevicesWithoutReading) {
    populate();
    for (const std::string name : {"pipe.png", "zero.png"}) {
        const std::string answer = in_guarded_child([&] {
            auto url = shots::image_data_url(folder() / name);
            return url ? std::string("read ") + std::to_string(url->size()) : url.error();
        });
        EXPECT_EQ(answer, codec::not_regular_text) << name;
    }
}

TEST_F(HostileFilesTest, EachCardNamesExactlyOneFileEvenForNamesThatAreNotUtf8) {
    const fs::path bad = folder() / "dup\xff.png";
    const fs::path lookalike = folder() / "dup\uFFFD.png";
    write_bytes(bad, png_of(sample_image(1, 1)));
    write_bytes(lookalike, png_of(sample_image(2, 2)));

    testing::internal::CaptureStderr();
    const auto cards = shots::list_shots(services_).value();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("dup\uFFFD.png"), std::string::npos) << err;

    // Every card's path leads to the file of that card's name and image.
    ASSERT_FALSE(cards.empty());
    for (const auto& card : cards) {
        const fs::path file = fs::canonical(fs::path(card.path));
        EXPECT_EQ(file.filename().native(), card.file_name);
        EXPECT_EQ(card.data_url, shots::image_data_url(file).value()) << card.file_name;
    }
    // Deleting a card deletes its file and no other.
    for (const auto& card : cards) {
        const fs::path file = fs::canonical(fs::path(card.path));
        ASSERT_TRUE(shots::delete_shot(services_, card.path));
        EXPECT_FALSE(fs::exists(file)) << card.file_name;
        write_bytes(file, "back");
        EXPECT_TRUE(fs::exists(bad)) << "deleting " << card.file_name;
    }
}

TEST_F(HostileFilesTest, AFileSwappedForAnOutwardLinkIsNeverRead) {
    const codec::RgbaImage own = sample_image(4, 3);
    const codec::RgbaImage secret = sample_image(9, 9);
    const fs::path shot = folder() / "shot.png";
    write_bytes(shot, png_of(own));
    write_bytes(outside() / "secret.png", png_of(secret));
    fs::create_symlink(outside() / "secret.png", folder() / "swap");

    // Swaps the file and the link back and forth, atomically, while the
    // commands run: each finds one or the other at the file's name.
    test_support::NameSwapper swapper(shot, folder() / "swap");
    int copies = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
        if (shots::copy_shot_to_clipboard(services_, shot.native())) {
            ++copies;
            const auto pasted = codec::decode(clipboard_.png, codec::ImageFormat::png).value();
            ASSERT_EQ(pasted.width, own.width) << "the clipboard holds the outside image";
        }
        if (auto payload = shots::prepare_shot_drag(services_, shot.native())) {
            ASSERT_EQ(payload->preview_height, 135u) << "the preview shows the outside image";
        }
    }
    EXPECT_GT(copies, 0);
}

/// The names and contents of a folder's direct entries, links as their targets.
std::map<std::string, std::string> folder_state(const fs::path& dir) {
    std::map<std::string, std::string> state;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().native();
        state[name] = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).native() : read_bytes(entry.path());
    }
    return state;
}

TEST_F(HostileFilesTest, DeleteAndRenameThroughAFolderSwappedForAnOutwardLinkNeverTouchOutside) {
    // <folder>/real holds x.png; <folder>/swap leads to the outside folder,
    // which holds an x.png of its own. The two names are exchanged while
    // the command runs on <folder>/real/x.png over and over.
    const fs::path real = folder() / "real";
    fs::create_directories(real);
    const int real_fd = ::open(real.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(real_fd, 0);
    const auto put_inside = [&] {
        const int fd = ::openat(real_fd, "x.png", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    };
    struct Case {
        std::string name;
        std::function<bool(const std::string& path)> act;
        std::function<void()> put_back;   ///< the inside x.png as it was, through the held folder
    };
    const std::vector<Case> cases{
        {"delete", [&](const std::string& path) { return shots::delete_shot(services_, path).has_value(); },
         put_inside},
        {"rename", [&](const std::string& path) { return shots::rename_shot(services_, path, "y").has_value(); },
         [&] {
             ::renameat(real_fd, "y.png", real_fd, "x.png");
             put_inside();
         }},
    };
    const std::string path = (real / "x.png").native();
    for (const Case& c : cases) {
        for (const auto& entry : fs::directory_iterator(outside())) fs::remove(entry.path());
        write_bytes(outside() / "x.png", "outside");
        const auto before = folder_state(outside());
        put_inside();
        fs::create_symlink(outside(), folder() / "swap");
        int done = 0;
        {
            test_support::NameSwapper swapper(real, folder() / "swap");
            for (int attempt = 0; attempt < race_attempts; ++attempt) {
                if (c.act(path)) ++done;
                const auto after = folder_state(outside());
                EXPECT_EQ(after, before) << c.name << " changed the outside folder, attempt " << attempt;
                if (after != before) break;
                c.put_back();
            }
        }
        EXPECT_GT(done, 0) << c.name;
        // The folder back at its own name, and the link gone, for the next case.
        if (fs::is_symlink(real)) {
            ASSERT_EQ(::renameat2(AT_FDCWD, real.c_str(), AT_FDCWD, (folder() / "swap").c_str(), RENAME_EXCHANGE), 0);
        }
        fs::remove(folder() / "swap");
    }
    ::close(real_fd);
}

TEST_F(HostileFilesTest, TheListingNeverPassesItsBudgetWhileAFileIsSwappedForALargerOne) {
    // Listed as a.png, exchanged with a larger file whose name is no image.
    write_bytes(folder() / "a.png", std::string(30, 's'));
    write_bytes(folder() / "large", std::string(3000, 'L'));
    const std::uintmax_t budget = shots::data_url_length(folder() / "a.png", 30);
    test_support::NameSwapper swapper(folder() / "a.png", folder() / "large");
    int inline_listings = 0;
    for (int attempt = 0; attempt < race_attempts; ++attempt) {
        auto list = shots::list_shots(services_, budget);
        ASSERT_TRUE(list) << list.error();
        std::uintmax_t carried = 0;
        for (const auto& e : *list) carried += e.data_url.size();
        ASSERT_LE(carried, budget) << "attempt " << attempt;
        if (carried > 0) ++inline_listings;
    }
    EXPECT_GT(inline_listings, 0);
}

TEST_F(HostileFilesTest, ASpecialFileIsJudgedWithoutBeingOpened) {
    populate();
    // Opening a pipe or a device has effects of its own (a waiting writer
    // goes on); the system reports every open of the pipe here.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, (folder() / "pipe.png").c_str(), IN_OPEN), 0);
    const std::string pipe = (folder() / "pipe.png").native();
    struct Case {
        std::string name;
        std::function<std::string()> run;
        std::string expected;
    };
    const auto answer = [](const auto& result, std::string_view ok) {
        return result ? std::string(ok) : result.error();
    };
    const std::string not_regular = std::make_error_code(std::errc::invalid_argument).message();
    const std::vector<Case> cases{
        {"listing", [&] { return answer(shots::list_shots(services_, UINTMAX_MAX), "listed"); }, "listed"},
        {"clipboard", [&] { return answer(shots::copy_shot_to_clipboard(services_, pipe), "copied"); },
         "画像を読み込めませんでした: " + not_regular},
        {"drag", [&] { return answer(shots::prepare_shot_drag(services_, pipe), "prepared"); },
         "プレビュー用画像を開けません: " + not_regular},
        {"open", [&] { return answer(shots::open_shot(services_, pipe), "opened"); },
         "ファイルを開けませんでした: " + not_regular},
        {"reveal", [&] { return answer(shots::reveal_shot_in_folder(services_, pipe), "revealed"); },
         "フォルダを開けませんでした: " + not_regular},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.run(), c.expected) << c.name;
        char events[4096];
        const ssize_t n = ::read(watch, events, sizeof events);
        EXPECT_LE(n, 0) << c.name << " opened the pipe";
    }
    EXPECT_TRUE(shell_.opened.empty());
    EXPECT_TRUE(shell_.revealed.empty());
    ::close(watch);
}

}  // namespace
}  // namespace shots_test
