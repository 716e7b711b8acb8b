#pragma once
/// ShotEntry as JSON: one-pass writers, compact, keys in field order.

#include <string>
#include <vector>

#include "shots/shot_entry.h"

namespace app {

void write_json(std::string& out, const shots::ShotEntry& entry);
std::string to_json(const shots::ShotEntry& entry);
std::string to_json(const std::vector<shots::ShotEntry>& entries);

}  // namespace app
