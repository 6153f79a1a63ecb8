/*
 * Implements the Linux side of a pseudo-terminal that stands in for a receiver. The constructor
 * opens the pair and makes the slave raw. send, send_what_fits and feed write on the master, and
 * receive reads back what the code under test wrote on the slave. pending, speed and
 * in_exclusive_mode query the slave. hang_up joins any feeder before closing the master, and the
 * destructor calls it before closing the slave.
 */
#include "pty_receiver.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {

// Loops until every byte is written: partial writes advance done, and a write interrupted by a
// signal is retried.
void write_all(int fd, const std::string& bytes)
{
    std::string::size_type done = 0;
    while (done < bytes.size()) {
        const ssize_t result = write(fd, bytes.data() + done, bytes.size() - done);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0)
            throw std::runtime_error("writing to the pseudo-terminal failed");
        done += static_cast<std::string::size_type>(result);
    }
}

}  // namespace

pty_receiver::pty_receiver()
{
    char name[128];
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    // Programs that the test starts must not hold the line: the receiver's
    // side of it is the test's alone.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    path_ = name;
    // Raw before anything is sent: bytes already queued keep the form in
    // which they arrived.
    termios settings;
    tcgetattr(slave_, &settings);
    cfmakeraw(&settings);
    tcsetattr(slave_, TCSANOW, &settings);
}

pty_receiver::~pty_receiver()
{
    hang_up();
    close(slave_);
}

void pty_receiver::send(const std::string& bytes)
{
    write_all(master_, bytes);
}

std::size_t pty_receiver::send_what_fits(const std::string& bytes)
{
    const int flags = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    // One write while the master is non-blocking takes only what fits; a full line gives -1, which
    // is returned as 0.
    const ssize_t written = write(master_, bytes.data(), bytes.size());
    fcntl(master_, F_SETFL, flags);
    return written > 0 ? static_cast<std::size_t>(written) : 0;
}

void pty_receiver::feed(std::string bytes)
{
    finish_feed();
    // bytes is captured by copy, so the thread owns its data after feed returns, while this must
    // outlive it.
    feeder_ = std::thread([this, bytes] { write_all(master_, bytes); });
}

void pty_receiver::finish_feed()
{
    if (feeder_.joinable())
        feeder_.join();
}

int pty_receiver::pending() const
{
    int count = 0;
    ioctl(slave_, FIONREAD, &count);
    return count;
}

std::string pty_receiver::receive(int timeout_ms)
{
    std::string received;
    pollfd request = {master_, POLLIN, 0};
    char buffer[256];
    while (poll(&request, 1, timeout_ms) > 0 && (request.revents & POLLIN)) {
        const ssize_t count = read(master_, buffer, sizeof buffer);
        if (count <= 0)
            break;
        received.append(buffer, static_cast<std::string::size_type>(count));
        // After the first data, 50 ms of silence ends the read: with 1000 given and data at 10 ms,
        // the call returns about 50 ms after the last chunk.
        timeout_ms = 50;
    }
    return received;
}

speed_t pty_receiver::speed() const
{
    termios settings;
    tcgetattr(slave_, &settings);
    return cfgetispeed(&settings);
}

void pty_receiver::hang_up()
{
    // The feeder is joined before the close so it never writes to a closed descriptor; master_ =
    // -1 makes the destructor's second call skip the close.
    finish_feed();
    if (master_ >= 0)
        close(master_);
    master_ = -1;
}

bool pty_receiver::in_exclusive_mode() const
{
    int exclusive = 0;
    ioctl(slave_, TIOCGEXCL, &exclusive);
    return exclusive != 0;
}
