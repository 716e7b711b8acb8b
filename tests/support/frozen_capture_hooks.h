#pragma once
// Puts the program's frozen list into the states a test needs.

namespace test_support {

/// Marks the frozen list's lock poisoned, as an escaped exception would.
void poison_frozen_capture();

/// A fresh process's state: not poisoned, nothing frozen.
void reset_frozen_capture();

}  // namespace test_support
