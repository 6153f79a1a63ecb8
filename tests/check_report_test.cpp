// The report of fixwatch-check from a receiver's state: where it was found,
// the speed only where there is a line speed, and the used satellites where
// the receiver sends no GSA.
#include "check_report.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sentences.h"

namespace {

// One case of the report: the source the report is for, the port name the search left in the
// device, the sentences fed to it, and pieces of text that must and must not appear in the report.
struct report_case {
    const char* what;
    gps_source source;
    std::string port_name;  // the port read, as the search left it
    std::vector<std::string> sentences;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

// A GGA and a GSV but no GSA, so the used count can only come from GGA's own field, 07, which the
// report must show as "7 used (as GGA counts them)"; worked_example follows them.
const std::string no_gsa_fix[] = {
    checked("GPGGA,123519.000,4807.038,N,01131.000,E,1,07,0.9,545.4,M,46.9,M,,"),
    checked("GPGSV,1,1,02,04,40,120,44,05,30,240,38"),
    worked_example,
};

TEST(CheckReport, SaysWhereTheReceiverIsAndWhatItsFixUses)
{
    const std::vector<std::string> fix(std::begin(no_gsa_fix), std::end(no_gsa_fix));
    const report_case cases[] = {
        {"a named port at a given speed",
         {"/dev/ttyACM0", 9600},
         "/dev/ttyACM0",
         fix,
         {"Receiver:      /dev/ttyACM0\n", "Speed:         9600 baud (as given)\n",
          "Satellites:    2 seen, 7 used (as GGA counts them)\n", "Altitude:      545.4 m\n",
          "Verdict:       the receiver has a fix\n"},
         {"search"}},
        {"found by the search",
         {"", find_the_speed},
         "/dev/ttyUSB0",
         fix,
         {"Receiver:      /dev/ttyUSB0 (found by the search)\n",
          "Speed:         4800 baud (found)\n"},
         {}},
        {"the last port the search tried, silent",
         {"", find_the_speed},
         "/dev/ttyUSB0",
         {},
         {"Receiver:      /dev/ttyUSB0 (the last port the search tried)\n",
          "Verdict:       no NMEA\n"},
         {"Speed:", "Fix:"}},
        {"a network source has no line speed",
         {"tcp://127.0.0.1:10110", find_the_speed},
         "tcp://127.0.0.1:10110",
         fix,
         {"Receiver:      tcp://127.0.0.1:10110\n"},
         {"Speed:"}},
    };
    for (const report_case& c : cases) {
        gps_device receiver(c.source);
        // Set directly, as the search would leave it, since no search runs here.
        receiver.port_name = c.port_name;
        for (const std::string& sentence : c.sentences)
            receiver.decode_line(sentence + "\r");
        const std::string report =
            check_report(receiver, std::chrono::seconds(10), std::chrono::steady_clock::now());
        for (const std::string& part : c.present)
            EXPECT_NE(report.find(part), std::string::npos) << c.what << ": " << part << " in\n"
                                                            << report;
        for (const std::string& part : c.absent)
            EXPECT_EQ(report.find(part), std::string::npos) << c.what << ": " << part << " in\n"
                                                            << report;
    }
}

}  // namespace
