// Text lines out of the bytes a receiver's source delivers, the one line
// cutter of every source (serial port, TCP, UDP, the GPS daemon): a line is
// the bytes up to a line feed, which is left out, with the carriage return
// kept. Only whole lines come out. A line that the source breaks off before
// its line feed (a read time-out, a hang-up, a lost connection, the end of
// the stream) or that runs past the length cap is dropped and counted: its
// start alone can look like a valid sentence without a checksum. What
// arrived of it is kept apart, to be shown as a cut line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class line_splitter {
public:
    // NMEA sentences are at most 82 bytes; a line that never meets a line
    // feed (a sender stuck in binary, garbage) is dropped at this length.
    static const std::size_t max_line_length = 4096;
    // Of a dropped line, this much is kept to be shown: more than a whole
    // sentence, and enough of garbage to tell what it is.
    static constexpr std::size_t kept_cut_length = 128;
    // Dropped lines not yet taken are kept up to this many, the latest;
    // older ones are only counted.
    static constexpr std::size_t kept_cut_lines = 20;

    // Bytes of a stream, in the order received; a line may go on in the
    // next call.
    void add(const char* bytes, std::size_t count);

    // One datagram: it arrives whole, so its end also ends its last line.
    void add_datagram(const char* bytes, std::size_t count);

    // The stream broke off: the line begun, if any, is dropped.
    void cut();

    // Takes the oldest whole line; false when there is none.
    bool next_line(std::string& line);

    // True while part of a line has arrived without its line feed.
    bool line_begun() const { return !partial_.empty() || dropping_; }

    // Lines dropped so far: cut off, or past the length cap.
    std::uint64_t dropped() const { return dropped_; }

    // Takes the oldest dropped line kept, as far as it arrived (at most
    // kept_cut_length bytes of it); false when there is none.
    bool next_cut_line(std::string& part);

    // Forgets every line, whole or begun, without counting them. The
    // dropped lines kept stay, as they are counted already.
    void clear();

private:
    void drop(const std::string& part);

    std::deque<std::string> lines_;
    std::deque<std::string> cut_lines_;
    std::string partial_;
    bool dropping_ = false;
    std::uint64_t dropped_ = 0;
};
