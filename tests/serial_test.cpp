// The serial port over a real line: what one get() returns, its time-out,
// and the port that does not open. The same tests run on the host and, for
// the Windows build, under Wine.
#include "serial.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "pty_receiver.h"
#include "serial_fixture.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

TEST(SerialPort, ReturnsOneLineAtATimeWithItsCarriageReturn)
{
    pty_receiver receiver;
    receiver.send("AB\r\n$GPGGA,1\r\n");
    open_port port(receiver.path());
    ASSERT_TRUE(port->ready);
    EXPECT_EQ(port->get(), "AB\r");
    EXPECT_EQ(port->get(), "$GPGGA,1\r");
}

TEST(SerialPort, KeepsNulAndHighBytes)
{
    pty_receiver receiver;
    const std::string line("A\0B\x80\xff\x7f\r", 7);
    receiver.send(line + "\n");
    open_port port(receiver.path());
    EXPECT_EQ(port->get(), line);
}

TEST(SerialPort, SilentReceiverGivesAnEmptyLineAfterTheTimeOut)
{
    pty_receiver receiver;
    open_port port(receiver.path());
    const auto start = steady_clock::now();
    EXPECT_EQ(port->get(), "");
    EXPECT_GE(elapsed_since(start), milliseconds(450));
}

// Both halves of a sentence broken by a pause are dropped: the first could
// read as a whole sentence without a checksum, and the second starts
// nowhere.
TEST(SerialPort, PauseLongerThanTheTimeOutDropsTheLine)
{
    pty_receiver receiver;
    open_port port(receiver.path());
    receiver.send("$GPRMC,235959.000,A,5130.1");
    std::thread late_half([&receiver] {
        std::this_thread::sleep_for(milliseconds(800));
        receiver.send("234,N,00007.5678,W,0.0,0.0,010125,,\r\n$GPR\r\n");
    });
    EXPECT_EQ(port->get(), "");
    EXPECT_EQ(port->lines.dropped(), 1u);
    late_half.join();
    EXPECT_EQ(port->get(), "234,N,00007.5678,W,0.0,0.0,010125,,\r")
        << "the tail is a line of its own, and no sentence";
    EXPECT_EQ(port->get(), "$GPR\r");
}

TEST(SerialPort, DropsALineThatNeverEnds)
{
    pty_receiver receiver;
    open_port port(receiver.path());
    receiver.feed(std::string(10000, 'x') + "\nnext\n");
    EXPECT_EQ(port->get(), "next");
    EXPECT_EQ(port->lines.dropped(), 1u);
    receiver.finish_feed();
}

TEST(SerialPort, MissingPortIsNotReadyAndHarmless)
{
    open_port port(missing_port_name);
    EXPECT_FALSE(port->ready);
    EXPECT_EQ(port->handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(port->get(), "");
}

TEST(SerialPort, ReadPortIgnoresPut)
{
    pty_receiver receiver;
    open_port port(receiver.path());
    port->put("nothing\r\n");
    EXPECT_EQ(receiver.receive(200), "");
}

}  // namespace
