#include "lib/updater_overrides.h"

namespace app {

// The release program trusts only the built-in endpoint and key.
void apply_updater_overrides(host::UpdaterSettings&) {}

}  // namespace app
