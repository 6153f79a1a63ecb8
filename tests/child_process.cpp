/*
 * Starts a test's child program with fork and execve. child_command gathers the arguments,
 * environment changes, descriptor redirections, working folder and group choice. child_process's
 * constructor builds the child's environment from the parent's, finds the program on the child's
 * PATH, prepares the descriptors and forks. A failed exec comes back through a close-on-exec pipe,
 * so the constructor throws rather than return a process that never ran. running, wait, wait_for
 * and stop share one cached wait status, so the child is reaped once, and destroying or
 * overwriting a child_process whose child has not been reaped kills and reaps it.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace {

using namespace std::chrono_literals;

bool is_named(const std::string& variable, const std::string& name)
{
    // Matches only "NAME=…", so PATH matches neither PATHEXT=… nor a bare "PATH" with no '='.
    return variable.size() > name.size() && variable.compare(0, name.size(), name) == 0 &&
           variable[name.size()] == '=';
}

// The first matching entry wins; a missing variable and an empty one both give "".
std::string value_of(const std::vector<std::string>& environment, const std::string& name)
{
    for (const std::string& variable : environment)
        if (is_named(variable, name))
            return variable.substr(name.size() + 1);
    return "";
}

// The program's path: as given when it holds a slash, else the first
// executable of that name in a folder of the child's PATH, as execvp would
// find it.
std::string program_path(const std::string& program, const std::vector<std::string>& environment)
{
    if (program.find('/') != std::string::npos)
        return program;
    std::string folders = value_of(environment, "PATH");
    // With no PATH, or an empty one, only these two folders are searched.
    if (folders.empty())
        folders = "/usr/bin:/bin";
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type end = folders.find(':', from);
        const std::string folder = folders.substr(from, end - from);
        // An empty entry stands for the current folder: a PATH of "/usr/bin::" tries /usr/bin,
        // then . twice.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        // Thrown in the parent before any fork, naming every folder searched.
        if (end == std::string::npos)
            throw std::runtime_error(program + " is not on the PATH " + folders);
        from = end + 1;
    }
}

// The pointers stay valid only while texts lives unchanged; the final null ends the list as execve
// needs.
std::vector<char*> pointers_to(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Descriptors of the parent that live only until the child has started.
class parent_descriptors {
public:
    parent_descriptors() = default;
    // Runs when the constructor returns or throws, after the fork, so the parent keeps no copy of
    // what it handed the child.
    ~parent_descriptors()
    {
        for (int fd : fds_)
            close(fd);
    }
    parent_descriptors(const parent_descriptors&) = delete;
    parent_descriptors& operator=(const parent_descriptors&) = delete;

    // A negative result throws with the current errno; anything else is kept to be closed later.
    int keep(int fd, const std::string& what)
    {
        if (fd < 0)
            throw std::system_error(errno, std::generic_category(), what);
        fds_.push_back(fd);
        return fd;
    }

private:
    std::vector<int> fds_;
};

// The child's side, from fork to exec: async-signal-safe calls only. A
// failure is told to the parent as its errno on `report`.
[[noreturn]] void become_program(const char* program, char* const* argv, char* const* envp,
                                 const std::vector<std::pair<int, int>>& moves,
                                 const char* directory, bool own_group, int report)
{
    // Group, then folder, then descriptors; each step runs only if all before it succeeded, so the
    // errno of the first failure is what reaches the parent. An empty directory leaves the child
    // in the parent's folder.
    bool ready = !own_group || setpgid(0, 0) == 0;
    ready = ready && (*directory == '\0' || chdir(directory) == 0);
    for (const std::pair<int, int>& move : moves)
        ready = ready && dup2(move.second, move.first) == move.first;
    if (ready)
        execve(program, argv, envp);
    const int error = errno;
    // The result is ignored because the child exits either way; the parent counts anything short
    // of a whole int as a successful start.
    ssize_t written = write(report, &error, sizeof error);
    (void)written;
    // _exit rather than exit, so the exit handlers and buffered output copied from the parent do
    // not run in the child.
    _exit(127);
}

}  // namespace

child_command::child_command(std::vector<std::string> arguments) : arguments_(std::move(arguments))
{
    // The first argument is the program, so an empty list has nothing to run.
    if (arguments_.empty())
        throw std::invalid_argument("a command needs at least the program");
}

child_command& child_command::set(const std::string& name, const std::string& value)
{
    // Changes are applied in order, so a later set or unset of the same name wins.
    environment_changes_.emplace_back(name, value);
    return *this;
}

child_command& child_command::unset(const std::string& name)
{
    environment_changes_.emplace_back(name, std::nullopt);
    return *this;
}

child_command& child_command::redirect(int child_fd, int parent_fd)
{
    // The caller's descriptor is only copied when the process starts; the caller still owns it and
    // must keep it open until then.
    descriptors_.push_back({child_fd, parent_fd, "", 0});
    return *this;
}

child_command& child_command::redirect(int child_fd, const std::string& path, int flags)
{
    // Opened only when the process starts, with O_CLOEXEC added and mode 0644 for a file it
    // creates.
    descriptors_.push_back({child_fd, -1, path, flags});
    return *this;
}

child_command& child_command::in_directory(const std::string& directory)
{
    directory_ = directory;
    return *this;
}

child_command& child_command::in_own_group()
{
    own_group_ = true;
    return *this;
}

child_process::child_process(const child_command& command) : own_group_(command.own_group_)
{
    std::vector<std::string> environment;
    // The parent's environment as it is at construction, before the changes below.
    for (char** variable = environ; *variable; ++variable)
        environment.emplace_back(*variable);
    for (const auto& change : command.environment_changes_) {
        const std::string& name = change.first;
        // Every entry of that name goes, then the new value is added unless the change is an
        // unset.
        environment.erase(std::remove_if(environment.begin(), environment.end(),
                                         [&](const std::string& v) { return is_named(v, name); }),
                          environment.end());
        if (change.second)
            environment.push_back(name + "=" + *change.second);
    }
    const std::string program = program_path(command.arguments_.front(), environment);
    // A copy, because argv needs pointers into strings it may write through while command is
    // const.
    std::vector<std::string> arguments = command.arguments_;
    const std::vector<char*> argv = pointers_to(arguments);
    const std::vector<char*> envp = pointers_to(environment);

    // Each source is copied above every target descriptor, so that moving
    // one into place never overwrites another still to be moved, and dup2
    // always clears close-on-exec on the target.
    parent_descriptors sources;
    // Redirecting 1 and 2 puts the copies at 3 or above; redirecting 5 puts them at 6 or above, so
    // no copy can be a target.
    int lowest_source = 3;
    for (const child_command::descriptor& d : command.descriptors_)
        lowest_source = std::max(lowest_source, d.child_fd + 1);
    std::vector<std::pair<int, int>> moves;
    for (const child_command::descriptor& d : command.descriptors_) {
        const int original =
            d.parent_fd >= 0 ? d.parent_fd
                             : sources.keep(open(d.path.c_str(), d.flags | O_CLOEXEC, 0644),
                                            "cannot open " + d.path);
        // Copies are close-on-exec, so after dup2 only the targets reach the new program.
        const int copy = sources.keep(fcntl(original, F_DUPFD_CLOEXEC, lowest_source),
                                      "cannot copy a descriptor for " + program);
        moves.emplace_back(d.child_fd, copy);
    }
    // The child tells why it could not exec through a pipe that exec closes.
    int report[2];
    // A failed pipe2 passes -1, so keep throws with its errno; the write end is closed by hand
    // below.
    sources.keep(pipe2(report, O_CLOEXEC) == 0 ? report[0] : -1, "pipe");

    pid_ = fork();
    // In the child, become_program never returns.
    if (pid_ == 0)
        become_program(program.c_str(), argv.data(), envp.data(), moves,
                       command.directory_.c_str(), own_group_, report[1]);
    const int fork_error = errno;
    // Closing the parent's write end lets the read below see end of file once exec closes the
    // child's copy.
    close(report[1]);
    if (pid_ < 0)
        throw std::system_error(fork_error, std::generic_category(), "fork");
    // Set on both sides: signals to the group may come before the child
    // has run.
    if (own_group_)
        setpgid(pid_, pid_);
    int error = 0;
    ssize_t count;
    // Blocks until exec succeeds, giving end of file, or the child writes its errno; an
    // interrupted read is retried.
    while ((count = read(report[0], &error, sizeof error)) < 0 && errno == EINTR)
        continue;
    if (count == sizeof error) {
        // Reaps the child, which has exited with 127, before throwing.
        wait();
        throw std::system_error(error, std::generic_category(), "cannot start " + program);
    }
}

child_process::~child_process()
{
    end();
}

child_process::child_process(child_process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), own_group_(other.own_group_),
      status_(std::exchange(other.status_, std::nullopt))
{
}

child_process& child_process::operator=(child_process&& other) noexcept
{
    if (this != &other) {
        // The child this object held is killed and reaped before it takes the other's.
        end();
        pid_ = std::exchange(other.pid_, -1);
        own_group_ = other.own_group_;
        status_ = std::exchange(other.status_, std::nullopt);
    }
    return *this;
}

void child_process::end()
{
    // A child already reaped is left alone, so calling end twice is harmless.
    if (pid_ > 0 && !status_) {
        signal(SIGKILL);
        wait();
    }
}

bool child_process::running()
{
    if (pid_ <= 0 || status_)
        return false;
    int status = 0;
    // Any result but the child's pid counts as still running; once it has exited the status is
    // cached, so wait returns it without waiting again.
    if (waitpid(pid_, &status, WNOHANG) != pid_)
        return true;
    status_ = status;
    return false;
}

void child_process::signal(int number)
{
    if (pid_ <= 0)
        return;
    // A group outlives its leader when the programs it started still run.
    if (own_group_)
        kill(-pid_, number);
    else if (!status_)
        kill(pid_, number);
}

int child_process::wait()
{
    // Throws when there is no child, as after a move; the raw status is returned, for exit_code_of
    // to read.
    if (pid_ <= 0)
        throw std::logic_error("no process to wait for");
    if (!status_) {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR)
            continue;
        status_ = status;
    }
    return *status_;
}

std::optional<int> child_process::wait_for(std::chrono::milliseconds limit)
{
    // Polls every 10 ms and sends no signal; the cached status if the child ended in time,
    // std::nullopt otherwise.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (running()) {
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
    return status_;
}

int child_process::stop(std::chrono::milliseconds grace)
{
    // SIGTERM with up to grace to end, then SIGKILL; once the child is reaped, only its group
    // still gets the second signal.
    signal(SIGTERM);
    wait_for(grace);
    signal(SIGKILL);
    return wait();
}

int exit_code_of(int status)
{
    // -1 when the child did not exit on its own, as when killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string path_with_sbin()
{
    const char* path = std::getenv("PATH");
    // The sbin folders go last, so programs kept there are found after everything on the current
    // PATH.
    return std::string(path ? path : "") + ":/usr/local/sbin:/usr/sbin:/sbin";
}
