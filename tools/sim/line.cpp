#include "line.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "serial.h"
#include "uart.h"

namespace {

const int bits_per_byte = 10;  // 8N1: a start and a stop bit around the eight
const std::chrono::milliseconds write_batch(5);

struct line_speed {
    long baud;
    speed_t code;
};

const line_speed line_speeds[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

speed_t code_of(long baud)
{
    for (const line_speed& speed : line_speeds)
        if (speed.baud == baud)
            return speed.code;
    throw std::runtime_error("no line speed of " + std::to_string(baud) + " baud");
}

// 0 for a speed outside the table.
long baud_of(speed_t code)
{
    for (const line_speed& speed : line_speeds)
        if (speed.code == code)
            return speed.baud;
    return 0;
}

}  // namespace

line::line(long baud) : baud_(baud), reader_baud_(baud) {}

line::line(std::string link_path, long baud)
    : baud_(baud), reader_baud_(baud), link_path_(std::move(link_path))
{
    come_back();
}

std::unique_ptr<line> line::on_device(const std::string& device, long baud)
{
    std::unique_ptr<line> device_line(new line(baud));
    device_line->link_path_ = device;
    device_line->device_.reset(new serial_port(true, device));
    serial_port& port = *device_line->device_;
    // The port opens at Fixwatch's own line settings; only the speed differs.
    DCB settings = {};
    settings.DCBlength = sizeof settings;
    if (!port.ready || !GetCommState(port.handle, &settings))
        throw std::runtime_error("cannot open " + device + " for writing as a serial port");
    settings.BaudRate = baud;
    if (!SetCommState(port.handle, &settings))
        throw std::runtime_error("cannot set " + device + " to " + std::to_string(baud) + " baud");
    return device_line;
}

line::~line()
{
    if (device_) {
        device_->close_port();
        return;
    }
    hang_up();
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
    cfsetispeed(&settings, code_of(baud_));
    cfsetospeed(&settings, code_of(baud_));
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
    if (!device_)
        unlink(link_path_.c_str());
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
    // A second of the line at a time, so that a reader that changes its
    // speed gets what its new speed reads from the next second on.
    const std::size_t second = baud_ / bits_per_byte;
    for (std::size_t first = 0; first < bytes.size() && !stop; first += second) {
        const std::string sent = bytes.substr(first, second);
        deliver(as_read(sent), sent.size() * bits_per_byte * 1000000LL / baud_, stop);
    }
}

// A real serial port's own UART does this on the wire; a pseudo-terminal
// needs it done here, from the reader's settings, which on Linux the master
// side reports as the slave side holds them.
std::string line::as_read(const std::string& sent)
{
    termios reader;
    if (device_ || master_ < 0 || tcgetattr(master_, &reader) != 0)
        return sent;
    const long reader_baud = baud_of(cfgetispeed(&reader));
    if (reader_baud != reader_baud_)
        std::cout << "reader at " << reader_baud << " baud" << std::endl;
    reader_baud_ = reader_baud;
    if (reader_baud == 0 || reader_baud == baud_)
        return sent;
    return as_received(sent, baud_, reader_baud, reader.c_iflag);
}

// Each byte arrives when its last bit has, so the bytes spread evenly over
// the time the sender took; they are written a few milliseconds' worth at a
// time, which spares the processor at the high speeds.
void line::deliver(const std::string& bytes, long long duration_us, const volatile bool& stop)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    const auto arrival_of = [&](std::size_t count) {
        return start + std::chrono::microseconds(count * duration_us / bytes.size());
    };
    auto wake = start;
    for (std::size_t written = 0; written < bytes.size() && !stop;) {
        wake = std::max(arrival_of(written + 1), wake + write_batch);
        std::this_thread::sleep_until(wake);
        const long long elapsed_us =
            std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - start).count();
        const std::size_t arrived = std::min<std::size_t>(
            bytes.size(),
            std::max<std::size_t>(written + 1, bytes.size() * elapsed_us / duration_us));
        write_now(bytes.data() + written, arrived - written);
        written = arrived;
    }
}
