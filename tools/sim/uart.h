// What the reading side of a serial line gets when its UART runs at another
// speed than the sender's.
#pragma once

#include <termios.h>

#include <string>

// The bytes that an 8N1 sender at `sender_baud` sends back to back, as a
// UART at `reader_baud` receives them and the terminal hands them on under
// the reader's input flags `input_flags` (c_iflag). At equal speeds they
// pass unchanged.
std::string as_received(const std::string& bytes, long sender_baud, long reader_baud,
                        tcflag_t input_flags);
