/*
 * Runs a staged program as a short-lived child to check that it starts, and also supplies the
 * program's own answer to that check. prove_start opens two nonblocking pipes and makes a random
 * nonce. spawn then starts the program in a process group of its own, with the nonce as its
 * argument, /dev/null as input, the pipes as output, and only the given variables plus
 * LD_BIND_NOW. The parent reads both pipes until the child ends, the deadline passes or the stop
 * descriptor turns readable. It then kills the whole group, reaps the child, and judges the
 * signal, exit code and echoed nonce in that order.
 */
#include "host/updater/start_proof.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace host::updater {
namespace {

using Clock = std::chrono::steady_clock;

// Cap on the bytes kept from each pipe; reading goes on past it, so the child never blocks on a
// full pipe, and the surplus is dropped.
constexpr std::size_t max_kept_output = 4096;
// The variables loader_environment copies from this process, because they change which libraries
// the loader finds.
constexpr const char* loader_variables[] = {"LD_LIBRARY_PATH", "LD_PRELOAD"};

// Gives up to 32 lowercase hex digits from 16 random bytes; a short read keeps only the bytes got,
// and with none the process id is used.
std::string random_nonce() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        // Any other failure, or a zero return, ends the loop with fewer bytes rather than
        // retrying.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < got; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    // Without randomness the proof still holds: the answer must echo the argument.
    return text.empty() ? std::to_string(::getpid()) : text;
}

// Owns both ends of a pipe and closes whichever are still open when it leaves scope; -1 marks a
// closed end.
struct Pipe {
    int read = -1;
    int write = -1;
    bool open() {
        int fds[2];
        // O_CLOEXEC keeps other children of this process from inheriting the ends; the spawned
        // child gets them only through the dup2 actions.
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        // Only the read end is nonblocking, so drain returns at once when nothing waits; if this
        // fails, the destructor still closes both ends.
        return ::fcntl(read, F_SETFL, O_NONBLOCK) == 0;
    }
    void close_write() {
        // The exchange leaves -1 behind, so a second call or the destructor does not close the
        // descriptor again.
        if (write >= 0) ::close(std::exchange(write, -1));
    }
    ~Pipe() {
        close_write();
        if (read >= 0) ::close(read);
    }
};

/// Reads what is there without waiting; false once the writers are gone.
bool drain(int fd, std::string& kept) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            // room is what the cap leaves: with 4000 bytes kept and 500 read, 96 are appended and
            // the rest discarded.
            const std::size_t room = max_kept_output - std::min(kept.size(), max_kept_output);
            kept.append(buffer, std::min(static_cast<std::size_t>(n), room));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Zero means end of file with every writer closed, so false; a negative result other than
        // EINTR, such as EAGAIN on an empty pipe, returns true.
        return n < 0;   // EAGAIN: still open
    }
}

/// Whether `pid` has ended, leaving it to be reaped.
bool has_ended(pid_t pid) {
    siginfo_t info{};
    // WNOWAIT leaves the ended child a zombie, so its id stays reserved until the waitpid in
    // prove_start; WNOHANG returns at once, and a zero si_pid means it still runs.
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

std::string first_line(const std::string& text) {
    // Up to the first newline, or all of it without one; trailing carriage returns and spaces go,
    // so "error: x \r\nmore" gives "error: x".
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

/// Started in a process group of its own, so that whatever it starts ends with it.
std::expected<pid_t, std::string> spawn(const std::filesystem::path& program, const std::string& nonce,
                                        const std::vector<std::string>& environment, const Pipe& out, const Pipe& err) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // In the child, descriptor 0 becomes /dev/null, 1 and 2 the pipes' write ends, and every
    // descriptor from 3 up is closed.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write, 1);
    posix_spawn_file_actions_adddup2(&actions, err.write, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Group 0 makes the child leader of a new group whose id is its pid, which kill(-pid) in
    // prove_start reaches; its signal mask is emptied and every signal reset to default.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);

    std::string path = program.string(), flag(start_proof_flag), answer = nonce;
    char* argv[] = {path.data(), flag.data(), answer.data(), nullptr};
    // The child gets only the given variables plus LD_BIND_NOW, not this process's whole
    // environment.
    std::vector<std::string> variables = environment;
    variables.emplace_back("LD_BIND_NOW=1");   // every symbol now, not at its first call
    std::vector<char*> envp;
    for (auto& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    int error = 0;
    // Another thread's fork may hold the just closed staged file open for
    // writing until its exec: a busy text file passes within moments.
    for (int attempt = 0; attempt < 5; ++attempt) {
        error = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, envp.data());
        // Only ETXTBSY is retried: at most five tries 20 ms apart before its error is reported.
        if (error != ETXTBSY) break;
        const timespec pause{0, 20'000'000};
        ::nanosleep(&pause, nullptr);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number rather than setting errno, hence strerror(error).
    if (error != 0) return std::unexpected("the new program does not start: " + std::string(std::strerror(error)));
    return pid;
}

}  // namespace

std::optional<int> answer_start_proof(int argc, char** argv) {
    // Anything but the flag as first argument is a normal start; the flag with any count other
    // than one nonce is exit code 2.
    if (argc < 2 || argv[1] != start_proof_flag) return std::nullopt;
    if (argc != 3) return 2;
    std::string answer = std::string(argv[2]) + "\n";
    std::string_view rest = answer;
    // Loops over partial writes; EINTR retries, and any other failure or a zero write gives exit
    // code 1.
    while (!rest.empty()) {
        const ssize_t n = ::write(1, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 1;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

std::vector<std::string> loader_environment() {
    std::vector<std::string> variables;
    for (const char* name : loader_variables)
        if (const char* value = std::getenv(name)) variables.push_back(std::string(name) + "=" + value);
    return variables;
}

std::expected<void, std::string> prove_start(const std::filesystem::path& program,
                                             const std::vector<std::string>& environment,
                                             std::chrono::milliseconds deadline, int stop) {
    Pipe out, err;
    if (!out.open() || !err.open()) return std::unexpected("cannot start the new program: " + std::string(std::strerror(errno)));
    const std::string nonce = random_nonce();
    auto spawned = spawn(program, nonce, environment, out, err);
    if (!spawned) return std::unexpected(spawned.error());
    const pid_t pid = *spawned;
    // The parent's write ends are closed so that end of file on each pipe comes only once the
    // child and everything holding its copies have closed them.
    out.close_write();
    err.close_write();

    // Its end is awaited on a pidfd where the kernel has one, else in short steps.
    const int ended_fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    const auto until = Clock::now() + deadline;
    std::string answer, complaint;
    bool out_open = true, err_open = true, ended = false, stopped = false;
    for (;;) {
        // drain returns false at end of file, after which that pipe is neither read nor polled
        // again.
        if (out_open) out_open = drain(out.read, answer);
        if (err_open) err_open = drain(err.read, complaint);
        if (has_ended(pid)) {
            // What it wrote before its end is in the pipes by now.
            if (out_open) drain(out.read, answer);
            if (err_open) drain(err.read, complaint);
            ended = true;
            break;
        }
        // Rounded up, so 0.3 ms left still waits 1 ms instead of ending the loop early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) break;
        pollfd fds[4];
        nfds_t count = 0;
        if (stop >= 0) fds[count++] = {stop, POLLIN, 0};
        if (out_open) fds[count++] = {out.read, POLLIN, 0};
        if (err_open) fds[count++] = {err.read, POLLIN, 0};
        if (ended_fd >= 0) fds[count++] = {ended_fd, POLLIN, 0};
        // Without a pidfd nothing wakes poll when the child ends while a descendant holds the
        // pipes, so it wakes at least every 50 ms to call has_ended.
        const auto wait = ended_fd >= 0 ? left.count() : std::min<long long>(left.count(), 50);
        // When given, the stop descriptor is always fds[0]; any event on it, hangup or error
        // included, cancels.
        if (::poll(fds, count, static_cast<int>(wait)) > 0 && stop >= 0 && fds[0].revents != 0) {
            stopped = true;
            break;
        }
    }
    if (ended_fd >= 0) ::close(ended_fd);
    // The group first, while its leader's id cannot be taken by another process.
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    // The first line of standard error is appended as ": <line>", or nothing when it is empty.
    const std::string said = first_line(complaint);
    const std::string because = said.empty() ? "" : ": " + said;
    if (stopped) return std::unexpected(std::string("the update was cancelled"));
    // A deadline of 1500 ms reads "within 2 s", since the seconds are rounded up.
    if (!ended)
        return std::unexpected("the new program did not finish " + std::string(start_proof_flag) + " within " +
                               std::to_string(std::chrono::ceil<std::chrono::seconds>(deadline).count()) + " s");
    // Checked before the exit code, which means nothing for a child ended by a signal.
    if (WIFSIGNALED(status))
        return std::unexpected("the new program ended by signal " + std::to_string(WTERMSIG(status)) + because);
    if (WEXITSTATUS(status) != 0)
        return std::unexpected("the new program does not start (exit code " + std::to_string(WEXITSTATUS(status)) + ")" +
                               because);
    // Exit code 0 alone is not enough: standard output must be exactly the nonce and one newline.
    if (answer != nonce + "\n")
        return std::unexpected("the new program does not answer " + std::string(start_proof_flag));
    return {};
}

}  // namespace host::updater
