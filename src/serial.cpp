#include "serial.h"

namespace {

void set_line_settings(DCB& dcb, unsigned long baud_rate)
{
    dcb.BaudRate = static_cast<DWORD>(baud_rate);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = 1;
    dcb.fParity = 0;
    dcb.fOutxCtsFlow = 0;
    dcb.fOutxDsrFlow = 0;
    dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
    dcb.fDsrSensitivity = 0;
    dcb.fTXContinueOnXoff = 1;
    dcb.fOutX = 0;
    dcb.fInX = 0;
    dcb.fErrorChar = 0;
    dcb.fNull = 0;
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    dcb.fAbortOnError = 1;
    dcb.wReserved = 0;
    dcb.XonLim = 20;
    dcb.XoffLim = 50;
    dcb.XonChar = 0;
    dcb.XoffChar = 0;
    dcb.ErrorChar = 0;
    dcb.EofChar = 0;
    dcb.EvtChar = 0;
    dcb.wReserved1 = 0;
}

// A read returns a waiting byte at once, otherwise waits up to 500 ms for
// the first one and then succeeds with a count of 0.
void set_timeouts(COMMTIMEOUTS& timeouts)
{
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = 500;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = 500;
}

}  // namespace

serial_port::serial_port(bool write_mode, std::string name, unsigned long baud_rate)
    : write_mode(write_mode), handle(INVALID_HANDLE_VALUE), ready(false), open_error(0),
      line_failed(false), bytes_received(0), stop(nullptr)
{
    const DWORD access = write_mode ? GENERIC_WRITE : GENERIC_READ;
    handle = CreateFileA(name.c_str(), access, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        open_error = GetLastError();
        return;
    }

    DCB dcb = {};
    dcb.DCBlength = sizeof(DCB);
    if (!GetCommState(handle, &dcb))
        return;
    set_line_settings(dcb, baud_rate);
    if (!SetCommState(handle, &dcb))
        return;

    COMMTIMEOUTS timeouts = {};
    if (!GetCommTimeouts(handle, &timeouts))
        return;
    set_timeouts(timeouts);
    if (!SetCommTimeouts(handle, &timeouts))
        return;

    ready = true;
}

std::string serial_port::get()
{
    return get(std::chrono::steady_clock::time_point::max());
}

// One byte at a time, as the port's time-outs are set for: a waiting byte
// comes at once, otherwise the read waits up to 500 ms for one. A read that
// brings nothing, or fails, ends the line; only a line feed makes it whole.
std::string serial_port::get(std::chrono::steady_clock::time_point deadline)
{
    std::string line;
    for (;;) {
        if (lines.next_line(line))
            return line;
        const bool stopping = stop && stop->load();
        if (stopping || (lines.line_begun() && std::chrono::steady_clock::now() >= deadline))
            break;
        char byte = 0;
        DWORD count = 0;
        if (!ReadFile(handle, &byte, 1, &count, nullptr)) {
            line_failed = true;
            break;
        }
        if (count != 1)
            break;
        ++bytes_received;
        lines.add(&byte, 1);
    }
    lines.cut();
    return "";
}

void serial_port::put(std::string text)
{
    if (!write_mode || text.empty())
        return;
    DWORD written = 0;
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void serial_port::close_port()
{
    CloseHandle(handle);
}
