// The simulated receiver as a process of its own, behind a link path that no
// other test uses; stopped with SIGTERM when this ends.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class simulator_process {
public:
    explicit simulator_process(std::vector<std::string> options);
    ~simulator_process();
    simulator_process(const simulator_process&) = delete;
    simulator_process& operator=(const simulator_process&) = delete;

    const std::string& link() const { return link_; }
    bool link_exists() const;
    // Sends SIGTERM and returns the wait status.
    int stop();

private:
    std::string link_;
    pid_t pid_;
};
