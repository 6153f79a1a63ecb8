// The words of the search for a receiver, as the status line shows them.
#include "search_words.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(SearchWords, SayThePortAndSpeedTried)
{
    struct tried {
        const char* port;
        unsigned long speed;
        const char* words;
    };
    const tried cases[] = {
        {"COM3", 9600, "looking for the receiver: COM3 at 9600 baud\xE2\x80\xA6"},
        {"COM12", 230400, "looking for the receiver: COM12 at 230400 baud\xE2\x80\xA6"},
        {"/dev/ttyACM0", 4800, "looking for the receiver: /dev/ttyACM0 at 4800 baud\xE2\x80\xA6"},
    };
    for (const tried& c : cases)
        EXPECT_EQ(looking_for_receiver(c.port, c.speed), c.words);
}

TEST(SearchWords, NameThePortsThatSentNothingAndTheWayOut)
{
    struct round {
        std::vector<std::string> ports;
        const char* words;
    };
    const round cases[] = {
        {{"COM3"}, "COM3 sends no NMEA; choose the port in the Receiver menu"},
        {{"COM3", "COM6"}, "none of COM3, COM6 sends NMEA; choose the port in the Receiver menu"},
        {{"COM3", "COM6", "COM7"},
         "none of COM3, COM6, COM7 sends NMEA; choose the port in the Receiver menu"},
        {{"/dev/rfcomm0", "/dev/ttyUSB0"},
         "none of /dev/rfcomm0, /dev/ttyUSB0 sends NMEA; choose the port in the Receiver menu"},
    };
    for (const round& c : cases)
        EXPECT_EQ(no_port_sends_nmea(c.ports), c.words);
}

}  // namespace
