#include "sentence_feeder.h"

#include <chrono>

using namespace std::chrono_literals;

sentence_feeder::sentence_feeder(const std::string& sentence, speed_t talks_at)
    : line_size_(sentence.size() + 2), talks_at_(talks_at),
      thread_([this, sentence] { feed(sentence); })
{
}

sentence_feeder::~sentence_feeder()
{
    stop_ = true;
    thread_.join();
}

void sentence_feeder::feed(const std::string& sentence)
{
    while (!stop_) {
        if (receiver_.pending() == 0) {
            const bool heard = talks_at_ == 0 || receiver_.speed() == talks_at_;
            receiver_.send_line(heard ? sentence : std::string(sentence.size(), '\xF8'));
            ++sent_;
            // The terminal passes written bytes on to the reading side a
            // moment later; until they arrive the line only looks empty,
            // and writing again would put a second sentence on it.
            const auto limit = std::chrono::steady_clock::now() + 100ms;
            while (!stop_ && receiver_.pending() == 0 && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(100us);
        } else {
            std::this_thread::sleep_for(1ms);
        }
    }
}
