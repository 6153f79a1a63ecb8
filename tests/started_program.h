// A program started as a user starts it, its standard output and error kept
// in files, for the tests that run the build's programs from the outside.
// It keeps what it is told to remember in a settings folder of the test's,
// never in the user's. Owned by the test's thread.
#pragma once

#include <cstdio>
#include <string>

#include "child_process.h"

class started_program {
public:
    // Starts the command with its standard output and error sent to the
    // files; throws as child_process does.
    explicit started_program(child_command command);
    ~started_program();
    started_program(const started_program&) = delete;
    started_program& operator=(const started_program&) = delete;

    // Waits for the program's end, for two minutes at most, then ends it: a
    // program that hangs fails its test and does not hold up the others.
    // Its exit code, or -1 if a signal ended it.
    int exit_code();
    void stop();
    bool running();
    void signal(int signal_number);
    std::string out() const;
    std::string err() const;

private:
    std::string config_;
    std::FILE* out_;
    std::FILE* err_;
    child_process process_;
};
