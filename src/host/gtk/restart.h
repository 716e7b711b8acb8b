#pragma once
/// Starting the program file again in this process (after an update, the new
/// one): nothing of this process but its standard streams reaches the new
/// program, and WebKit's helper processes and the programs the app started
/// are ended and reaped first, since the new program would never wait for
/// them.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace host::gtk {

/// Returns only on failure, with the system's description.
/// `end_own_children` ends and reaps the app's own children, once the exec
/// is known to work.
std::expected<void, std::string> restart_program(const std::filesystem::path& executable,
                                                 const std::vector<std::string>& argv,
                                                 const std::function<void()>& end_own_children = {});

}  // namespace host::gtk
