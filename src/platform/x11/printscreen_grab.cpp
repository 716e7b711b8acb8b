#include "platform/x11/printscreen_grab.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace platform::x11 {
namespace {

// Shift, Lock, Control, Mod1..Mod5: the low eight bits of an X modifier state.
constexpr unsigned modifier_bits = ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask |
                                   Mod4Mask | Mod5Mask;
// Caps Lock and Num Lock: their state makes no other combination.
constexpr unsigned lock_bits = LockMask | Mod2Mask;

struct PrintGrab {
    std::vector<int> keycodes;
    std::function<void()> on_press;
};

/// Every keycode of the keyboard map that yields XK_Print at some level.
std::vector<int> print_keycodes(Display* display) {
    int min_code = 0, max_code = 0;
    XDisplayKeycodes(display, &min_code, &max_code);
    int per_code = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min_code), max_code - min_code + 1, &per_code);
    std::vector<int> codes;
    if (map != nullptr) {
        for (int code = min_code; code <= max_code; ++code)
            for (int level = 0; level < per_code; ++level)
                if (map[(code - min_code) * per_code + level] == XK_Print) {
                    codes.push_back(code);
                    break;
                }
        XFree(map);
    }
    if (codes.empty()) {
        if (KeyCode code = XKeysymToKeycode(display, XK_Print); code != 0) codes.push_back(code);
    }
    return codes;
}

GdkFilterReturn filter_print(GdkXEvent* native, GdkEvent*, gpointer data) {
    const auto* event = static_cast<const XEvent*>(native);
    if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
    const auto* grab = static_cast<const PrintGrab*>(data);
    const int code = static_cast<int>(event->xkey.keycode);
    if (std::ranges::find(grab->keycodes, code) == grab->keycodes.end()) return GDK_FILTER_CONTINUE;
    if (event->type == KeyPress && grab->on_press) grab->on_press();
    return GDK_FILTER_REMOVE;
}

std::string error_text(Display* display, int code) {
    char text[256] = {};
    XGetErrorText(display, code, text, sizeof text - 1);
    return text[0] != '\0' ? std::string(text) : "X error " + std::to_string(code);
}

}  // namespace

std::size_t print_grab_modifier_count() { return std::size_t{modifier_bits} + 1; }

std::vector<unsigned> print_combinations() {
    std::vector<unsigned> combos;
    for (unsigned mods = 0; mods <= modifier_bits; ++mods)
        if ((mods & lock_bits) == 0) combos.push_back(mods);
    return combos;
}

std::string combination_name(unsigned mods) {
    static constexpr std::pair<unsigned, const char*> names[] = {
        {ControlMask, "Ctrl"}, {Mod1Mask, "Alt"}, {ShiftMask, "Shift"}, {Mod4Mask, "Super"},
        {Mod3Mask, "Mod3"},    {Mod5Mask, "Mod5"},
    };
    std::string name;
    for (const auto& [bit, text] : names)
        if (mods & bit) name += std::string(text) + "+";
    return name + "Print";
}

std::expected<std::vector<std::string>, std::string> grab_print_key(std::function<void()> on_press) {
    GdkDisplay* gdk_display = gdk_display_get_default();
    if (gdk_display == nullptr || !GDK_IS_X11_DISPLAY(gdk_display)) return std::unexpected(std::string("no X11 display"));
    Display* display = gdk_x11_display_get_xdisplay(gdk_display);
    const Window root = DefaultRootWindow(display);

    auto grab = std::make_unique<PrintGrab>();
    grab->keycodes = print_keycodes(display);
    grab->on_press = std::move(on_press);
    if (grab->keycodes.empty()) return std::unexpected(std::string("no keycode carries the Print key"));

    // Each combination on its own, with every state of the lock keys: a
    // combination another client holds stays the desktop's, the others
    // become ours.
    std::vector<std::string> held;
    int last_error = 0;
    for (unsigned combo : print_combinations()) {
        gdk_x11_display_error_trap_push(gdk_display);
        for (int code : grab->keycodes)
            for (unsigned locks = 0; locks <= lock_bits; ++locks)
                if ((locks & ~lock_bits) == 0)
                    XGrabKey(display, code, combo | locks, root, False, GrabModeAsync, GrabModeAsync);
        XSync(display, False);
        const int error = gdk_x11_display_error_trap_pop(gdk_display);
        if (error == 0) continue;
        last_error = error;
        held.push_back(combination_name(combo));
        // Our part of a combination another client holds goes back.
        gdk_x11_display_error_trap_push(gdk_display);
        for (int code : grab->keycodes)
            for (unsigned locks = 0; locks <= lock_bits; ++locks)
                if ((locks & ~lock_bits) == 0) XUngrabKey(display, code, combo | locks, root);
        XSync(display, False);
        gdk_x11_display_error_trap_pop_ignored(gdk_display);
    }
    if (held.size() == print_combinations().size()) return std::unexpected(error_text(display, last_error));

    // Key events of a passive grab on the root arrive with the root as their
    // window; GDK hands them to the root's filters.
    PrintGrab* kept = grab.release();
    gdk_window_add_filter(gdk_get_default_root_window(), filter_print, kept);
    // Held as long as the display is open: for the program, its whole life.
    g_object_weak_ref(
        G_OBJECT(gdk_display), [](gpointer data, GObject*) { delete static_cast<PrintGrab*>(data); }, kept);
    return held;
}

}  // namespace platform::x11
