#pragma once
/// Catches X protocol errors around a block instead of letting Xlib's
/// default handler end the process (windows vanish between queries).

typedef struct _XDisplay Display;

namespace platform::x11 {

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    /// Syncs, then answers whether any error arrived since the trap was set.
    bool failed();
    /// The first error's code, 0 when none.
    int error_code() const;

private:
    Display* display_;
    void* previous_;
    int saved_code_;
    bool saved_flag_;
    bool synced_ = false;
};

}  // namespace platform::x11
