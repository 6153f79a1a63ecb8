#include "platform/port_report.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace {

void say(const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
}

// The last state said of each device: the same state found again at the next
// open is not said again.
void report_state(const std::string& device, const std::string& state)
{
    static std::map<std::string, std::string> last_states;
    std::string& last = last_states[device];
    if (last == state)
        return;
    last = state;
    say(device + ": " + state);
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
        return "cannot open: held by another program";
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

void report_device_choice(const std::string& win32_name, const std::string& variable,
                          const std::string& device)
{
    static std::set<std::string> told;
    if (!told.insert(win32_name).second)
        return;
    if (std::getenv(variable.c_str()))
        say(win32_name + " is " + device + " (from " + variable + ")");
    else
        say(win32_name + " is " + device + " (the default; set " + variable +
            " to the receiver's device)");
}

void report_opened(const std::string& device, int fd)
{
    report_state(device, isatty(fd) ? "opened" : "not a serial device" + file_kind(fd));
}

void report_open_failure(const std::string& device, int error)
{
    report_state(device, open_failure(device, error));
}

void report_lost(const std::string& device)
{
    report_state(device,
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
