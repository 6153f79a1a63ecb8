#include "net/line_splitter.h"

#include <algorithm>

namespace {

// As the serial reader: a line that never meets a line feed (a sender stuck
// in binary, garbage, a megabyte without one) keeps its first 4096 bytes and
// no more. NMEA sentences are at most 82 bytes.
const std::size_t max_line_length = 4096;

const char line_feed = 10;

}  // namespace

void line_splitter::add(const char* bytes, std::size_t count)
{
    const char* const end = bytes + count;
    while (bytes != end) {
        const char* const feed = std::find(bytes, end, line_feed);
        if (!dropping_) {
            const std::size_t room = max_line_length - partial_.size();
            partial_.append(bytes, std::min(room, static_cast<std::size_t>(feed - bytes)));
        }
        if (feed == end) {
            if (partial_.size() == max_line_length && !dropping_) {
                lines_.push_back(partial_);
                partial_.clear();
                dropping_ = true;
            }
            return;
        }
        if (dropping_)
            dropping_ = false;
        else
            lines_.push_back(partial_);
        partial_.clear();
        bytes = feed + 1;
    }
}

void line_splitter::add_datagram(const char* bytes, std::size_t count)
{
    add(bytes, count);
    end_line();
}

void line_splitter::end_line()
{
    if (!partial_.empty())
        lines_.push_back(partial_);
    partial_.clear();
    dropping_ = false;
}

bool line_splitter::next_line(std::string& line)
{
    if (lines_.empty())
        return false;
    line = std::move(lines_.front());
    lines_.pop_front();
    return true;
}

void line_splitter::clear()
{
    lines_.clear();
    partial_.clear();
    dropping_ = false;
}
