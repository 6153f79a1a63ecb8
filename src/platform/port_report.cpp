#include "platform/port_report.h"

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

namespace {

void say(const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
}

std::string file_kind(int fd)
{
    struct stat info;
    if (fstat(fd, &info) != 0)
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
};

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
    while (dirent* entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") == std::string::npos &&
            std::atol(pid.c_str()) != getpid() && has_open(pid, wanted))
            holders.push_back({std::atol(pid.c_str()), command_name(pid)});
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

// The last state said of each port.
std::string& last_state(const std::string& port)
{
    static std::map<std::string, std::string> last_states;
    return last_states[port];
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

}  // namespace

// The same state found again at the next open is not said again.
void report_port_state(const std::string& port, const std::string& state)
{
    std::string& last = last_state(port);
    if (last == state)
        return;
    last = state;
    say(device_label(port) + ": " + state);
}

void report_opened(const std::string& device, int fd)
{
    report_port_state(device, isatty(fd) ? "opened" : "not a serial device" + file_kind(fd));
}

void report_open_failure(const std::string& device, int error)
{
    // Looking through every process for the holder takes milliseconds: it is
    // done when the port becomes held, not again at every frame it stays so.
    const std::string held_prefix = "cannot open: held by ";
    if (is_held(error) && last_state(device).compare(0, held_prefix.size(), held_prefix) == 0)
        return;
    report_port_state(device, open_failure(device, error));
}

void report_lost(const std::string& device)
{
    report_port_state(device,
                      "lost: the line hung up (receiver unplugged, switched off or out of reach)");
}

void report_receiver_search(const std::string& found)
{
    static bool told = false;
    static std::string last_found;
    if (told && found == last_found)
        return;
    told = true;
    last_found = found;
    if (found.empty())
        say("no receiver found yet (looking for /dev/serial/by-id/*, /dev/rfcomm*, "
            "/dev/ttyACM*, /dev/ttyUSB* and /dev/serial0); plug one in, or name its port "
            "with --port");
    else
        say("the receiver is " + found + " (found; --port chooses another)");
}
