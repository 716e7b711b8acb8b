/*
 * Checks the permission helpers. `glob_match` matches a whole text where `*` stands for any run of
 * characters. `operation_name` builds a command's key. `resolve_capabilities` expands a permission
 * catalogue through capabilities into per-window grants, which `check_plugin_call` looks up to
 * answer with the call's URL scope or an error. `url_in_scope` applies the globs to URLs.
 */
#include "host/capabilities.h"

#include <gtest/gtest.h>

namespace {

using host::Capability;
using host::Permission;

TEST(GlobMatch, StarMatchesAnyRunIncludingNone) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    // Matching is case-sensitive and spans the whole text. "print-*" takes "print-" because the
    // star may match nothing, but it refuses "print". "a*b*c" refuses "aXbYbZ" because no `c` ends
    // it.
    const Case cases[] = {
        {"print-*", "print-0b3f-uuid", true}, {"print-*", "print-", true},
        {"print-*", "print", false},          {"print-*", "printer", false},
        {"main", "main", true},               {"main", "Main", false},
        {"main", "main2", false},             {"*", "", true},
        {"https://*", "https://brisvane.app/terms", true},
        {"ms-settings:taskbar", "ms-settings:taskbarx", false},
        {"a*b*c", "aXbYbZc", true},           {"a*b*c", "aXbYbZ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::glob_match(c.pattern, c.text), c.match) << c.pattern << " vs " << c.text;
}

// A leading "core:" is dropped, and the rest becomes "plugin:<name>|<command>".
TEST(OperationName, CorePluginsDropTheirPrefix) {
    EXPECT_EQ(host::operation_name("core:window", "show"), "plugin:window|show");
    EXPECT_EQ(host::operation_name("dialog", "message"), "plugin:dialog|message");
}

// Each entry gives a plugin, a name, its commands, the permissions it includes by full name, and a
// URL scope. "core:default" grants nothing itself and takes its command from
// "core:window:default".
std::vector<Permission> small_catalogue() {
    return {
        {"core:window", "allow-show", {"show"}, {}, {}},
        {"core:window", "default", {"is_visible"}, {}, {}},
        {"core", "default", {}, {"core:window:default"}, {}},
        {"opener", "allow-open-url", {"open_url"}, {}, {}},
        {"opener", "allow-default-urls", {}, {}, {}},
        {"opener", "default", {"open_url"}, {}, {"https://*"}},
        {"process", "default", {"restart", "exit"}, {}, {}},
    };
}

TEST(ResolveCapabilities, ExpandsSetsAndKeepsScopesPerWindowSet) {
    // Each capability lists its window globs, a flag that is false for the remote one below, and
    // permissions with an optional extra scope.
    std::vector<Capability> capabilities = {
        {"all-windows", {"main", "print-*"}, true,
         {{"core:default", {}}, {"core:window:allow-show", {}}, {"opener:default", {}},
          {"opener:allow-open-url", {"ms-settings:taskbar"}}}},
        {"main-window", {"main"}, true, {{"process:default", {}}}},
    };
    auto grants = host::resolve_capabilities(small_catalogue(), capabilities);
    ASSERT_TRUE(grants) << grants.error();

    auto scope = host::check_plugin_call(*grants, "plugin:opener|open_url", "print-1");
    ASSERT_TRUE(scope) << scope.error();
    EXPECT_EQ(*scope, (std::vector<std::string>{"https://*", "ms-settings:taskbar"}));
    // `is_visible` is granted only through "core:default" including "core:window:default".
    EXPECT_TRUE(host::check_plugin_call(*grants, "plugin:window|is_visible", "main"));
    EXPECT_TRUE(host::check_plugin_call(*grants, "plugin:process|restart", "main"));
    // "process:default" belongs to the capability for "main" only.
    EXPECT_FALSE(host::check_plugin_call(*grants, "plugin:process|restart", "print-1"));
    EXPECT_FALSE(host::check_plugin_call(*grants, "plugin:window|set_resizable", "main"));
}

TEST(ResolveCapabilities, UnknownPermissionAndCyclesFail) {
    auto catalogue = small_catalogue();
    auto unknown = host::resolve_capabilities(catalogue, {{"c", {"main"}, true, {{"dialog:default", {}}}}});
    ASSERT_FALSE(unknown);
    EXPECT_NE(unknown.error().find("dialog:default"), std::string::npos);

    // "x:a" and "x:b" include each other, so resolving "x:a" never ends in commands and fails.
    catalogue.push_back({"x", "a", {}, {"x:b"}, {}});
    catalogue.push_back({"x", "b", {}, {"x:a"}, {}});
    EXPECT_FALSE(host::resolve_capabilities(catalogue, {{"c", {"main"}, true, {{"x:a", {}}}}}));
}

TEST(ResolveCapabilities, RemoteCapabilitiesGrantNothing) {
    // Even with the glob "*", a capability whose flag is false adds no grants.
    auto grants = host::resolve_capabilities(small_catalogue(),
                                             {{"remote", {"*"}, false, {{"process:default", {}}}}});
    ASSERT_TRUE(grants);
    EXPECT_TRUE(grants->empty());
}

TEST(UrlInScope, OpenUrlRule) {
    std::vector<std::string> scope = {"mailto:*", "tel:*", "http://*", "https://*", "ms-settings:taskbar"};
    EXPECT_TRUE(host::url_in_scope(scope, "ms-settings:taskbar"));
    EXPECT_TRUE(host::url_in_scope(scope, "https://brisvane.app/privacy"));
    EXPECT_TRUE(host::url_in_scope(scope, "mailto:support@brisvane.app"));
    EXPECT_FALSE(host::url_in_scope(scope, "ms-settings:display"));
    EXPECT_FALSE(host::url_in_scope(scope, "file:///etc/passwd"));
    EXPECT_FALSE(host::url_in_scope(scope, "HTTPS://brisvane.app"));
    EXPECT_FALSE(host::url_in_scope(scope, "javascript:alert(1)"));
}

}  // namespace
