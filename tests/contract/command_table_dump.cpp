/// Prints the native command table as JSON, {"<command>": ["<key>", ...]},
/// for the contract test that holds the pages' command bridge to it.

#include <cstdio>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/command_table.h"

int main() {
    nlohmann::ordered_json table = nlohmann::ordered_json::object();
    for (const app::Command& command : app::command_table()) {
        const std::string name(command.name);
        if (table.contains(name)) {
            std::fprintf(stderr, "command %s is in the table twice\n", name.c_str());
            return 1;
        }
        nlohmann::ordered_json keys = nlohmann::ordered_json::array();
        for (const app::ArgSpec& spec : command.keys) keys.push_back(std::string(spec.key));
        table[name] = std::move(keys);
    }
    std::cout << table.dump(2) << '\n';
    return 0;
}
