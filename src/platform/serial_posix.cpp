// The Win32 serial calls of the GPS link on POSIX termios.
//
// Provides: CreateFileA for existing devices (\\.\COMn mapped by
// posix_device_path), exclusive when opened without sharing; Get/SetCommState;
// Get/SetCommTimeouts; ReadFile and WriteFile within those time-outs;
// CloseHandle.
// Leaves out: overlapped I/O, security attributes, file flags and template
// files (ignored), creation other than OPEN_EXISTING (fails), comm events,
// escape functions and purging.
//
// How the line settings map:
// - Baud rate, data bits, parity and stop bits go to termios as they are.
// - fBinary: the line is raw (no echo, no line editing, no CR/LF
//   translation, no signals), so every byte passes unchanged.
// - DTR_CONTROL_HANDSHAKE and RTS_CONTROL_HANDSHAKE are input-side
//   handshakes. termios has none of its own: CRTSCTS would also hold our
//   output back on CTS, and a receiver that does not drive CTS would stall
//   it. Both lines are raised at open and stay up, so the receiver always
//   sees a ready host; 480 bytes a second never fill the kernel's buffer.
// - fOutxCtsFlow maps to CRTSCTS; fOutX and fInX to IXON and IXOFF.
// - fAbortOnError: the one line error termios reports is a hang-up (the far
//   end of a pseudo-terminal closed, a Bluetooth link dropped). After it
//   every read and write on the handle fails at once, as on Windows.
// - XonLim, XoffLim, the special characters and the reserved fields have no
//   termios counterpart and are kept only to be read back.
// - The line ignores the modem's carrier (CLOCAL): a receiver need not drive
//   DCD for the port to open and read.
//
// Like the system's, a failed open leaves its reason for GetLastError (an
// errno value here), per thread; the owner of the port tells the user.
#include "platform/serial_api.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

struct port {
    std::string device;
    int fd;
    bool readable;
    bool writable;
    bool line_error;
    DCB settings;
    COMMTIMEOUTS timeouts;
};

struct baud_rate {
    DWORD rate;
    speed_t speed;
};

const baud_rate baud_rates[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

const char com_prefix[] = "\\\\.\\COM";

// The reason of the last failed open on this thread.
thread_local DWORD last_error = 0;

HANDLE fail_open(int error)
{
    last_error = static_cast<DWORD>(error);
    return INVALID_HANDLE_VALUE;
}

port* port_of(HANDLE handle)
{
    return handle == INVALID_HANDLE_VALUE ? nullptr : static_cast<port*>(handle);
}

bool is_terminal(const port& p)
{
    termios settings;
    return tcgetattr(p.fd, &settings) == 0;
}

bool to_speed(DWORD rate, speed_t& speed)
{
    for (const baud_rate& entry : baud_rates) {
        if (entry.rate == rate) {
            speed = entry.speed;
            return true;
        }
    }
    return false;
}

DWORD to_rate(speed_t speed)
{
    for (const baud_rate& entry : baud_rates)
        if (entry.speed == speed)
            return entry.rate;
    return 0;
}

bool character_size(BYTE bits, tcflag_t& size)
{
    switch (bits) {
    case 5:
        size = CS5;
        return true;
    case 6:
        size = CS6;
        return true;
    case 7:
        size = CS7;
        return true;
    case 8:
        size = CS8;
        return true;
    default:
        return false;
    }
}

BYTE data_bits(tcflag_t cflag)
{
    switch (cflag & CSIZE) {
    case CS5:
        return 5;
    case CS6:
        return 6;
    case CS7:
        return 7;
    default:
        return 8;
    }
}

bool build_termios(const DCB& dcb, termios& settings)
{
    speed_t speed;
    tcflag_t size;
    const bool parity_supported = dcb.Parity <= 2;                            // none, odd, even
    const bool stop_bits_supported = dcb.StopBits == 0 || dcb.StopBits == 2;  // one, two
    if (!to_speed(dcb.BaudRate, speed) || !character_size(dcb.ByteSize, size) ||
        !parity_supported || !stop_bits_supported)
        return false;

    cfmakeraw(&settings);
    settings.c_cflag = CREAD | CLOCAL | size;
    if (dcb.Parity != 0)
        settings.c_cflag |= PARENB | (dcb.Parity == 1 ? PARODD : 0);
    if (dcb.StopBits == 2)
        settings.c_cflag |= CSTOPB;
    if (dcb.fOutxCtsFlow)
        settings.c_cflag |= CRTSCTS;
    settings.c_iflag =
        (dcb.fParity ? INPCK : IGNPAR) | (dcb.fOutX ? IXON : 0) | (dcb.fInX ? IXOFF : 0);
    // Reads never block in the kernel; ReadFile waits with poll().
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
    return true;
}

void raise_modem_lines(int fd)
{
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines);  // pseudo-terminals have no modem lines
}

int remaining_ms(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void lose_line(port& p)
{
    p.line_error = true;
}

// Waits until the descriptor is ready for `events`, the deadline passes
// (false, no error) or the line hangs up (false, line_error set).
bool wait_ready(port& p, short events, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        pollfd request = {p.fd, events, 0};
        const int result = poll(&request, 1, timeout_ms < 0 ? -1 : remaining_ms(deadline));
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        if (request.revents & events)
            return true;
        lose_line(p);  // POLLHUP, POLLERR or POLLNVAL without data
        return false;
    }
}

// The time a read may wait for its first byte: the total time-out, or none
// at all when the interval time-out alone says "return what is there".
int read_timeout_ms(const COMMTIMEOUTS& timeouts, DWORD to_read)
{
    if (timeouts.ReadIntervalTimeout == MAXDWORD && timeouts.ReadTotalTimeoutMultiplier == 0 &&
        timeouts.ReadTotalTimeoutConstant == 0)
        return 0;
    const unsigned long long per_byte =
        timeouts.ReadTotalTimeoutMultiplier == MAXDWORD ? 0 : timeouts.ReadTotalTimeoutMultiplier;
    const unsigned long long total = per_byte * to_read + timeouts.ReadTotalTimeoutConstant;
    if (total == 0)
        return -1;
    return total > 0x7fffffff ? 0x7fffffff : static_cast<int>(total);
}

// "FIXWATCH_COMn" for a name "\\.\COMn" (n from 1 to 999), else "".
std::string com_variable(const std::string& win32_name)
{
    const std::string prefix = com_prefix;
    if (win32_name.compare(0, prefix.size(), prefix) != 0)
        return "";
    const std::string number = win32_name.substr(prefix.size());
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
        number.size() > 3 || std::atoi(number.c_str()) < 1)
        return "";
    return "FIXWATCH_COM" + number;
}

}  // namespace

std::string posix_device_path(const std::string& win32_name)
{
    const std::string variable = com_variable(win32_name);
    if (variable.empty())
        return win32_name;
    if (const char* mapped = std::getenv(variable.c_str()))
        return mapped;
    const int number = std::atoi(win32_name.c_str() + std::strlen(com_prefix));
    return "/dev/ttyS" + std::to_string(number - 1);
}

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share_mode, SECURITY_ATTRIBUTES*,
                   DWORD creation, DWORD, HANDLE)
{
    const bool readable = access & GENERIC_READ;
    const bool writable = access & GENERIC_WRITE;
    if (creation != OPEN_EXISTING || (!readable && !writable))
        return fail_open(EINVAL);

    const std::string device = posix_device_path(name);

    const int mode = readable && writable ? O_RDWR : writable ? O_WRONLY : O_RDONLY;
    // Non-blocking: neither the open nor a read may wait on the modem lines.
    const int fd = open(device.c_str(), mode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail_open(errno);

    // TIOCEXCL keeps other users out, but not root; the advisory lock keeps
    // out every other opener that asks for the port exclusively, root too.
    // A tty that is in exclusive mode already (the GPS daemon puts its
    // receiver's there) is held even when root got past it: reading it too
    // would split the receiver's sentences between two readers.
    if (share_mode == 0) {
        int exclusive = 0;
        ioctl(fd, TIOCGEXCL, &exclusive);
        const int error = exclusive ? EBUSY : flock(fd, LOCK_EX | LOCK_NB) != 0 ? errno : 0;
        if (error != 0) {
            close(fd);
            return fail_open(error);
        }
        ioctl(fd, TIOCEXCL);
    }

    port* p = new port{device, fd, readable, writable, false, DCB{}, COMMTIMEOUTS{}};
    p->settings.DCBlength = sizeof(DCB);
    return p;
}

DWORD GetLastError()
{
    return last_error;
}

BOOL GetCommState(HANDLE handle, DCB* dcb)
{
    port* p = port_of(handle);
    termios settings;
    if (!p || !dcb || tcgetattr(p->fd, &settings) != 0)
        return FALSE;
    DCB current = p->settings;
    current.BaudRate = to_rate(cfgetispeed(&settings));
    current.ByteSize = data_bits(settings.c_cflag);
    current.Parity = (settings.c_cflag & PARENB) ? ((settings.c_cflag & PARODD) ? 1 : 2) : 0;
    current.StopBits = (settings.c_cflag & CSTOPB) ? 2 : 0;
    current.fBinary = 1;
    *dcb = current;
    return TRUE;
}

BOOL SetCommState(HANDLE handle, DCB* dcb)
{
    port* p = port_of(handle);
    termios settings = {};
    if (!p || !dcb || !is_terminal(*p) || !build_termios(*dcb, settings))
        return FALSE;
    // TCSANOW, not TCSAFLUSH: bytes that arrived before the port was set up
    // are part of the stream and stay readable.
    if (tcsetattr(p->fd, TCSANOW, &settings) != 0)
        return FALSE;
    raise_modem_lines(p->fd);
    p->settings = *dcb;
    return TRUE;
}

BOOL GetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts)
{
    port* p = port_of(handle);
    if (!p || !timeouts || !is_terminal(*p))
        return FALSE;
    *timeouts = p->timeouts;
    return TRUE;
}

BOOL SetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts)
{
    port* p = port_of(handle);
    if (!p || !timeouts || !is_terminal(*p))
        return FALSE;
    p->timeouts = *timeouts;
    return TRUE;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD to_read, LPDWORD read_count, OVERLAPPED*)
{
    port* p = port_of(handle);
    if (read_count)
        *read_count = 0;
    if (!p || !p->readable || p->line_error || !buffer)
        return FALSE;
    if (to_read == 0)
        return TRUE;
    if (!wait_ready(*p, POLLIN, read_timeout_ms(p->timeouts, to_read)))
        return p->line_error ? FALSE : TRUE;
    for (;;) {
        const ssize_t result = read(p->fd, buffer, to_read);
        if (result > 0) {
            if (read_count)
                *read_count = static_cast<DWORD>(result);
            return TRUE;
        }
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0 && errno == EAGAIN)
            return TRUE;  // woken without data: the same as a time-out
        lose_line(*p);    // end of file or EIO: the far end hung up
        return FALSE;
    }
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD to_write, LPDWORD written, OVERLAPPED*)
{
    port* p = port_of(handle);
    if (written)
        *written = 0;
    if (!p || !p->writable || p->line_error || !buffer)
        return FALSE;
    const int timeout_ms = static_cast<int>(p->timeouts.WriteTotalTimeoutConstant +
                                            p->timeouts.WriteTotalTimeoutMultiplier * to_write);
    const char* bytes = static_cast<const char*>(buffer);
    DWORD done = 0;
    while (done < to_write) {
        const ssize_t result = write(p->fd, bytes + done, to_write - done);
        if (result > 0) {
            done += static_cast<DWORD>(result);
            continue;
        }
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0 && errno == EAGAIN &&
            wait_ready(*p, POLLOUT, timeout_ms > 0 ? timeout_ms : -1))
            continue;
        if (result < 0 && errno != EAGAIN)
            lose_line(*p);
        break;
    }
    if (written)
        *written = done;
    return done == to_write ? TRUE : FALSE;
}

BOOL CloseHandle(HANDLE handle)
{
    port* p = port_of(handle);
    if (!p)
        return FALSE;
    ioctl(p->fd, TIOCNXCL);
    close(p->fd);
    delete p;
    return TRUE;
}
