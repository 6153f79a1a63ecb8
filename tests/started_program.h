// A program started as a user starts it, its standard output and error kept
// in files, for the tests that run the build's programs from the outside.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

class started_program {
public:
    explicit started_program(std::vector<std::string> arguments);
    ~started_program();
    started_program(const started_program&) = delete;
    started_program& operator=(const started_program&) = delete;

    // Waits for the program's end; its exit code, or -1 if a signal ended it.
    int exit_code();
    void stop();
    bool running() const;
    void signal(int signal_number) const;
    std::string out() const;
    std::string err() const;

private:
    std::FILE* out_;
    std::FILE* err_;
    pid_t pid_;
};
