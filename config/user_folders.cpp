#include "config/user_folders.h"

#include <glib.h>

namespace config {

host::ScopeVariables user_scope_folders() {
    host::ScopeVariables folders;
    folders.app_data = g_get_user_config_dir();
    folders.app_local_data = g_get_user_data_dir();
    // Unset Pictures folder: the pattern then allows nothing.
    if (const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES)) folders.picture = pictures;
    return folders;
}

}  // namespace config
