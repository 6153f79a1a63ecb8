// Text lines out of the bytes a network source receives, cut as the serial
// port cuts them: at each line feed, which is left out, with the carriage
// return kept.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

class line_splitter {
public:
    // Bytes of a stream, in the order received; a line may go on in the
    // next call.
    void add(const char* bytes, std::size_t count);

    // One datagram: its end also ends its last line.
    void add_datagram(const char* bytes, std::size_t count);

    // Ends the line begun, as at the end of a stream.
    void end_line();

    // Takes the oldest whole line; false when there is none.
    bool next_line(std::string& line);

    // Forgets every line, whole or begun.
    void clear();

private:
    std::deque<std::string> lines_;
    std::string partial_;
    bool dropping_ = false;
};
