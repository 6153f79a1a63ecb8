#include "platform/port_report.h"

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

void say(const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
}

std::string file_kind(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return "";
    if (S_ISDIR(info.st_mode))
        return " (a directory)";
    if (S_ISFIFO(info.st_mode))
        return " (a named pipe)";
    if (S_ISREG(info.st_mode))
        return " (a file)";
    return "";
}

// Serial devices belong to a group whose members may open them, on Debian
// "dialout"; a device only root may open gets no advice.
std::string permission_hint(const std::string& device)
{
    struct stat info;
    const group* owner = stat(device.c_str(), &info) == 0 ? getgrgid(info.st_gid) : nullptr;
    if (!owner || std::strcmp(owner->gr_name, "root") == 0)
        return "";
    const std::string name = owner->gr_name;
    return "; it belongs to the group " + name + ": add yourself with 'sudo usermod -aG " + name +
           " $USER' and log in again";
}

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool has_open(const std::string& pid, const struct stat& device)
{
    const std::string fds = "/proc/" + pid + "/fd";
    DIR* dir = opendir(fds.c_str());
    if (!dir)
        return false;
    bool found = false;
    struct stat target;
    while (dirent* fd = readdir(dir))
        if (!found && fd->d_name[0] != '.' && stat((fds + "/" + fd->d_name).c_str(), &target) == 0)
            found = same_file(target, device);
    closedir(dir);
    return found;
}

std::string command_name(const std::string& pid)
{
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

struct holder {
    long pid;
    std::string name;
    // It has the pseudo-terminal's master side open: it feeds the line (a
    // simulator, a replay harness) rather than reading it.
    bool feeds_the_line;
};

// The number of the pseudo-terminal /dev/pts/N behind `device`, or -1.
int pty_index(const std::string& device)
{
    char resolved[PATH_MAX];
    if (!realpath(device.c_str(), resolved))
        return -1;
    const std::string path = resolved;
    const std::string prefix = "/dev/pts/";
    if (path.compare(0, prefix.size(), prefix) != 0 ||
        path.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
        return -1;
    return std::atoi(path.c_str() + prefix.size());
}

// The kernel tells which pseudo-terminal a master descriptor drives in the
// descriptor's fdinfo, as "tty-index:".
bool holds_master_of(const std::string& pid, int index)
{
    if (index < 0)
        return false;
    const std::string fds = "/proc/" + pid + "/fd";
    DIR* dir = opendir(fds.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (dirent* fd = readdir(dir)) {
        if (found || fd->d_name[0] == '.')
            continue;
        std::ifstream info("/proc/" + pid + "/fdinfo/" + fd->d_name);
        for (std::string line; std::getline(info, line);)
            if (line.compare(0, 10, "tty-index:") == 0 && std::atoi(line.c_str() + 10) == index)
                found = true;
    }
    closedir(dir);
    return found;
}

// The processes other than this one that have the device open, by pid.
// An ordinary user cannot look into another user's processes, so it may
// find none although the device is held.
std::vector<holder> holders_of(const std::string& device)
{
    std::vector<holder> holders;
    struct stat wanted;
    DIR* proc = opendir("/proc");
    if (!proc || stat(device.c_str(), &wanted) != 0) {
        if (proc)
            closedir(proc);
        return holders;
    }
    const int index = pty_index(device);
    while (dirent* entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") == std::string::npos &&
            std::atol(pid.c_str()) != getpid() && has_open(pid, wanted))
            holders.push_back(
                {std::atol(pid.c_str()), command_name(pid), holds_master_of(pid, index)});
    }
    closedir(proc);
    std::sort(holders.begin(), holders.end(),
              [](const holder& a, const holder& b) { return a.pid < b.pid; });
    return holders;
}

// "held by gpsd (pid 812)"; where the GPS daemon is among the holders, the
// way to read the receiver beside it.
std::string held(const std::string& device)
{
    const std::vector<holder> holders = holders_of(device);
    if (holders.empty())
        return "held by another program";
    std::string text = "held by ";
    bool daemon = false;
    for (const holder& process : holders) {
        if (&process != &holders.front())
            text += ", ";
        text += process.name + " (pid " + std::to_string(process.pid) + ")";
        daemon = daemon || process.name == "gpsd";
    }
    if (daemon)
        text += "; read it through the daemon with --port gpsd://localhost";
    return text;
}

// "/tmp/fixwatch-sim/COM5 (from FIXWATCH_COM5)" for a device that a
// FIXWATCH_COMn variable names, else the device as it is.
std::string device_label(const std::string& device)
{
    const std::string prefix = "FIXWATCH_COM";
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string::size_type equals = variable.find('=');
        if (variable.compare(0, prefix.size(), prefix) == 0 && equals != std::string::npos &&
            variable.compare(equals + 1, std::string::npos, device) == 0)
            return device + " (from " + variable.substr(0, equals) + ")";
    }
    return device;
}

bool is_held(int error)
{
    return error == EBUSY || error == EWOULDBLOCK;
}

std::string open_failure(const std::string& device, int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "cannot open: no such device";
    case ENODEV:
    case ENXIO:
    case EIO:
        return "cannot open: no such device (the name exists, but no port answers behind it)";
    case EACCES:
    case EPERM:
        return "cannot open: permission denied" + permission_hint(device);
    case EBUSY:
    case EWOULDBLOCK:
        return "cannot open: " + held(device);
    case EISDIR:
        return "not a serial device (a directory)";
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ECONNREFUSED:
    case ETIMEDOUT:
        return std::string("cannot open: the receiver does not answer (") + std::strerror(error) +
               ")";
    default:
        return std::string("cannot open: ") + std::strerror(error);
    }
}

// "also open in gpsd (pid 812)", or "" when no other process has the
// device open.
std::string sharers_of(const std::string& device)
{
    const std::vector<holder> holders = holders_of(device);
    std::string text;
    for (const holder& process : holders)
        if (!process.feeds_the_line)
            text += (text.empty() ? "also open in " : ", ") + process.name + " (pid " +
                    std::to_string(process.pid) + ")";
    return text;
}

std::string label_of(const std::string& port_name)
{
    return port_name.empty() ? "" : device_label(posix_device_path(port_name));
}

}  // namespace

port_report::port_report(const std::string& port_name)
    : port_name_(port_name), label_(label_of(port_name))
{
}

void port_report::state(const std::string& state)
{
    if (last_ == state)
        return;
    last_ = state;
    say(label_.empty() ? state : label_ + ": " + state);
}

void port_report::open_failed(DWORD error)
{
    open_ = false;
    absent_ = error == ENOENT;
    // Looking through every process for the holder takes milliseconds: it is
    // done when the port becomes held, not again at every update it stays so.
    const std::string held_prefix = "cannot open: held by ";
    if (is_held(static_cast<int>(error)) && last_.compare(0, held_prefix.size(), held_prefix) == 0)
        return;
    state(open_failure(posix_device_path(port_name_), static_cast<int>(error)));
}

void port_report::not_a_serial_port()
{
    open_ = false;
    absent_ = false;
    state("not a serial device" + file_kind(posix_device_path(port_name_)));
}

bool port_report::opened()
{
    absent_ = false;
    if (!sharers_known_) {
        sharers_ = sharers_of(posix_device_path(port_name_));
        sharers_known_ = true;
    }
    if (!open_)
        state(sharers_.empty() ? "opened"
                               : "opened, but " + sharers_ + ": both would lose sentences");
    open_ = true;
    return !sharers_.empty();
}

void port_report::lost()
{
    open_ = false;
    state("lost: the line hung up (receiver unplugged, switched off or out of reach)");
}
