// The serial port through Wine's COM driver: the port is a COM name mapped to
// a pseudo-terminal on the host.
//
// Wine passes the RTS handshake on to the host line as hardware flow control,
// which a pseudo-terminal accepts but has no modem lines to act on.
//
// What Wine cannot show, and so is not tested here:
// - the DTR handshake and fAbortOnError: Wine accepts them and drops them
//   (GetCommState reports DTR enabled and no abort on error), so reads never
//   start failing after a line error;
// - the exclusive open: Wine lets a second handle open a COM port that is
//   already open;
// - a port opened for writing only: Wine refuses to read its line settings
//   (access denied), so it never becomes ready;
// - a receiver that drops the link: Wine's reads on the hung-up line still
//   wait out the time-out and then succeed with no byte, where the host
//   fails them at once.
#include "serial.h"

#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "pty_receiver.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

struct open_port {
    std::unique_ptr<serial_port> port;
    explicit open_port(const std::string& name, bool write_mode = false)
        : port(new serial_port(write_mode, name)) {}
    ~open_port() { port->close_port(); }
    serial_port* operator->() { return port.get(); }
};

milliseconds elapsed_since(steady_clock::time_point start)
{
    return std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
}

TEST(WineSerialPort, ReturnsOneLineAtATimeWithItsCarriageReturn)
{
    pty_receiver receiver;
    receiver.send("AB\r\n$GPGGA,1\r\n");
    open_port port(receiver.path());
    ASSERT_TRUE(port->ready);
    EXPECT_EQ(port->get(), "AB\r");
    EXPECT_EQ(port->get(), "$GPGGA,1\r");
}

TEST(WineSerialPort, KeepsNulAndHighBytes)
{
    pty_receiver receiver;
    const std::string line("A\0B\x80\xff\x7f\r", 7);
    receiver.send(line + "\n");
    open_port port(receiver.path());
    EXPECT_EQ(port->get(), line);
}

TEST(WineSerialPort, SetsTheReceiverLineSettingsOnTheLine)
{
    pty_receiver receiver;
    open_port port(receiver.path());
    ASSERT_TRUE(port->ready);
    EXPECT_EQ(receiver.line_settings(), "4800 8N1 rtscts");

    DCB dcb = {};
    dcb.DCBlength = sizeof(DCB);
    ASSERT_TRUE(GetCommState(port->handle, &dcb));
    EXPECT_EQ(dcb.BaudRate, 4800u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, NOPARITY);
    EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
    EXPECT_EQ(dcb.fOutX, 0u);
    EXPECT_EQ(dcb.fInX, 0u);

    COMMTIMEOUTS timeouts = {};
    ASSERT_TRUE(GetCommTimeouts(port->handle, &timeouts));
    EXPECT_EQ(timeouts.ReadIntervalTimeout, MAXDWORD);
    EXPECT_EQ(timeouts.ReadTotalTimeoutMultiplier, MAXDWORD);
    EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 500u);
    EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, 500u);
}

TEST(WineSerialPort, SilentReceiverGivesAnEmptyLineAfterTheTimeOut)
{
    pty_receiver receiver;
    open_port port(receiver.path());
    const auto start = steady_clock::now();
    EXPECT_EQ(port->get(), "");
    EXPECT_GE(elapsed_since(start), milliseconds(450));
}

TEST(WineSerialPort, PauseLongerThanTheTimeOutSplitsTheLine)
{
    pty_receiver receiver;
    open_port port(receiver.path());
    receiver.send("$GPR");
    std::thread late_half([&receiver] {
        std::this_thread::sleep_for(milliseconds(800));
        receiver.send("MC\r\n");
    });
    EXPECT_EQ(port->get(), "$GPR");
    late_half.join();
    EXPECT_EQ(port->get(), "MC\r");
}

TEST(WineSerialPort, CapsALineThatNeverEnds)
{
    pty_receiver receiver;
    open_port port(receiver.path());
    receiver.feed(std::string(10000, 'x') + "\nnext\n");
    EXPECT_EQ(port->get(), std::string(4096, 'x'));
    EXPECT_EQ(port->get(), std::string(4096, 'x'));
    EXPECT_EQ(port->get(), std::string(10000 - 2 * 4096, 'x'));
    EXPECT_EQ(port->get(), "next");
    receiver.finish_feed();
}

TEST(WineSerialPort, UnmappedPortIsNotReadyAndHarmless)
{
    open_port port("\\\\.\\COM250");
    EXPECT_FALSE(port->ready);
    EXPECT_EQ(port->handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(port->get(), "");
}

TEST(WineSerialPort, WriteModePortWritesAndNeverReads)
{
    pty_receiver receiver;
    receiver.send("waiting\n");
    open_port port(receiver.path(), true);
    ASSERT_NE(port->handle, INVALID_HANDLE_VALUE);
    const auto start = steady_clock::now();
    EXPECT_EQ(port->get(), "");
    EXPECT_LT(elapsed_since(start), milliseconds(400));
    port->put("$GPRMC,1\r\n");
    EXPECT_EQ(receiver.receive(1000), "$GPRMC,1\r\n");
}

TEST(WineSerialPort, ReadPortIgnoresPut)
{
    pty_receiver receiver;
    open_port port(receiver.path());
    port->put("nothing\r\n");
    EXPECT_EQ(receiver.receive(200), "");
}

TEST(WineSerialPort, HangUpEndsTheLineWithEmptySuccessfulReads)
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
    EXPECT_EQ(port->get(), "");
    char byte = 0;
    DWORD count = 1;
    EXPECT_TRUE(ReadFile(port->handle, &byte, 1, &count, nullptr));
    EXPECT_EQ(count, 0u);
}

}  // namespace
