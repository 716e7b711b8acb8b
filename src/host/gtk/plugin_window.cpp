// The window and webview plugins: operations on windows by label, and
// windows that pages open.

#include "host/gtk/plugins.h"

namespace host::gtk {

namespace {

using nlohmann::json;

// Every refusal in this file is answered with status 400.
host::IpcAnswer fail(const std::string& text) { return host::ipc_failure(400, text); }

// The upper bound for set_opacity's durationMs: 60000 ms, one minute.
constexpr double max_fade_ms = 60000;

// An absent monitor becomes JSON null rather than an object.
json monitor_json(const std::optional<host::Monitor>& monitor) {
    if (!monitor) return nullptr;
    const auto& m = *monitor;
    return json{{"x", m.x},
                {"y", m.y},
                {"width", m.width},
                {"height", m.height},
                {"workArea", {{"x", m.work_x}, {"y", m.work_y}, {"width", m.work_width}, {"height", m.work_height}}},
                {"scaleFactor", m.scale_factor}};
}

// Drops any success value: success answers null, failure answers 400 with the error text.
template <typename T>
host::IpcAnswer done(const std::expected<T, std::string>& result) {
    return result ? json_answer(nullptr) : fail(result.error());
}

}  // namespace

// get_all_windows needs no target, so it is answered before the label is parsed. Every other
// operation acts on the labelled window, or on the calling window when no label is given.
void window_plugin(PluginCall& call) {
    const std::string& op = call.operation;
    const PluginArgs& args = call.args;
    if (op == "get_all_windows") {
        json labels = json::array();
        for (host::Window* window : call.app.windows()) labels.push_back(window->label());
        return call.reply(json_answer(labels));
    }

    auto label = args.optional_string("label");
    if (!label) return call.reply(fail(label.error()));
    // With no label the caller is the target. A label that matches no window fails with that label
    // in the text.
    HostWindow* window = *label ? call.app.find(**label) : &call.caller;
    if (!window) return call.reply(fail("window not found: " + **label));
    HostWindow& w = *window;

    if (op == "show") return call.reply(done(w.show()));
    if (op == "hide") return call.reply(done(w.hide()));
    if (op == "unminimize") return call.reply(done(w.unminimize()));
    if (op == "set_focus") return call.reply(done(w.set_focus()));
    // These give no result of their own, so they are always answered null.
    if (op == "minimize") return w.minimize(), call.reply(json_answer(nullptr));
    if (op == "maximize") return w.maximize(), call.reply(json_answer(nullptr));
    if (op == "toggle_maximize" || op == "internal_toggle_maximize")
        return w.toggle_maximize(), call.reply(json_answer(nullptr));
    if (op == "start_dragging") return w.start_dragging(), call.reply(json_answer(nullptr));
    if (op == "close") {
        // Like a click on the frame's close button: the window-event handler decides.
        call.reply(json_answer(nullptr));
        // The answer is sent before request_close, so it goes out before the handler's decision is
        // acted on.
        return w.request_close();
    }
    if (op == "set_size") {
        auto width = args.integer("width", size_range);
        if (!width) return call.reply(fail(width.error()));
        auto height = args.integer("height", size_range);
        if (!height) return call.reply(fail(height.error()));
        return call.reply(done(w.set_inner_size_logical(static_cast<double>(*width), static_cast<double>(*height))));
    }
    if (op == "set_min_size") {
        auto width = args.optional_integer("width", size_range);
        if (!width) return call.reply(fail(width.error()));
        auto height = args.optional_integer("height", size_range);
        if (!height) return call.reply(fail(height.error()));
        // A missing dimension is passed on as 0.
        w.set_min_size(static_cast<double>(width->value_or(0)), static_cast<double>(height->value_or(0)));
        return call.reply(json_answer(nullptr));
    }
    if (op == "set_position") {
        auto x = args.integer("x", position_range);
        if (!x) return call.reply(fail(x.error()));
        auto y = args.integer("y", position_range);
        if (!y) return call.reply(fail(y.error()));
        // The int32 casts follow the position_range check on both values.
        return call.reply(done(w.set_outer_position({static_cast<std::int32_t>(*x), static_cast<std::int32_t>(*y)})));
    }
    if (op == "set_always_on_top") {
        auto value = args.boolean("value");
        if (!value) return call.reply(fail(value.error()));
        return call.reply(done(w.set_always_on_top(*value)));
    }
    if (op == "set_opacity") {
        auto opacity = args.number("opacity");
        if (!opacity) return call.reply(fail(opacity.error()));
        // Accepts 0 through 1 inclusive; 1.2, for example, is refused.
        if (*opacity < 0 || *opacity > 1) return call.reply(fail(args.invalid("opacity", "expected 0 to 1")));
        auto duration = args.optional_number("durationMs");
        if (!duration) return call.reply(fail(duration.error()));
        // A missing duration counts as 0, both for this check and for the fade itself.
        if (duration->value_or(0) < 0 || duration->value_or(0) > max_fade_ms)
            return call.reply(fail(args.invalid("durationMs", "expected 0 to 60000")));
        auto easing_name = args.optional_string("easing");
        if (!easing_name) return call.reply(fail(easing_name.error()));
        auto easing = host::easing_named(easing_name->value_or("linear"));
        if (!easing) return call.reply(fail(args.invalid("easing", "expected \"linear\" or \"ease\"")));
        // Rounded to whole milliseconds: 250.6 becomes 251 ms.
        w.fade_to(*opacity, std::chrono::milliseconds(std::lround(duration->value_or(0))), *easing);
        return call.reply(json_answer(nullptr));
    }
    if (op == "set_title") {
        auto title = args.string("title");
        if (!title) return call.reply(fail(title.error()));
        w.set_title(*title);
        return call.reply(json_answer(nullptr));
    }
    if (op == "outer_position" || op == "inner_position") {
        // The inner variants are wrapped in std::expected so that both branches of the conditional
        // have the same type.
        auto position = op == "outer_position" ? w.outer_position()
                                               : std::expected<PhysicalPosition, std::string>(w.inner_position());
        if (!position) return call.reply(fail(position.error()));
        return call.reply(json_answer(json{{"x", position->x}, {"y", position->y}}));
    }
    if (op == "outer_size" || op == "inner_size") {
        auto size = op == "outer_size" ? w.outer_size() : std::expected<PhysicalSize, std::string>(w.inner_size());
        if (!size) return call.reply(fail(size.error()));
        return call.reply(json_answer(json{{"width", size->width}, {"height", size->height}}));
    }
    if (op == "scale_factor") return call.reply(json_answer(w.scale_factor()));
    if (op == "is_visible") {
        auto visible = w.is_visible();
        return call.reply(visible ? json_answer(*visible) : fail(visible.error()));
    }
    if (op == "is_focused") return call.reply(json_answer(w.is_focused()));
    if (op == "is_minimized") return call.reply(json_answer(w.is_minimized()));
    if (op == "is_maximized") return call.reply(json_answer(w.is_maximized()));
    if (op == "title") return call.reply(json_answer(w.title()));
    if (op == "current_monitor") {
        // current_monitor yields an error, an empty optional that is answered as null, or a
        // monitor.
        auto monitor = w.current_monitor();
        if (!monitor) return call.reply(fail(monitor.error()));
        return call.reply(json_answer(monitor_json(*monitor)));
    }
    call.reply(not_found("window", op));
}

// Only create_webview_window exists here. Options are parsed as a window opened by a page, and
// success answers null.
void webview_plugin(PluginCall& call) {
    if (call.operation != "create_webview_window") return call.reply(not_found("webview", call.operation));
    auto options = window_options_from_json(call.args.object(), host::WindowSource::page);
    if (!options) return call.reply(fail(options.error()));
    auto window = call.app.open_window(*options);
    call.reply(window ? json_answer(nullptr) : fail(window.error()));
}

}  // namespace host::gtk
