// Standard error of the test process, kept in a file from construction on,
// for a test to read what the code under test said there.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

class stderr_capture {
public:
    stderr_capture() : file_(std::tmpfile()), saved_(dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        dup2(fileno(file_), STDERR_FILENO);
    }
    ~stderr_capture()
    {
        restore();
        std::fclose(file_);
    }
    stderr_capture(const stderr_capture&) = delete;
    stderr_capture& operator=(const stderr_capture&) = delete;

    // The lines said so far, without their line feeds.
    std::vector<std::string> lines()
    {
        std::fflush(stderr);
        std::vector<std::string> lines;
        std::rewind(file_);
        char text[512];
        while (std::fgets(text, sizeof text, file_)) {
            lines.push_back(text);
            lines.back().pop_back();
        }
        std::fseek(file_, 0, SEEK_END);
        return lines;
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }

    std::FILE* file_;
    int saved_;
};
