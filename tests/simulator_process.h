// The simulated receiver as a process of its own, behind a link path that no
// other test uses; stopped with SIGTERM when this ends. The options go to
// fixwatch-sim as they are, e.g. {"--baud", "9600", "--talker", "GN"}.
#pragma once

#include <string>
#include <vector>

#include "child_process.h"

class simulator_process {
public:
    explicit simulator_process(std::vector<std::string> options);
    ~simulator_process();
    simulator_process(const simulator_process&) = delete;
    simulator_process& operator=(const simulator_process&) = delete;

    const std::string& link() const { return link_; }
    bool link_exists() const;
    // The speeds that the reading side has set on the line so far, in order,
    // as the simulator saw them at the start of each second of sending.
    std::vector<long> reader_speeds() const;
    // Sends SIGTERM and returns the wait status.
    int stop();

private:
    std::string directory_;
    std::string link_;
    std::string report_;  // the simulator's standard output
    child_process process_;
};
