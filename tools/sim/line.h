// The serial line of the simulated receiver: a pseudo-terminal behind a
// stable link path, or a real serial port, written at the pace of a line at
// the receiver's speed.
#pragma once

#include <memory>
#include <string>

class serial_port;

class line {
public:
    // A pseudo-terminal whose slave side `link_path` names, set to `baud`
    // until a reader sets it otherwise.
    line(std::string link_path, long baud);
    // A real serial port, opened for writing at `baud`, 8N1.
    static std::unique_ptr<line> on_device(const std::string& device, long baud);
    ~line();
    line(const line&) = delete;
    line& operator=(const line&) = delete;

    // Sends the bytes at a tenth of the baud rate a second, as the line
    // delivers them with a start and a stop bit; returns early when `stop`
    // turns true. On a pseudo-terminal whose reader has set another speed,
    // the reader gets what its UART would make of them instead; each new
    // speed the reader sets is reported on standard output as
    // "reader at N baud".
    void send(const std::string& bytes, const volatile bool& stop);

    // The link drops (the far end sees a hang-up) and its path goes, as an
    // unplugged receiver's device does; it comes back behind the same path.
    // A path left pointing at the closed pseudo-terminal would lead a reader
    // to whichever program's terminal gets its number next.
    void hang_up();
    void come_back();

    const std::string& path() const { return link_path_; }

private:
    explicit line(long baud);
    std::string as_read(const std::string& sent);
    void deliver(const std::string& bytes, long long duration_us, const volatile bool& stop);
    void write_now(const char* bytes, std::size_t count);
    bool reader_attached() const;

    long baud_;
    long reader_baud_;
    std::string link_path_;
    int master_ = -1;
    std::unique_ptr<serial_port> device_;
};
