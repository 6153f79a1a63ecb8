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

TEST(SerialPort, PauseLongerThanTheTimeOutSplitsTheLine)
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

TEST(SerialPort, CapsALineThatNeverEnds)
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
