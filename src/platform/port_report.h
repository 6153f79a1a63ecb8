// What a user is told about one receiver source: one line on standard error
// each time its state changes (opened, cannot be opened and why, lost,
// connected, ...), never one per update in the same state. The last state
// said stays readable for the window. A port has one name, its device's
// path, which says where it came from when a FIXWATCH_COMn variable named
// it.
//
// Each source owns its report: a port, a network source, the search for a
// receiver. The thread that reads the source is the only one that uses it.
#pragma once

#include <string>

#include "platform/serial_api.h"

class port_report {
public:
    // `port_name` as the program names the port: a COM name, a device path
    // or a network source.
    explicit port_report(const std::string& port_name);

    // The port as the user knows it: the device path, with where it came
    // from when the environment chose it.
    const std::string& label() const { return label_; }
    const std::string& port_name() const { return port_name_; }

    // The state said last; "" before the first.
    const std::string& last_state() const { return last_; }

    // Says `state` when it differs from the last state said.
    void state(const std::string& state);

    // Opening the port failed with the system's error code `error`, as
    // GetLastError gives it after CreateFileA.
    void open_failed(DWORD error);

    // The last open failed because there is no such port.
    bool absent() const { return absent_; }

    // The port opened, but takes no line settings.
    void not_a_serial_port();

    // The port opened and took its settings: said when it was not open
    // before. True when another program has it open too, which is said:
    // two readers each get part of the sentences. The other programs are
    // looked up once per report.
    bool opened();

    // The open line failed: hung up, unplugged, out of reach.
    void lost();

private:
    std::string port_name_;
    std::string label_;
    std::string last_;
    bool open_ = false;
    bool absent_ = false;
    std::string sharers_;
    bool sharers_known_ = false;
};
