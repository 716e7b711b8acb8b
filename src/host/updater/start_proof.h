#pragma once
/// Proving that a staged program starts before it takes the program file's
/// place: it is run as `<file> --update-proof <nonce>` and must, once the
/// loader has resolved every library and symbol (LD_BIND_NOW), write
/// "<nonce>\n" to its standard output and exit with 0, touching nothing
/// else. It gets no descriptor but /dev/null as input and two pipes, no
/// display and no home: only the loader's variables of this process.

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::updater {

inline constexpr std::string_view start_proof_flag = "--update-proof";
inline constexpr std::chrono::seconds start_proof_deadline{10};

/// The program's side: the exit code when started for a proof, else none.
std::optional<int> answer_start_proof(int argc, char** argv);

/// The variables a start of the program would take from this process that
/// change what the loader finds ("NAME=value"); read on the main thread.
std::vector<std::string> loader_environment();

/// Runs `program` for the proof within `deadline`, or until `stop` (a
/// descriptor, when not -1) turns readable; nothing it started is left
/// running. The failure says why, with the loader's first line.
std::expected<void, std::string> prove_start(const std::filesystem::path& program,
                                             const std::vector<std::string>& environment,
                                             std::chrono::milliseconds deadline, int stop = -1);

}  // namespace host::updater
