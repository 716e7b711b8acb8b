/*
 * Checks how a shot file becomes a ShotEntry record and an image data URL. The media type follows
 * the extension alone, and the data URL carries every byte. The time fields come from the
 * modification time in the local zone. Missing files, folders and names that are not UTF-8 still
 * give a record, using fallbacks. shot_entry_written_now takes its moment from the caller instead
 * of from the file.
 */
#include "shots/shot_entry.h"

#include "shots_fixture.h"

namespace shots_test {
namespace {

using namespace std::chrono;
using shots::image_data_url;
using shots::shot_entry_from_path;
using shots::ShotEntry;

class ShotEntryTest : public ShotsTest {};

TEST_F(ShotEntryTest, MediaTypeComesFromTheExtensionOnly) {
    // Every file holds these same signature bytes, yet the media type changes with the name alone.
    const std::string png = "\x89PNG";
    // A name that starts with a dot, has no extension, has an unknown one or has invalid bytes
    // falls back to image/png.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"photo.JPG", "image/jpeg"}, {"a.jpeg", "image/jpeg"}, {"x.Webp", "image/webp"}, {"g.gif", "image/gif"},
        {"y.bmp", "image/bmp"},      {"p.png", "image/png"},   {"noext", "image/png"},   {"t.txt", "image/png"},
        {".bmp", "image/png"},       {"bad.\xff", "image/png"},
    };
    for (const auto& [name, type] : cases) {
        const fs::path file = shot(name, png);
        EXPECT_EQ(image_data_url(file).value(), "data:" + type + ";base64,iVBORw==") << name;
    }
}

TEST_F(ShotEntryTest, EmptyFileAndUnreadableFile) {
    // An empty file gives a data URL with an empty body, not an error.
    EXPECT_EQ(image_data_url(shot("empty.png", "")).value(), "data:image/png;base64,");
    auto missing = image_data_url(folder() / "gone.png");
    ASSERT_FALSE(missing);
    // The error is the system's own text for a missing file.
    EXPECT_EQ(missing.error(), std::make_error_code(std::errc::no_such_file_or_directory).message());
}

TEST_F(ShotEntryTest, DataUrlCarriesEveryByte) {
    std::string bytes;
    // The 200000 bytes run through all byte values, so any dropped, added or altered byte shows up
    // after decoding.
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>((i * 31) ^ (i >> 8));
    const fs::path file = shot("big.png", bytes);
    const std::string url = image_data_url(file).value();
    const std::string prefix = "data:image/png;base64,";
    ASSERT_EQ(url.rfind(prefix, 0), 0u);
    // The strict decoder fails on malformed base64, so value() also checks the encoding itself.
    const auto decoded = codec::base64_decode_strict(std::string_view(url).substr(prefix.size())).value();
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), bytes);
}

TEST_F(ShotEntryTest, RecordOfAListedFile) {
    const fs::path file = shot("2024-05-01_09-30-00.png", "abc");
    set_mtime(file, 1714555800);  // 2024-05-01 09:30:00 UTC
    const ShotEntry entry = shot_entry_from_path(file);
    EXPECT_EQ(entry.id, "2024-05-01_09-30-00");
    EXPECT_EQ(entry.file_name, "2024-05-01_09-30-00.png");
    EXPECT_EQ(entry.path, file.native());
    EXPECT_EQ(entry.taken_at, "2024/05/01 09:30");
    EXPECT_EQ(entry.modified_ms, 1714555800000u);
    EXPECT_TRUE(entry.from_capture);
    EXPECT_EQ(entry.data_url, "data:image/png;base64,YWJj");
}

TEST_F(ShotEntryTest, TakenAtFollowsTheLocalTimeZone) {
    const fs::path file = shot("a.png");
    set_mtime(file, 1714555800);
    ::setenv("TZ", "Asia/Tokyo", 1);
    ::tzset();
    // Tokyo is nine hours ahead of UTC, so 09:30 becomes 18:30.
    EXPECT_EQ(shot_entry_from_path(file).taken_at, "2024/05/01 18:30");
    ::setenv("TZ", "America/New_York", 1);  // daylight saving time in May
    ::tzset();
    // New York is four hours behind UTC at that moment, so 09:30 becomes 05:30.
    EXPECT_EQ(shot_entry_from_path(file).taken_at, "2024/05/01 05:30");
}

TEST_F(ShotEntryTest, NamesWithDots) {
    EXPECT_EQ(shot_entry_from_path(shot("a.b.png")).id, "a.b");
    const ShotEntry dotted = shot_entry_from_path(shot(".png"));
    // A name that begins with a dot has no extension, so the whole name is the id.
    EXPECT_EQ(dotted.id, ".png");
    EXPECT_EQ(dotted.file_name, ".png");
    // The id drops the extension, so a.png and a.gif share one id.
    EXPECT_EQ(shot_entry_from_path(shot("a.png")).id, shot_entry_from_path(shot("a.gif")).id);
}

TEST_F(ShotEntryTest, TimeBeforeTheEpoch) {
    const fs::path file = shot("old.png");
    set_mtime(file, -86400 * 200);  // 1969-06-15
    const ShotEntry entry = shot_entry_from_path(file);
    // A time before the epoch clamps to 0 milliseconds, while taken_at is still formatted from the
    // real moment.
    EXPECT_EQ(entry.modified_ms, 0u);
    EXPECT_EQ(entry.taken_at, "1969/06/15 00:00");
}

TEST_F(ShotEntryTest, VanishedFileKeepsThePathFields) {
    const ShotEntry entry = shot_entry_from_path(folder() / "2024-05-01_09-30-00_3.png");
    EXPECT_EQ(entry.id, "2024-05-01_09-30-00_3");
    EXPECT_EQ(entry.file_name, "2024-05-01_09-30-00_3.png");
    // With no file to read, the time shows as an em dash, the count is 0 and the data URL is
    // empty. The id and the capture flag still come from the name.
    EXPECT_EQ(entry.taken_at, "\u2014");
    EXPECT_EQ(entry.modified_ms, 0u);
    EXPECT_TRUE(entry.from_capture);
    EXPECT_EQ(entry.data_url, "");
}

TEST_F(ShotEntryTest, FolderWithImageNameHasItsTimeAndNoData) {
    fs::create_directories(folder() / "old.png");
    set_mtime(folder() / "old.png", 1714555800);
    const ShotEntry entry = shot_entry_from_path(folder() / "old.png");
    EXPECT_EQ(entry.modified_ms, 1714555800000u);
    // A folder has its time read but gets no image data.
    EXPECT_EQ(entry.data_url, "");
}

TEST_F(ShotEntryTest, NonUtf8NameFallsBack) {
    const fs::path file = shot("caf\xe9.png");
    const ShotEntry entry = shot_entry_from_path(file);
    // The byte 0xE9 alone is not valid UTF-8, so the id and the file name fall back to fixed
    // values.
    EXPECT_EQ(entry.id, "shot.png");
    EXPECT_EQ(entry.file_name, "shot.png");
    EXPECT_FALSE(entry.from_capture);
    // The path shown replaces the bad byte with U+FFFD, while the data is still read from the real
    // file.
    EXPECT_EQ(entry.path, folder().native() + "/caf\xEF\xBF\xBD.png");
    EXPECT_EQ(entry.data_url, "data:image/png;base64,eA==");

    // A valid name with a stem that is not UTF-8 cannot occur, but a valid
    // stem of a bad extension keeps its own id.
    const ShotEntry bad_ext = shot_entry_from_path(shot("ok.\xff"));
    EXPECT_EQ(bad_ext.file_name, "shot.png");
    // Only the extension is invalid here, so the stem keeps its own id even though the file name
    // falls back.
    EXPECT_EQ(bad_ext.id, "ok");
}

TEST_F(ShotEntryTest, WrittenNowUsesTheMomentAndFallbacks) {
    const auto now = system_clock::time_point(milliseconds(1714555800123));
    const ShotEntry entry = shots::shot_entry_written_now(folder() / "x.png", "data:", now, "shot", true);
    EXPECT_EQ(entry.taken_at, "2024/05/01 09:30");
    // The moment passed in is used, keeping its 123 milliseconds.
    EXPECT_EQ(entry.modified_ms, 1714555800123u);
    EXPECT_TRUE(entry.from_capture);
    EXPECT_EQ(entry.id, "x");

    const ShotEntry odd = shots::shot_entry_written_now(folder() / "\xff.png", "", now, "shot", false);
    // The name is not UTF-8, so the given fallback stem "shot" becomes the id.
    EXPECT_EQ(odd.id, "shot");
    EXPECT_EQ(odd.file_name, "shot.png");
}

TEST(ShotEntryTime, MillisecondsAndEpochEdges) {
    // 1999 microseconds truncate to 1 millisecond.
    EXPECT_EQ(shots::to_modified_ms(system_clock::time_point(microseconds(1999))), 1u);
    // Negative times clamp to 0.
    EXPECT_EQ(shots::to_modified_ms(system_clock::time_point(seconds(-1))), 0u);
    EXPECT_EQ(shots::to_modified_ms(system_clock::time_point{}), 0u);
}

}  // namespace
}  // namespace shots_test
