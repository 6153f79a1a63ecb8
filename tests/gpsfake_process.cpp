#include "gpsfake_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <stdexcept>
#include <thread>

#include "loopback_server.h"

namespace {

using namespace std::chrono_literals;

int connect_to(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    close(fd);
    return -1;
}

// What the daemon says on a new connection after `request`, up to the end of
// the line that holds `last`, or within `wait`.
std::string converse(int port, const std::string& request, const std::string& last,
                     std::chrono::milliseconds wait)
{
    const int fd = connect_to(port);
    if (fd < 0)
        return "";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    const auto end = std::chrono::steady_clock::now() + wait;
    char bytes[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd ready = {fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            break;
        const ssize_t count = recv(fd, bytes, sizeof bytes, 0);
        if (count <= 0)
            break;
        answer.append(bytes, static_cast<std::size_t>(count));
        const std::string::size_type found = answer.find(last);
        if (found != std::string::npos && answer.find('\n', found) != std::string::npos)
            break;
    }
    close(fd);
    return answer;
}

}  // namespace

gpsfake_process::gpsfake_process(const std::vector<std::string>& captures,
                                 const std::string& cycle_seconds)
{
    // A port found free may be taken by another test before the daemon
    // binds it; the daemon then ends, and another port is tried.
    on_a_free_port(socket_kind::stream, [&](int port) { return start(port, captures, cycle_seconds); });
}

bool gpsfake_process::start(int port, const std::vector<std::string>& captures,
                            const std::string& cycle_seconds)
{
    port_ = port;
    // -n: the daemon reads its devices from the start, as one started at
    // boot does, not only while a client watches.
    std::vector<std::string> arguments = {
        "gpsfake", "-n", "-q", "-P", std::to_string(port_), "-c", cycle_seconds};
    arguments.insert(arguments.end(), captures.begin(), captures.end());
    // The daemon lives in sbin; its complaint about the missing system bus
    // is noise here.
    harness_ = child_process(child_command(arguments)
                                 .set("PATH", path_with_sbin())
                                 .redirect(STDIN_FILENO, "/dev/null", O_RDONLY)
                                 .redirect(STDOUT_FILENO, "/dev/null", O_WRONLY)
                                 .redirect(STDERR_FILENO, "/dev/null", O_WRONLY)
                                 .in_own_group());
    // Ready once the daemon answers with every capture's device.
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (devices().size() < captures.size()) {
        if (std::chrono::steady_clock::now() > limit || !harness_.running()) {
            stop();
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::vector<std::string> gpsfake_process::devices() const
{
    const std::string answer =
        converse(port_, "?WATCH={\"enable\":true}\n", "\"class\":\"DEVICES\"", 1500ms);
    const std::regex path("\"class\":\"DEVICE\",\"path\":\"([^\"]+)\"");
    std::vector<std::string> paths;
    for (auto match = std::sregex_iterator(answer.begin(), answer.end(), path);
         match != std::sregex_iterator(); ++match)
        paths.push_back((*match)[1]);
    return paths;
}

// The harness may outlive a polite request; the group is killed for good
// when it has not ended within a few seconds.
void gpsfake_process::stop()
{
    if (harness_.pid() > 0)
        harness_.stop(3s);
    harness_ = child_process();
}
