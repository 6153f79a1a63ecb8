#include "uart.h"

#include <cstdint>
#include <numeric>

namespace {

const int bits_per_frame = 10;  // start bit, eight data bits, stop bit

// The level of the sent line: each byte a frame of a low start bit, the data
// bits least significant first and a high stop bit, the frames back to back;
// the line idles high before and after. Time runs in ticks, a whole number
// of them to a sent bit and to half a received bit.
struct sent_line {
    const std::string& bytes;
    std::int64_t ticks_per_bit;

    std::int64_t end_bit() const
    {
        return static_cast<std::int64_t>(bytes.size()) * bits_per_frame;
    }

    bool high_in_bit(std::int64_t bit) const
    {
        if (bit < 0 || bit >= end_bit())
            return true;
        const int position = bit % bits_per_frame;
        if (position == 0)
            return false;  // start bit
        if (position == bits_per_frame - 1)
            return true;  // stop bit
        const auto byte = static_cast<unsigned char>(bytes[bit / bits_per_frame]);
        return (byte >> (position - 1)) & 1;
    }

    bool high_at(std::int64_t tick) const { return high_in_bit(tick / ticks_per_bit); }

    // The level changes only where two sent bits meet: the tick of the first
    // fall from high to low at the start of `first_bit` or later, or -1 when
    // the line stays high from there on.
    std::int64_t falling_edge_from(std::int64_t first_bit) const
    {
        for (std::int64_t bit = first_bit; bit < end_bit(); ++bit)
            if (high_in_bit(bit - 1) && !high_in_bit(bit))
                return bit * ticks_per_bit;
        return -1;
    }

    // The next fall strictly after `tick`, for a receiver that hunts for a
    // start bit from then on.
    std::int64_t falling_edge_after(std::int64_t tick) const
    {
        return falling_edge_from(tick / ticks_per_bit + 1);
    }
};

// What the terminal (Linux n_tty) makes of one received frame. A frame whose
// stop bit is low is a break when all its data bits are low too, else a
// framing error; the marks that PARMRK would add are left out, as no reader
// of the simulated line asks for them.
void hand_on(unsigned char data, bool stop_high, tcflag_t input_flags, std::string& received)
{
    if (stop_high) {
        received += static_cast<char>(data);
        return;
    }
    if (data == 0) {
        // Ignored under IGNBRK, a signal instead of data under BRKINT.
        if (!(input_flags & (IGNBRK | BRKINT)))
            received += '\0';
        return;
    }
    // Framing errors count only under INPCK; without it the byte is handed
    // on as sampled.
    if (!(input_flags & INPCK))
        received += static_cast<char>(data);
    else if (!(input_flags & IGNPAR))
        received += '\0';
}

}  // namespace

std::string as_received(const std::string& bytes, long sender_baud, long reader_baud,
                        tcflag_t input_flags)
{
    const long common = std::gcd(sender_baud, reader_baud);
    const sent_line line{bytes, 2 * reader_baud / common};
    const std::int64_t half_bit = sender_baud / common;  // of the reader's UART
    std::string received;
    std::int64_t start = line.falling_edge_from(0);
    while (start >= 0) {
        // A start bit that is high again at its middle was a glitch.
        if (line.high_at(start + half_bit)) {
            start = line.falling_edge_after(start + half_bit);
            continue;
        }
        unsigned char data = 0;
        for (int i = 0; i < 8; ++i)
            if (line.high_at(start + (2 * i + 3) * half_bit))
                data |= 1u << i;
        const std::int64_t stop = start + 19 * half_bit;
        hand_on(data, line.high_at(stop), input_flags, received);
        start = line.falling_edge_after(stop);
    }
    return received;
}
