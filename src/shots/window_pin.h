#pragma once
/// Keeping a window in place while a drag runs: the pin record and the
/// rewriting of move messages, free of any window-system call.
/// Nothing on X11 uses it (there the drag puts the calling window back where
/// it stood); it stays, portable and tested, for a Win32 backend, whose
/// window procedure feeds it WM_WINDOWPOSCHANGING and WM_MOVING.

#include <cstdint>
#include <optional>

#include "platform/desktop.h"

namespace shots {

/// Opaque native handles (HWND and WNDPROC on Windows).
using PinWindow = std::uintptr_t;
using PinProc = std::uintptr_t;

inline constexpr std::uint32_t wm_windowposchanging = 0x0046;
inline constexpr std::uint32_t wm_moving = 0x0216;
inline constexpr std::uint32_t swp_nomove = 0x0002;

/// The window's rectangle as the system reports it (RECT on Windows).
using PinRect = platform::ScreenRect;

/// The fields of WINDOWPOS that a pin rewrites.
struct PinWindowPos {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t flags = 0;
};

struct WindowPin {
    bool active = false;
    PinWindow window = 0;
    std::optional<PinProc> previous_proc;
    PinRect rect;
};

/// What `apply_window_pin` tells the window procedure.
struct PinOutcome {
    bool active = false;
    std::optional<PinProc> previous_proc;
};

/// The calling thread's pin; empty when no drag runs.
WindowPin& current_window_pin();

void begin_window_pin(WindowPin& pin, PinWindow window, PinRect rect);
void store_pinned_window_proc(WindowPin& pin, PinProc proc);
std::optional<PinProc> pinned_window_proc(const WindowPin& pin);
void end_window_pin(WindowPin& pin);

/// Rewrites a move message for the pinned window: WINDOWPOSCHANGING gets the
/// pinned x, y and SWP_NOMOVE, MOVING gets the pinned rectangle. `window_pos`
/// or `moving_rect` is the message's pointer (null when absent).
PinOutcome apply_window_pin(const WindowPin& pin, PinWindow window, std::uint32_t message,
                            PinWindowPos* window_pos, PinRect* moving_rect);

}  // namespace shots
