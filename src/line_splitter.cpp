#include "line_splitter.h"

#include <algorithm>

namespace {

const char line_feed = 10;

}  // namespace

void line_splitter::add(const char* bytes, std::size_t count)
{
    const char* const end = bytes + count;
    while (bytes != end) {
        const char* const feed = std::find(bytes, end, line_feed);
        if (!dropping_) {
            const std::size_t room = max_line_length - partial_.size();
            const std::size_t length = static_cast<std::size_t>(feed - bytes);
            if (length > room) {
                partial_.append(bytes, std::min(length, kept_cut_length));
                drop(partial_);
                dropping_ = true;
                partial_.clear();
            } else {
                partial_.append(bytes, length);
            }
        }
        if (feed == end)
            return;
        if (!dropping_)
            lines_.push_back(partial_);
        dropping_ = false;
        partial_.clear();
        bytes = feed + 1;
    }
}

void line_splitter::add_datagram(const char* bytes, std::size_t count)
{
    add(bytes, count);
    if (!partial_.empty())
        lines_.push_back(partial_);
    partial_.clear();
    dropping_ = false;
}

void line_splitter::cut()
{
    if (!partial_.empty())
        drop(partial_);
    partial_.clear();
    dropping_ = false;
}

void line_splitter::drop(const std::string& part)
{
    ++dropped_;
    if (cut_lines_.size() == kept_cut_lines)
        cut_lines_.pop_front();
    cut_lines_.push_back(part.substr(0, kept_cut_length));
}

bool line_splitter::next_cut_line(std::string& part)
{
    if (cut_lines_.empty())
        return false;
    part = std::move(cut_lines_.front());
    cut_lines_.pop_front();
    return true;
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
