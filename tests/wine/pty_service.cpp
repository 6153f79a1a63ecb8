// wine_pty_service: pseudo-terminals for the Windows tests that run under
// Wine. A Windows process cannot open a pseudo-terminal itself, so each test
// connects to this host program over TCP on 127.0.0.1; for every connection
// the service opens a pseudo-terminal, maps a COM port of the Wine prefix to
// its slave side (a link dosdevices/comN -> /dev/pts/M) and then plays the
// receiver on the master side as the test commands:
//
//   on connect   service sends the port's Win32 name, e.g. "\\.\COM10"
//   'S' bytes    write the bytes, answer when written
//   'F' bytes    write the bytes from a thread of their own, answer at once
//   'W'          wait until the 'F' bytes are written
//   'P'          bytes waiting on the slave side, not read yet
//   'R' ms       what the port sent, as far as it arrives within the time
//   'T'          the slave's line settings, as "<baud> <bits><parity><stop>",
//                then " rtscts" with hardware flow control
//   'H'          close the master side, as a receiver that drops the link
//
// Every message is a one-byte command or nothing, then a 32-bit little-endian
// length and that many bytes. Closing the connection removes the link.
//
// usage: wine_pty_service DOSDEVICES_DIR FIRST_COM_NUMBER
// Prints the TCP port it listens on as its first line of output.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

std::string dosdevices;
int first_com_number = 10;
std::mutex numbers_lock;
std::set<int> numbers_in_use;

int take_com_number()
{
    std::lock_guard<std::mutex> hold(numbers_lock);
    int number = first_com_number;
    while (numbers_in_use.count(number))
        ++number;
    numbers_in_use.insert(number);
    return number;
}

void give_back_com_number(int number)
{
    std::lock_guard<std::mutex> hold(numbers_lock);
    numbers_in_use.erase(number);
}

bool write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t result = write(fd, data, size);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        data += result;
        size -= static_cast<std::size_t>(result);
    }
    return true;
}

bool read_all(int fd, char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t result = read(fd, data, size);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        data += result;
        size -= static_cast<std::size_t>(result);
    }
    return true;
}

bool send_message(int fd, const std::string& payload)
{
    const std::uint32_t size = static_cast<std::uint32_t>(payload.size());
    const char length[4] = {static_cast<char>(size), static_cast<char>(size >> 8),
                            static_cast<char>(size >> 16), static_cast<char>(size >> 24)};
    return write_all(fd, length, 4) && write_all(fd, payload.data(), payload.size());
}

bool receive_message(int fd, char& command, std::string& payload)
{
    unsigned char length[4];
    if (!read_all(fd, &command, 1) || !read_all(fd, reinterpret_cast<char*>(length), 4))
        return false;
    payload.resize(length[0] | length[1] << 8 | length[2] << 16 |
                   static_cast<std::uint32_t>(length[3]) << 24);
    return read_all(fd, &payload[0], payload.size());
}

std::string received_within(int master, int timeout_ms)
{
    std::string received;
    pollfd request = {master, POLLIN, 0};
    char buffer[256];
    while (poll(&request, 1, timeout_ms) > 0 && (request.revents & POLLIN)) {
        const ssize_t count = read(master, buffer, sizeof buffer);
        if (count <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(count));
        timeout_ms = 50;
    }
    return received;
}

std::string line_settings(int slave)
{
    termios settings;
    if (tcgetattr(slave, &settings) != 0)
        return "";
    struct speed_name {
        speed_t speed;
        const char* baud;
    };
    const speed_name speeds[] = {{B1200, "1200"}, {B2400, "2400"},   {B4800, "4800"},
                                 {B9600, "9600"}, {B19200, "19200"}, {B38400, "38400"}};
    std::string text = "?";
    for (const speed_name& known : speeds)
        if (cfgetispeed(&settings) == known.speed)
            text = known.baud;
    const tcflag_t size = settings.c_cflag & CSIZE;
    text += size == CS8 ? " 8" : size == CS7 ? " 7" : size == CS6 ? " 6" : " 5";
    text += !(settings.c_cflag & PARENB) ? "N" : (settings.c_cflag & PARODD) ? "O" : "E";
    text += (settings.c_cflag & CSTOPB) ? "2" : "1";
    if (settings.c_cflag & CRTSCTS)
        text += " rtscts";
    return text;
}

class line {
public:
    explicit line(int connection) : connection_(connection) {}

    void serve()
    {
        char name[128];
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
            return;
        // Raw before anything is sent: bytes already queued keep the form in
        // which they arrived.
        termios settings;
        tcgetattr(slave_, &settings);
        cfmakeraw(&settings);
        tcsetattr(slave_, TCSANOW, &settings);

        const int number = take_com_number();
        const std::string link = dosdevices + "/com" + std::to_string(number);
        unlink(link.c_str());
        if (symlink(name, link.c_str()) == 0 &&
            send_message(connection_, "\\\\.\\COM" + std::to_string(number))) {
            char command = 0;
            std::string payload;
            while (receive_message(connection_, command, payload) && answer(command, payload)) {
            }
        }
        hang_up();
        unlink(link.c_str());
        close(slave_);
        give_back_com_number(number);
    }

private:
    bool answer(char command, const std::string& payload)
    {
        switch (command) {
        case 'S':
            write_all(master_, payload.data(), payload.size());
            return send_message(connection_, "");
        case 'F':
            finish_feed();
            feeder_ = std::thread(
                [this, payload] { write_all(master_, payload.data(), payload.size()); });
            return send_message(connection_, "");
        case 'W':
            finish_feed();
            return send_message(connection_, "");
        case 'P': {
            int count = 0;
            ioctl(slave_, FIONREAD, &count);
            return send_message(connection_, std::to_string(count));
        }
        case 'R':
            return send_message(connection_, received_within(master_, std::atoi(payload.c_str())));
        case 'T':
            return send_message(connection_, line_settings(slave_));
        case 'H':
            hang_up();
            return send_message(connection_, "");
        default:
            return false;
        }
    }

    void finish_feed()
    {
        if (feeder_.joinable())
            feeder_.join();
    }

    void hang_up()
    {
        finish_feed();
        if (master_ >= 0)
            close(master_);
        master_ = -1;
    }

    int connection_;
    int master_ = -1;
    int slave_ = -1;
    std::thread feeder_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: wine_pty_service DOSDEVICES_DIR FIRST_COM_NUMBER\n");
        return 2;
    }
    dosdevices = argv[1];
    first_com_number = std::atoi(argv[2]);

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t address_size = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), address_size) != 0 ||
        listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &address_size) != 0) {
        std::perror("wine_pty_service");
        return 1;
    }
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    for (;;) {
        const int connection = accept(listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        std::thread([connection] {
            line(connection).serve();
            close(connection);
        }).detach();
    }
}
