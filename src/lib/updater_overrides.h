#pragma once
/// Where the updater looks and what it trusts. The program itself keeps the
/// built-in settings; only the end-to-end test build
/// (brisvane-screenshot-update-test) takes them from the environment.

#include "host/context.h"

namespace app {

void apply_updater_overrides(host::UpdaterSettings& settings);

}  // namespace app
