// The serial port on POSIX termios: the line settings the terminal gets, the
// exclusive open, devices that are not terminals, the write-only port, a
// hang-up, and the Windows port names.
#include "serial.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "pty_receiver.h"
#include "serial_fixture.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

TEST(SerialPort, SetsTheReceiverLineSettings)
{
    pty_receiver receiver;
    open_port port(receiver.path());
    ASSERT_TRUE(port->ready);
    const int fd = open(receiver.path().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    termios settings;
    ASSERT_EQ(tcgetattr(fd, &settings), 0);
    close(fd);
    EXPECT_EQ(cfgetispeed(&settings), B4800);
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_FALSE(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_FALSE(settings.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP));
    EXPECT_FALSE(settings.c_oflag & OPOST);
}

TEST(SerialPort, DeviceThatIsNotATerminalFailsAtTheLineSettings)
{
    for (const char* path : {"/dev/null", "/etc/hostname"}) {
        serial_port port(false, path);
        EXPECT_FALSE(port.ready) << path;
        EXPECT_NE(port.handle, INVALID_HANDLE_VALUE) << path;
        port.close_port();
    }
}

TEST(SerialPort, OpensExclusively)
{
    pty_receiver receiver;
    {
        open_port first(receiver.path());
        ASSERT_TRUE(first->ready);
        open_port second(receiver.path());
        EXPECT_FALSE(second->ready);
        EXPECT_EQ(second->handle, INVALID_HANDLE_VALUE);
    }
    open_port after_close(receiver.path());
    EXPECT_TRUE(after_close->ready);
}

TEST(SerialPort, WriteModePortWritesAndNeverReads)
{
    pty_receiver receiver;
    receiver.send("waiting\n");
    open_port port(receiver.path(), true);
    ASSERT_TRUE(port->ready);
    const auto start = steady_clock::now();
    EXPECT_EQ(port->get(), "");
    EXPECT_LT(elapsed_since(start), milliseconds(400));
    port->put("$GPRMC,1\r\n");
    EXPECT_EQ(receiver.receive(1000), "$GPRMC,1\r\n");
}

TEST(SerialPort, HangUpEndsTheLineAndLaterReadsFailAtOnce)
{
    pty_receiver receiver;
    open_port port(receiver.path());
    receiver.send("$GP");
    std::thread drop([&receiver] {
        std::this_thread::sleep_for(milliseconds(100));
        receiver.hang_up();
    });
    const std::string first = port->get();
    drop.join();
    EXPECT_TRUE(first == "$GP" || first.empty()) << first;
    const auto start = steady_clock::now();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(port->get(), "");
    EXPECT_LT(elapsed_since(start), milliseconds(400));
}

TEST(SerialPort, ComNamesMapToDevices)
{
    setenv("FIXWATCH_COM7", "/dev/rfcomm0", 1);
    unsetenv("FIXWATCH_COM5");
    EXPECT_EQ(posix_device_path("\\\\.\\COM7"), "/dev/rfcomm0");
    EXPECT_EQ(posix_device_path("\\\\.\\COM5"), "/dev/ttyS4");
    EXPECT_EQ(posix_device_path("\\\\.\\COM1"), "/dev/ttyS0");
    EXPECT_EQ(posix_device_path("/dev/pts/3"), "/dev/pts/3");
    EXPECT_EQ(posix_device_path("COM5"), "COM5");
    EXPECT_EQ(posix_device_path("\\\\.\\COM"), "\\\\.\\COM");
    EXPECT_EQ(posix_device_path("\\\\.\\COM0"), "\\\\.\\COM0");
    unsetenv("FIXWATCH_COM7");
}

TEST(SerialPort, ComNameReachesTheMappedDevice)
{
    pty_receiver receiver;
    setenv("FIXWATCH_COM9", receiver.path().c_str(), 1);
    receiver.send("mapped\n");
    open_port port("\\\\.\\COM9");
    unsetenv("FIXWATCH_COM9");
    ASSERT_TRUE(port->ready);
    EXPECT_EQ(port->get(), "mapped");
}

}  // namespace
