// A pseudo-terminal standing in for a GPS receiver: what the test sends on
// the master side arrives on the slave side, which the code under test opens
// by its path like any serial device. Under Wine the pseudo-terminal lives on
// the host, in wine_pty_service, and path() is the COM port mapped to it.
#pragma once

#ifndef _WIN32
#include <termios.h>
#endif

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

class pty_receiver {
public:
    pty_receiver();
    ~pty_receiver();
    pty_receiver(const pty_receiver&) = delete;
    pty_receiver& operator=(const pty_receiver&) = delete;

    const std::string& path() const { return path_; }

    // Sends the bytes and returns once they are written. The line holds
    // about 4 KiB; send more with feed().
    void send(const std::string& bytes);
    void send_line(const std::string& sentence) { send(sentence + "\r\n"); }

    // Sends the bytes from a thread of their own, so that the reader can
    // drain the line meanwhile; finish_feed() waits for the last byte.
    void feed(std::string bytes);
    void finish_feed();

    // Bytes received on the line and not read yet.
    int pending() const;

    // What the other side wrote to the line, as far as it arrives within
    // the time given.
    std::string receive(int timeout_ms);

    // Closes the master side, as a receiver that drops the link.
    void hang_up();

#ifdef _WIN32
    // The line settings as the host's terminal driver holds them, e.g.
    // "4800 8N1", with " rtscts" for hardware flow control.
    std::string line_settings();

private:
    std::string request(char command, const std::string& payload = "") const;
    std::uintptr_t service_;
#else
    // Sends as much of the bytes as the line takes at once, and returns how
    // many it took; not while feed() runs. For a talker that never stops:
    // once the line is full, the kernel lets a waiting send() go on only
    // while someone reads, so a reader that closes the line part way
    // through a send() would leave it waiting for good.
    std::size_t send_what_fits(const std::string& bytes);
    // The speed that the code under test put on the line.
    speed_t speed() const;
    // Whether the line is in exclusive mode, as a reader holding it puts it.
    bool in_exclusive_mode() const;

private:
    int master_;
    int slave_;
    std::thread feeder_;
#endif
    std::string path_;
};
