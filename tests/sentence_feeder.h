// Keeps one sentence waiting on a pseudo-terminal, as a receiver that talks
// faster than the program reads: each poll then finds its sentence at once.
// A silent line would hold every poll for fifty half-second waits.
#pragma once

#include <termios.h>

#include <atomic>
#include <string>
#include <thread>

#include "pty_receiver.h"

class sentence_feeder {
public:
    explicit sentence_feeder(const std::string& sentence);
    ~sentence_feeder();
    sentence_feeder(const sentence_feeder&) = delete;
    sentence_feeder& operator=(const sentence_feeder&) = delete;

    const std::string& path() const { return receiver_.path(); }
    // Sentences the program has taken, and the one waiting.
    int sent() const { return sent_; }
    // Bytes on the line that the program has not read yet.
    int pending() const { return receiver_.pending(); }
    // Bytes the program has read, exact once the last sentence written has
    // reached the reading side.
    int taken() const { return sent_ * static_cast<int>(line_size_) - pending(); }
    // The speed that the program put on the line.
    speed_t speed() const { return receiver_.speed(); }

private:
    void feed(const std::string& sentence);

    pty_receiver receiver_;
    std::size_t line_size_;
    std::atomic<bool> stop_{false};
    std::atomic<int> sent_{0};
    std::thread thread_;
};
