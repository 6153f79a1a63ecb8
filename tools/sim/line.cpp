#include "line.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "serial.h"

namespace {

const int bytes_per_second = 480;
const std::size_t chunk = 8;

}  // namespace

line::line(std::string link_path) : link_path_(std::move(link_path))
{
    come_back();
}

std::unique_ptr<line> line::on_device(const std::string& device)
{
    std::unique_ptr<line> device_line(new line());
    device_line->link_path_ = device;
    device_line->device_.reset(new serial_port(true, device));
    if (!device_line->device_->ready)
        throw std::runtime_error("cannot open " + device + " for writing as a serial port");
    return device_line;
}

line::~line()
{
    if (device_) {
        device_->close_port();
        return;
    }
    hang_up();
    unlink(link_path_.c_str());
}

void line::come_back()
{
    char slave_name[128];
    int slave = -1;
    if (openpty(&master_, &slave, slave_name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    termios settings;
    tcgetattr(slave, &settings);
    cfmakeraw(&settings);
    cfsetispeed(&settings, B4800);
    cfsetospeed(&settings, B4800);
    tcsetattr(slave, TCSANOW, &settings);
    // The settings stay with the pseudo-terminal; closing our end of the
    // slave lets the master tell when no reader has the port open.
    close(slave);
    // A reader that has gone never blocks the receiver: what the line cannot
    // take is lost, as on a real wire.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

    const std::string staged = link_path_ + ".new";
    unlink(staged.c_str());
    if (symlink(slave_name, staged.c_str()) != 0 || rename(staged.c_str(), link_path_.c_str()) != 0)
        throw std::runtime_error("cannot make the link " + link_path_);
}

void line::hang_up()
{
    if (master_ >= 0)
        close(master_);
    master_ = -1;
}

// The master reports a hang-up while no one has the slave side open.
bool line::reader_attached() const
{
    pollfd request = {master_, POLLOUT, 0};
    return poll(&request, 1, 0) >= 0 && !(request.revents & POLLHUP);
}

void line::write_now(const char* bytes, std::size_t count)
{
    if (device_) {
        device_->put(std::string(bytes, count));
        return;
    }
    // Bytes sent while no program has the port open are lost, as on a real
    // line, rather than piling up for the next reader.
    if (master_ < 0 || !reader_attached())
        return;
    while (write(master_, bytes, count) < 0 && errno == EINTR) {
    }
}

void line::send(const std::string& bytes, const volatile bool& stop)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    for (std::size_t sent = 0; sent < bytes.size() && !stop; sent += chunk) {
        const auto due = start + std::chrono::microseconds(sent * 1000000 / bytes_per_second);
        std::this_thread::sleep_until(due);
        write_now(bytes.data() + sent, std::min(chunk, bytes.size() - sent));
    }
}
