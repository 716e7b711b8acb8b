/*
 * Checks the IPC request helpers and the URL text helpers on fixed inputs: how a request path
 * splits into a command or a plugin operation, which bodies count as arguments, how a failure
 * becomes a JSON string, and how escapes and URL parts are read.
 */
#include "host/ipc.h"

#include <gtest/gtest.h>

#include "host/url_text.h"

namespace {

TEST(IpcPath, CommandsAndPluginOperations) {
    auto command = host::parse_ipc_path("/list_shots");
    ASSERT_TRUE(command);
    EXPECT_FALSE(command->is_plugin);
    EXPECT_EQ(command->name, "list_shots");

    // The path is percent-decoded before it is split, so the escaped colon and bar mark a plugin
    // name and its operation.
    auto plugin = host::parse_ipc_path("/plugin%3Awindow%7Cshow");
    ASSERT_TRUE(plugin);
    EXPECT_TRUE(plugin->is_plugin);
    EXPECT_EQ(plugin->plugin, "window");
    EXPECT_EQ(plugin->operation, "show");

    // A broken escape is a 400, while a path that decodes but names nothing, or a plugin with no
    // operation or no name, is a 404.
    EXPECT_EQ(host::parse_ipc_path("/list%5").error().status, 400);
    EXPECT_EQ(host::parse_ipc_path("/").error().status, 404);
    EXPECT_EQ(host::parse_ipc_path("/plugin%3Awindow").error().status, 404);
    EXPECT_EQ(host::parse_ipc_path("/plugin%3A%7Cshow").error().status, 404);
}

TEST(IpcBody, OnlyObjectsAreArguments) {
    EXPECT_EQ(host::read_ipc_body(""), "{}");
    EXPECT_EQ(host::read_ipc_body("{\"path\":\"a\"}"), "{\"path\":\"a\"}");
    for (const char* bad : {"[]", "null", "\"x\"", "{", "1"}) {
        auto body = host::read_ipc_body(bad);
        ASSERT_FALSE(body) << bad;
        EXPECT_EQ(body.error().status, 400);
    }
}

TEST(IpcAnswer, FailuresAreBareJsonStrings) {
    auto answer = host::ipc_failure(400, "削除に失敗しました: \"x\"");
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.json, "\"削除に失敗しました: \\\"x\\\"\"");
    EXPECT_EQ(host::json_quote("\xff"), "\"\xEF\xBF\xBD\"");
}

TEST(UrlText, DecodeEncodeAndParts) {
    // A plus stays a plus, and an escaped NUL is refused just like a malformed escape.
    EXPECT_EQ(host::percent_decode("a%20b+c%2F"), "a b+c/");
    EXPECT_FALSE(host::percent_decode("%"));
    EXPECT_FALSE(host::percent_decode("%g0"));
    EXPECT_FALSE(host::percent_decode("%00"));
    EXPECT_EQ(host::percent_encode_path("/a b/ü"), "/a%20b/%C3%BC");
    EXPECT_EQ(host::url_path("app://localhost/print.html?key=1#x"), "/print.html");
    EXPECT_EQ(host::url_path("app://localhost"), "/");
    EXPECT_EQ(host::url_origin("app://localhost/index.html"), "app://localhost");
}

}  // namespace
