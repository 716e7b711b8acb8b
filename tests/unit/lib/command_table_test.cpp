/*
 * Exercises the table that maps a host command name and its JSON argument text to an answer. An
 * answer is absent when no command has that name, a failure when the arguments or the operation
 * are refused, and JSON text otherwise. Each test runs on a Rig whose fake screen, shell,
 * clipboard, desktop and app windows record every effect. That lets the tests show that refused
 * calls leave everything untouched. The last tests cover the commands that answer later, either
 * through a file worker whose answers are posted to the app loop or through the certificate
 * viewer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "capture/frozen_capture.h"
#include "codec/codec.h"
#include "lib/capture_rect_json.h"
#include "lib/command_table.h"
#include "lib/file_worker.h"
#include "platform/fake/fake_screen.h"
#include "rig.h"
#include "shots/shot_files.h"

namespace lib_test {
namespace {

using nlohmann::json;

class CommandTableTest : public ::testing::Test {
protected:
    // An empty optional means no command matched the name. The calling window defaults to none,
    // which matters only for commands that need a native handle.
    std::optional<host::CommandAnswer> call(const std::string& name, const std::string& args = "{}",
                                            host::Window* caller = nullptr) {
        return app::dispatch_command(rig.app, rig.runtime, host::CommandCall{name, args, caller});
    }

    /// A small PNG in the shots folder; answers its path.
    std::filesystem::path add_shot(const std::string& name) {
        // The folder is created first because a fresh rig need not have it. The EXPECT marks the
        // test failed if the 8×4 image cannot be saved.
        std::filesystem::create_directories(rig.shots_folder());
        auto path = rig.shots_folder() / name;
        auto written = codec::save_image(platform::fake::solid_image(8, 4, 200, 10, 10), path);
        EXPECT_TRUE(written.has_value());
        return path;
    }

    Rig rig;
};

// Every key carries a kind: text, texts, boolean or rect. The keys are listed in the order they
// are read, and that order decides which fault is reported when several keys are wrong. For
// example, rename_shot with {} names path rather than newStem.
TEST_F(CommandTableTest, HoldsTheTwentyOneCommandsWithTheirKeysInReadingOrder) {
    struct Row {
        std::string name;
        std::vector<std::pair<std::string, app::ArgKind>> keys;
    };
    using K = app::ArgKind;
    const std::vector<Row> expected = {
        {"list_shots", {}},
        {"shots_dir_path", {}},
        {"open_shot", {{"path", K::text}}},
        {"open_shots_dir", {}},
        {"reveal_shot_in_folder", {{"path", K::text}}},
        {"delete_shot", {{"path", K::text}}},
        {"clear_shots", {}},
        {"rename_shot", {{"path", K::text}, {"newStem", K::text}}},
        {"import_shots", {{"paths", K::texts}}},
        {"copy_shot_to_clipboard", {{"path", K::text}}},
        {"start_shot_drag", {{"path", K::text}}},
        {"save_edited_shot", {{"path", K::text}, {"pngBase64", K::text}}},
        {"begin_capture", {{"includeGallery", K::boolean}}},
        {"cancel_capture", {}},
        {"capture_selection", {{"rect", K::rect}}},
        {"overlay_ready", {{"capture", K::text}}},
        {"list_monitor_rects", {}},
        {"monitor_hint_at_cursor", {}},
        {"selection_hint", {}},
        {"get_code_signature", {}},
        {"show_code_signature_certificate", {}},
    };
    const auto& table = app::command_table();
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(table[i].name, expected[i].name);
        // Sizes are asserted so that the inner loop never indexes past the shorter key list.
        ASSERT_EQ(table[i].keys.size(), expected[i].keys.size());
        for (std::size_t k = 0; k < table[i].keys.size(); ++k) {
            EXPECT_EQ(table[i].keys[k].key, expected[i].keys[k].first);
            EXPECT_EQ(table[i].keys[k].kind, expected[i].keys[k].second);
        }
    }
}

// Each name is a near miss of a real one: different case, padded, cut short, one letter too long,
// dashed, camel-cased, empty, plugin-style, or ending in a newline. None of them gets an answer.
TEST_F(CommandTableTest, OnlyTheWholeExactNameSelectsACommand) {
    add_shot("a.png");
    for (const std::string name : {"Open_shots_dir", "OPEN_SHOTS_DIR", "open_shots_dir ", " open_shots_dir",
                                   "open_shots_di", "open_shots_dirs", "open-shots-dir", "openShotsDir", "",
                                   "plugin:window|show", "cancel_capture\n"}) {
        SCOPED_TRACE("[" + name + "]");
        EXPECT_FALSE(call(name).has_value());
    }
    EXPECT_TRUE(rig.shell.opened.empty());
    EXPECT_TRUE(rig.app.log.empty());   // cancel_capture's look-alike touched no window
    // Only the exact name opens the folder, once, and answers JSON null.
    EXPECT_EQ(call("open_shots_dir"), host::CommandAnswer("null"));
    EXPECT_EQ(rig.shell.opened.size(), 1u);
}

// Every refusal reads "invalid args `KEY` for command `NAME`: " followed by the reason. A missing
// key, a key with the wrong case, an array body and unparsable text all give "missing required
// key" for the first key. A texts key reports its first element that is not a string. A rect key
// passes on the rectangle reader's own text unchanged.
TEST_F(CommandTableTest, RejectsAMissingOrIllTypedKeyNamingKeyAndCommand) {
    const std::string capture_sel = "invalid args `rect` for command `capture_selection`: ";
    struct Case {
        std::string name, args, text;
    };
    const std::vector<Case> cases = {
        {"begin_capture", "{}",
         "invalid args `includeGallery` for command `begin_capture`: command begin_capture missing required key "
         "includeGallery"},
        {"begin_capture", R"({"includeGallery":null})",
         "invalid args `includeGallery` for command `begin_capture`: invalid type: null, expected a boolean"},
        {"begin_capture", R"({"includeGallery":"true"})",
         "invalid args `includeGallery` for command `begin_capture`: invalid type: string \"true\", expected a "
         "boolean"},
        {"begin_capture", R"({"includeGallery":1})",
         "invalid args `includeGallery` for command `begin_capture`: invalid type: integer `1`, expected a boolean"},
        {"begin_capture", R"({"includegallery":true})",
         "invalid args `includeGallery` for command `begin_capture`: command begin_capture missing required key "
         "includeGallery"},
        {"open_shot", R"({"path":5})",
         "invalid args `path` for command `open_shot`: invalid type: integer `5`, expected a string"},
        {"open_shot", R"({"path":null})",
         "invalid args `path` for command `open_shot`: invalid type: null, expected a string"},
        {"open_shot", R"({"path":["a"]})",
         "invalid args `path` for command `open_shot`: invalid type: sequence, expected a string"},
        {"open_shot", R"({"path":{"a":1}})",
         "invalid args `path` for command `open_shot`: invalid type: map, expected a string"},
        {"open_shot", R"({"path":1.5})",
         "invalid args `path` for command `open_shot`: invalid type: floating point `1.5`, expected a string"},
        {"open_shot", "[]", "invalid args `path` for command `open_shot`: command open_shot missing required key path"},
        {"open_shot", "{not json", "invalid args `path` for command `open_shot`: command open_shot missing required key path"},
        {"rename_shot", "{}",
         "invalid args `path` for command `rename_shot`: command rename_shot missing required key path"},
        {"rename_shot", R"({"path":"a"})",
         "invalid args `newStem` for command `rename_shot`: command rename_shot missing required key newStem"},
        {"rename_shot", R"({"path":1,"newStem":2})",
         "invalid args `path` for command `rename_shot`: invalid type: integer `1`, expected a string"},
        {"import_shots", R"({"paths":["/tmp/a.png",3]})",
         "invalid args `paths` for command `import_shots`: invalid type: integer `3`, expected a string"},
        {"import_shots", R"({"paths":"/tmp/a.png"})",
         "invalid args `paths` for command `import_shots`: invalid type: string \"/tmp/a.png\", expected a sequence"},
        {"import_shots", R"({"paths":null})",
         "invalid args `paths` for command `import_shots`: invalid type: null, expected a sequence"},
        {"save_edited_shot", R"({"path":"a","pngBase64":null})",
         "invalid args `pngBase64` for command `save_edited_shot`: invalid type: null, expected a string"},
        {"start_shot_drag", R"({"path":false})",
         "invalid args `path` for command `start_shot_drag`: invalid type: boolean `false`, expected a string"},
        {"capture_selection", "{}",
         capture_sel + "command capture_selection missing required key rect"},
        {"capture_selection", R"({"rect":[0,0,10]})",
         capture_sel + app::capture_rect_from_json(app::ArgJson::parse("[0,0,10]")).error()},
        {"capture_selection", R"({"rect":null})",
         capture_sel + app::capture_rect_from_json(app::ArgJson(nullptr)).error()},
        {"capture_selection", R"({"rect":{"x":0,"y":0,"width":1.0,"height":1}})",
         capture_sel + app::capture_rect_from_json(app::ArgJson::parse(R"({"x":0,"y":0,"width":1.0,"height":1})")).error()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.args);
        auto answer = call(c.name, c.args);
        // The name is known, so an answer exists, but that answer must be a failure.
        ASSERT_TRUE(answer.has_value());
        ASSERT_FALSE(answer->has_value());
        EXPECT_EQ(answer->error(), c.text);
    }
}

// Each call is refused for a different reason: a bad second path, a missing key, a short rect, and
// an empty body. Afterwards no window has been logged, the overlay is still visible, the frozen
// capture is kept and the folder still holds one file. So an import whose first path is good
// imports nothing once a later element is bad.
TEST_F(CommandTableTest, ARejectedCallChangesNothing) {
    rig.add_standard_windows();
    rig.app.find("overlay")->visible = true;
    ASSERT_TRUE(capture::freeze_monitors(rig.services));
    rig.app.log.clear();

    add_shot("keep.png");
    EXPECT_FALSE(call("import_shots", R"({"paths":[")" + (rig.temp / "x.png").string() + R"(",7]})")->has_value());
    EXPECT_FALSE(call("begin_capture", "{}")->has_value());
    EXPECT_FALSE(call("capture_selection", R"({"rect":[0,0,10]})")->has_value());
    EXPECT_FALSE(call("rename_shot", "{}")->has_value());
    EXPECT_TRUE(rig.app.log.empty());
    EXPECT_TRUE(rig.app.find("overlay")->visible);
    EXPECT_TRUE(Rig::has_frozen_capture());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(rig.shots_folder()), {}), 1);
}

// An unknown key is ignored even when it carries a name another command uses, as "path":5 does for
// list_shots.
TEST_F(CommandTableTest, ExtraKeysAreIgnored) {
    EXPECT_EQ(call("list_shots", R"({"extra":1,"path":5})"), host::CommandAnswer("[]"));
    auto path = add_shot("a.png");
    EXPECT_EQ(call("open_shot", json{{"path", path.string()}, {"other", nullptr}}.dump()), host::CommandAnswer("null"));
}

// A body reaches the table after the host's own check; the table reads it
// within the same bound, with the same text.
TEST_F(CommandTableTest, ArgumentsNestedPastTheLimitAreRefused) {
    // Builds {"key": followed by the given number of nested empty arrays.
    auto nested = [](const std::string& key, int levels) {
        return "{\"" + key + "\":" + std::string(levels, '[') + std::string(levels, ']') + "}";
    };
    const std::string too_deep = "the argument is nested deeper than 128 levels";
    struct Case {
        std::string name, args;
        bool answered;
        std::string text;   ///< the answer or the failure text
    };
    // 127 nested arrays are read normally, so open_shot fails only on the value's type. At 128
    // arrays, every command gets the same depth text before any key is checked, even with 80,000
    // levels.
    const std::vector<Case> cases = {
        {"list_shots", nested("x", 127), true, "[]"},
        {"open_shot", nested("path", 127), false,
         "invalid args `path` for command `open_shot`: invalid type: sequence, expected a string"},
        {"list_shots", nested("x", 128), false, too_deep},
        {"open_shot", nested("path", 128), false, too_deep},
        {"capture_selection", nested("rect", 80'000), false, too_deep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.args.substr(0, 40));
        auto answer = call(c.name, c.args);
        ASSERT_TRUE(answer.has_value());
        // On a mismatch, the answer or the failure text is printed for the trace.
        ASSERT_EQ(answer->has_value(), c.answered) << (*answer ? **answer : answer->error());
        EXPECT_EQ(*answer ? **answer : answer->error(), c.text);
    }
    // No depth refusal or type refusal touched any window.
    EXPECT_TRUE(rig.app.log.empty());
}

TEST_F(CommandTableTest, AnswersTheirJsonForms) {
    // clear_shots answers with the count of shots it removed.
    EXPECT_EQ(call("clear_shots"), host::CommandAnswer("0"));   // a number, not null
    EXPECT_EQ(call("list_shots"), host::CommandAnswer("[]"));
    EXPECT_EQ(call("shots_dir_path"), host::CommandAnswer(json(rig.shots_folder().string()).dump()));
    EXPECT_EQ(call("cancel_capture"), host::CommandAnswer("null"));
    // The rig's default fake screen has one 64×48 monitor at the origin, and the cursor hint picks
    // it as the whole-screen choice.
    EXPECT_EQ(call("list_monitor_rects"), host::CommandAnswer(R"([{"x":0,"y":0,"width":64,"height":48}])"));
    EXPECT_EQ(call("monitor_hint_at_cursor"),
              host::CommandAnswer(R"({"kind":"screen","label":"画面全体","rect":{"x":0,"y":0,"width":64,"height":48}})"));

    auto a = add_shot("a.png");
    add_shot("b.png");
    auto listed = call("list_shots");
    ASSERT_TRUE(listed && *listed);
    json list = json::parse(**listed);
    ASSERT_EQ(list.size(), 2u);
    // The listing is an array whose first record starts right after the bracket with the id key.
    EXPECT_EQ((**listed).find("{\"id\":"), 1u);

    auto renamed = call("rename_shot", json{{"path", a.string()}, {"newStem", "c"}}.dump());
    ASSERT_TRUE(renamed && *renamed);
    // The answer is the renamed shot's record, and the file exists under the new stem.
    EXPECT_EQ(json::parse(**renamed)["fileName"], "c.png");
    EXPECT_TRUE(std::filesystem::exists(rig.shots_folder() / "c.png"));

    EXPECT_EQ(call("copy_shot_to_clipboard", json{{"path", (rig.shots_folder() / "b.png").string()}}.dump()),
              host::CommandAnswer("null"));
    EXPECT_EQ(rig.clipboard.writes, 1);

    const auto outside = rig.temp / "dropped.png";
    ASSERT_TRUE(codec::save_image(platform::fake::solid_image(3, 3, 0, 0, 255), outside));
    // The dropped file comes from outside the shots folder. The answer is an array holding one
    // record per imported file.
    auto imported = call("import_shots", json{{"paths", {outside.string()}}}.dump());
    ASSERT_TRUE(imported && *imported) << imported->error();
    json records = json::parse(**imported);
    ASSERT_TRUE(records.is_array());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["fileName"], "dropped.png");

    // Three shots remain at this point: c.png (renamed from a.png), b.png and dropped.png.
    EXPECT_EQ(call("clear_shots"), host::CommandAnswer("3"));
}

// A failed operation's text passes through as it stands, not re-quoted as a JSON string.
TEST_F(CommandTableTest, AFailureIsTheOperationsOwnTextUnchanged) {
    const std::string outside = (rig.temp / "elsewhere.png").string();
    auto answer = call("open_shot", json{{"path", outside}}.dump());
    ASSERT_TRUE(answer && !*answer);
    EXPECT_EQ(answer->error(), shots::open_shot(rig.services, outside).error());
    EXPECT_NE(answer->error().front(), '"');

    // With the pictures location gone, both listing and clearing fail with that same text.
    rig.shell.pictures.reset();   // "unknown path"
    EXPECT_EQ(call("list_shots"), host::CommandAnswer(std::unexpect, "unknown path"));
    EXPECT_EQ(call("clear_shots"), host::CommandAnswer(std::unexpect, "unknown path"));
}

// A 64-pixel-wide monitor is put left of the origin. The cursor at (-10, 5) lies on it, so the
// hint's rect starts at x -64.
TEST_F(CommandTableTest, MonitorHintReadsTheCursorOrFallsBackToOrigin) {
    platform::fake::FakeMonitor left;
    left.x = -64;
    left.width = 64;
    left.height = 48;
    rig.screen.monitor_list.insert(rig.screen.monitor_list.begin(), left);
    rig.desktop.cursor = platform::Point{-10, 5};
    EXPECT_NE(call("monitor_hint_at_cursor")->value().find(R"("x":-64)"), std::string::npos);
    rig.desktop.cursor.reset();   // unreadable: the point (0, 0)
    EXPECT_NE(call("monitor_hint_at_cursor")->value().find(R"("rect":{"x":0,"y":0,)"), std::string::npos);
}

// Both windows share one rect, and Top is listed first. Once the app has an overlay window whose
// native handle is 102, the same id as Top, the hint passes over it to Below.
TEST_F(CommandTableTest, SelectionHintSkipsTheOverlaysOwnWindow) {
    platform::fake::FakeWindow top, below;
    top.id = 102;
    top.rect = {0, 0, 64, 48};
    top.title = "Top";
    below.id = 500;
    below.rect = {0, 0, 64, 48};
    below.title = "Below";
    rig.desktop.windows = {top, below};
    auto without_overlay = call("selection_hint");
    EXPECT_NE(without_overlay->value().find(R"("label":"Top")"), std::string::npos);

    rig.app.add("overlay", 102);
    auto with_overlay = call("selection_hint");
    EXPECT_NE(with_overlay->value().find(R"("kind":"window","label":"Below")"), std::string::npos);

    rig.app.find("overlay")->handle.reset();   // no native handle yet: nothing skipped
    EXPECT_NE(call("selection_hint")->value().find(R"("label":"Top")"), std::string::npos);
}

// Even with a missing executable, the command answers a record that starts with the status key,
// not a failure.
TEST_F(CommandTableTest, CodeSignatureIsAlwaysARecord) {
    rig.runtime.signature_sources.executable = rig.temp / "missing-program";
    auto answer = call("get_code_signature");
    ASSERT_TRUE(answer && *answer);
    json info = json::parse(**answer);
    EXPECT_TRUE(info["status"].is_string());
    EXPECT_TRUE(info["label"].is_string());
    EXPECT_EQ((**answer).find("{\"status\":"), 0u);
}

// With no calling window, or with a window that has no native handle yet, the command fails with
// the same fixed text.
TEST_F(CommandTableTest, CertificateNeedsTheCallingWindowsHandle) {
    const host::CommandAnswer no_window(std::unexpect, "アプリのウィンドウを取得できませんでした");
    EXPECT_EQ(call("show_code_signature_certificate"), no_window);
    FakeWindow& unrealised = rig.app.add("main");
    EXPECT_EQ(call("show_code_signature_certificate", "{}", &unrealised), no_window);
}

TEST_F(CommandTableTest, OnlyTheCertificateAnswersLaterAndItsFailuresSettleTheCall) {
    std::vector<host::CommandAnswer> answers;
    auto answer = [&answers](host::CommandAnswer a) { answers.push_back(std::move(a)); };
    // Commands that answer at once, and unknown names, return false and never call the answer
    // callback.
    EXPECT_FALSE(app::dispatch_command_later(rig.app, rig.runtime, host::CommandCall{"list_shots", "{}", nullptr}, answer));
    EXPECT_FALSE(app::dispatch_command_later(rig.app, rig.runtime, host::CommandCall{"nope", "{}", nullptr}, answer));
    EXPECT_TRUE(answers.empty());

    FakeWindow& main = rig.app.add("main", 0x2a00007);
    rig.runtime.signature_sources.executable = rig.shots_folder() / "no-such-program";
    // The certificate call is taken, but an unreadable executable settles it at once with a
    // prefixed failure and spawns no viewer.
    ASSERT_TRUE(app::dispatch_command_later(rig.app, rig.runtime,
                                            host::CommandCall{"show_code_signature_certificate", "{}", &main}, answer));
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_FALSE(answers[0]);
    EXPECT_TRUE(answers[0].error().starts_with("署名証明書を読み込めませんでした: ")) << answers[0].error();
    EXPECT_TRUE(rig.app.spawned.empty()) << "no viewer for a signature that cannot be read";
}

// With a file worker set, import and edited save are both taken for later. Each job posts its
// answer to the app loop instead of calling back on the worker's thread.
TEST_F(CommandTableTest, ImportAndEditedSaveRunOnTheFileWorkerAndAnswerOnTheLoop) {
    const auto outside = rig.shots_folder().parent_path() / "outside.png";
    ASSERT_TRUE(codec::save_image(platform::fake::solid_image(8, 4, 1, 2, 3), outside));
    const auto existing = add_shot("a.png");
    std::vector<host::CommandAnswer> answers;
    auto answer = [&answers](host::CommandAnswer a) { answers.push_back(std::move(a)); };
    {
        app::FileWorker worker;
        rig.runtime.file_worker = &worker;
        const std::string import_args = json{{"paths", {outside.string()}}}.dump();
        const std::string save_args = json{{"path", existing.string()}, {"pngBase64", "bm90IGEgcG5n"}}.dump();
        ASSERT_TRUE(app::dispatch_command_later(rig.app, rig.runtime, host::CommandCall{"import_shots", import_args, nullptr}, answer));
        ASSERT_TRUE(app::dispatch_command_later(rig.app, rig.runtime, host::CommandCall{"save_edited_shot", save_args, nullptr}, answer));
        // The runtime stops pointing at the worker before the worker is destroyed at the end of
        // the block.
        rig.runtime.file_worker = nullptr;
    }   // the worker finishes its jobs before it goes
    EXPECT_TRUE(answers.empty()) << "answers come through the main loop";
    ASSERT_EQ(rig.app.posted.size(), 2u);
    // Running the posted work delivers the two answers in the order the calls were made.
    rig.app.run_posted();
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers[0]) << answers[0].error();
    EXPECT_EQ(json::parse(*answers[0])[0]["fileName"], "outside.png");
    EXPECT_TRUE(std::filesystem::exists(rig.shots_folder() / "outside.png"));
    EXPECT_FALSE(answers[1]) << "a body that is no PNG is refused";
}

// Stands in for the drag facility. It records the window, file and preview width it was given,
// moves the window as a real drag might, and fails with error when that is set.
class RecordingDrag final : public app::ShotDragSource {
public:
    explicit RecordingDrag(FakeWindow* moves) : moves_(moves) {}
    std::expected<void, std::string> drag_file(host::Window* from, const shots::DragPayload& payload) override {
        from_ = from;
        file = payload.file;
        preview_width = payload.preview_width;
        if (moves_) moves_->position = {500, 500};   // the drag dragged the window along
        if (error) return std::unexpected(*error);
        return {};
    }
    host::Window* from_ = nullptr;
    std::filesystem::path file;
    std::uint32_t preview_width = 0;
    std::optional<std::string> error;

private:
    FakeWindow* moves_;
};

// The drag receives the shot's canonical path and a preview width of 180. The window is put back
// at (40, 30) after the drag has moved it, whether the drag succeeds or fails. A failure's text is
// prefixed.
TEST_F(CommandTableTest, ShotDragRunsTheFacilityAndPutsTheWindowBack) {
    auto shot = add_shot("drag.png");
    FakeWindow& main = rig.app.add("main", 101);
    main.position = {40, 30};
    const std::string args = json{{"path", shot.string()}}.dump();

    // No facility yet: a clear failure, never a pretended drag.
    auto absent = call("start_shot_drag", args, &main);
    ASSERT_TRUE(absent && !*absent);
    EXPECT_EQ(absent->error(), "ドラッグを開始できませんでした: ドラッグ機能がありません");

    RecordingDrag drag(&main);
    rig.runtime.drag = &drag;
    EXPECT_EQ(call("start_shot_drag", args, &main), host::CommandAnswer("null"));
    EXPECT_EQ(drag.from_, &main);
    EXPECT_EQ(drag.file, std::filesystem::canonical(shot));
    EXPECT_EQ(drag.preview_width, 180u);
    EXPECT_EQ(main.position.x, 40);
    EXPECT_EQ(main.position.y, 30);

    drag.error = "no pointer";
    EXPECT_EQ(call("start_shot_drag", args, &main),
              host::CommandAnswer(std::unexpect, "ドラッグを開始できませんでした: no pointer"));
    EXPECT_EQ(main.position.x, 40);

    // The path rule refuses before the window is touched.
    drag.from_ = nullptr;
    // A path outside the shots folder must fail before the drag facility is called and before any
    // window is logged.
    rig.app.log.clear();
    auto outside = call("start_shot_drag", json{{"path", (rig.temp / "x.png").string()}}.dump(), &main);
    ASSERT_TRUE(outside && !*outside);
    EXPECT_EQ(drag.from_, nullptr);
    EXPECT_TRUE(rig.app.log.empty());
}

}  // namespace
}  // namespace lib_test
