// The GPS daemon fed by its own replay harness, gpsfake: each capture plays
// on a pseudo-terminal of its own, over and over, to a daemon that listens
// on a private loopback port. Harness and daemon run in a process group of
// their own, which the destructor (or stop()) ends.
#pragma once

#include <string>
#include <vector>

#include "child_process.h"

class gpsfake_process {
public:
    // `cycle_seconds`: the pause between two sentences of a capture.
    explicit gpsfake_process(const std::vector<std::string>& captures,
                             const std::string& cycle_seconds = "0.02");
    ~gpsfake_process() { stop(); }
    gpsfake_process(const gpsfake_process&) = delete;
    gpsfake_process& operator=(const gpsfake_process&) = delete;

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    // The daemon's devices, the pseudo-terminals it reads, from its answer to
    // a watch request; one for each capture once the constructor has returned.
    std::vector<std::string> devices() const;

    // Ends daemon and harness, as a daemon that stops mid-stream.
    void stop();

private:
    bool start(int port, const std::vector<std::string>& captures, const std::string& cycle_seconds);

    int port_ = -1;
    child_process harness_;
};
