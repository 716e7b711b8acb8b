#pragma once
/// The user's folders that the local-file scope names, read from the XDG
/// settings of the session ($XDG_CONFIG_HOME, $XDG_DATA_HOME, the Pictures
/// folder of user-dirs.dirs).

#include "host/asset_scope.h"

namespace config {

host::ScopeVariables user_scope_folders();

}  // namespace config
