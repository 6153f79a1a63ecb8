// The serial port through Wine's COM driver, where it differs from the host
// or shows more; the common serial tests run under Wine too. The port is a
// COM name mapped to a pseudo-terminal on the host.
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
#include <thread>

#include <gtest/gtest.h>

#include "pty_receiver.h"
#include "serial_fixture.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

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
