// The programs that tests and benchmarks start (the GPS daemon and its replay
// harness, the simulator, the poller, Fixwatch itself, Xvfb, Wine) as
// processes of their own.
//
// A child of a threaded process may only make async-signal-safe calls
// between fork and exec: another thread may have held the allocator's lock
// at the fork, and setenv or a std::string would then wait for ever. So the
// arguments, the environment, the program's path and the files the child
// reads and writes are all made in the parent, and the child only changes
// its process group and folder, moves descriptors and calls execve.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What to start: the arguments (the first names the program: a path, or a
// name looked up on the child's PATH), the environment as the parent's with
// the changes given, what the child's descriptors are, its working folder,
// and whether it leads a process group of its own.
class child_command {
public:
    explicit child_command(std::vector<std::string> arguments);

    child_command& set(const std::string& name, const std::string& value);
    child_command& unset(const std::string& name);
    // The child's descriptor `child_fd` is a copy of the parent's `parent_fd`,
    // which the parent may close once the child has started.
    child_command& redirect(int child_fd, int parent_fd);
    // The child's descriptor `child_fd` is the file opened with `flags`
    // (O_CREAT files are made with mode 0644).
    child_command& redirect(int child_fd, const std::string& path, int flags);
    child_command& in_directory(const std::string& directory);
    // The child leads a group of its own, and signals go to the whole group:
    // for a program that starts programs of its own.
    child_command& in_own_group();

private:
    friend class child_process;
    struct descriptor {
        int child_fd;
        int parent_fd;     // -1 when a path is given
        std::string path;  // opened when the child starts
        int flags;
    };

    std::vector<std::string> arguments_;
    std::vector<std::pair<std::string, std::optional<std::string>>> environment_changes_;
    std::vector<descriptor> descriptors_;
    std::string directory_;
    bool own_group_ = false;
};

// A started child, ended with SIGKILL (and reaped) when this is destroyed
// while it runs. Owned by the thread that started it.
class child_process {
public:
    // Holds no process.
    child_process() = default;
    // Starts the command; throws when it cannot be started: the program is
    // not found or cannot be executed, or a file cannot be opened.
    explicit child_process(const child_command& command);
    ~child_process();
    child_process(child_process&& other) noexcept;
    child_process& operator=(child_process&& other) noexcept;
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // Sends the signal to the child, or to its group.
    void signal(int number);
    // Waits for the end; the wait status.
    int wait();
    // The wait status once the child has ended, or nothing when it has not
    // ended within the limit.
    std::optional<int> wait_for(std::chrono::milliseconds limit);
    // SIGTERM, and SIGKILL when the child has not ended within the grace
    // period; a group is killed for good either way. The wait status.
    int stop(std::chrono::milliseconds grace);

private:
    void end();

    pid_t pid_ = -1;
    bool own_group_ = false;
    std::optional<int> status_;
};

// A wait status as an exit code: -1 when a signal ended the process.
int exit_code_of(int status);

// The parent's PATH with the system's administration folders added: daemons
// live in sbin, which a plain user's PATH may lack.
std::string path_with_sbin();
