// A receiver's burst of sentences for one second, with a fix and without
// one, as the status line and the pages are tested with them: on their own
// and through the program end to end.
#pragma once

#include <string>
#include <vector>

#include "sentences.h"

// A 3D fix from four of the five satellites in view, HDOP 0.8.
inline std::vector<std::string> fix_burst()
{
    return {
        checked("GPGGA,123519.000,4807.038,N,01131.000,E,1,04,0.8,545.4,M,46.9,M,,"),
        checked("GPGSA,A,3,04,05,09,12,,,,,,,,,1.5,0.8,1.2"),
        checked("GPGSV,2,1,05,04,40,083,46,05,17,308,41,09,07,344,39,12,63,120,44"),
        checked("GPGSV,2,2,05,24,25,210,30"),
        worked_example,
    };
}

// Three satellites seen, none with a signal, none used; status V.
inline std::vector<std::string> no_fix_burst()
{
    return {
        checked("GPGSA,A,1,,,,,,,,,,,,,,,"),
        checked("GPGSV,1,1,03,04,40,083,,05,17,308,,09,07,344,"),
        checked("GPRMC,123519.000,V,,,,,,,230394,,,N"),
    };
}

// The burst as one block of lines, each with its line end.
inline std::string joined(const std::vector<std::string>& burst)
{
    std::string block;
    for (const std::string& sentence : burst)
        block += sentence + "\r\n";
    return block;
}

// The burst as a sentence feeder takes it: the feeder ends the last line.
inline std::string as_fed(const std::vector<std::string>& burst)
{
    const std::string block = joined(burst);
    return block.substr(0, block.size() - 2);
}
