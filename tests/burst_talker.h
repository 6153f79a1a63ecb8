// A receiver that sends its burst of sentences each time the reader has
// taken the last one, until it is told to stop; its line stays open after,
// as a receiver's that has gone silent.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "pty_receiver.h"
#include "receiver_bursts.h"

class burst_talker {
public:
    burst_talker(pty_receiver& receiver, const std::vector<std::string>& burst)
        : thread_([this, &receiver, block = joined(burst)] {
              while (talking_) {
                  if (receiver.pending() == 0)
                      receiver.send(block);
                  std::this_thread::sleep_for(std::chrono::milliseconds(200));
              }
          })
    {
    }
    ~burst_talker() { stop(); }
    burst_talker(const burst_talker&) = delete;
    burst_talker& operator=(const burst_talker&) = delete;

    void stop()
    {
        talking_ = false;
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::atomic<bool> talking_{true};
    std::thread thread_;
};
