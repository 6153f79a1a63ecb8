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
    // A receiver that talks at `talks_at` (B9600, say) gives the sentence
    // only while the line is at that speed; at any other the reader gets
    // bytes that make no sentence, as from a UART at the wrong speed. At 0
    // it gives the sentence at any speed.
    explicit sentence_feeder(const std::string& sentence, speed_t talks_at = 0);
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
    speed_t talks_at_;
    std::atomic<bool> stop_{false};
    std::atomic<int> sent_{0};
    std::thread thread_;
};
