// The Win32 serial-communication calls the GPS link makes. On Windows they
// come from the system; elsewhere serial_posix.cpp provides them on top of
// POSIX termios.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <string>

// The name by which a port is opened and spoken of: a COM port's own.
inline std::string port_device(const std::string& win32_name)
{
    return win32_name;
}
#else
#include <string>

#include "platform/win32_types.h"

typedef const void* LPCVOID;
typedef DWORD* LPDWORD;

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(-1))
#define MAXDWORD 0xffffffffu

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define OPEN_EXISTING 3

#define NOPARITY 0
#define ONESTOPBIT 0
#define DTR_CONTROL_DISABLE 0
#define DTR_CONTROL_ENABLE 1
#define DTR_CONTROL_HANDSHAKE 2
#define RTS_CONTROL_DISABLE 0
#define RTS_CONTROL_ENABLE 1
#define RTS_CONTROL_HANDSHAKE 2

struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;

// Line settings, laid out as on Windows (28 bytes).
struct DCB {
    DWORD DCBlength;
    DWORD BaudRate;
    DWORD fBinary : 1;
    DWORD fParity : 1;
    DWORD fOutxCtsFlow : 1;
    DWORD fOutxDsrFlow : 1;
    DWORD fDtrControl : 2;
    DWORD fDsrSensitivity : 1;
    DWORD fTXContinueOnXoff : 1;
    DWORD fOutX : 1;
    DWORD fInX : 1;
    DWORD fErrorChar : 1;
    DWORD fNull : 1;
    DWORD fRtsControl : 2;
    DWORD fAbortOnError : 1;
    DWORD fDummy2 : 17;
    WORD wReserved;
    WORD XonLim;
    WORD XoffLim;
    BYTE ByteSize;
    BYTE Parity;
    BYTE StopBits;
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    WORD wReserved1;
};

struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
};

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share_mode, SECURITY_ATTRIBUTES* security,
                   DWORD creation, DWORD flags, HANDLE template_file);
BOOL GetCommState(HANDLE handle, DCB* dcb);
BOOL SetCommState(HANDLE handle, DCB* dcb);
BOOL GetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts);
BOOL SetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts);
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD to_read, LPDWORD read, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD to_write, LPDWORD written,
               OVERLAPPED* overlapped);
BOOL CloseHandle(HANDLE handle);
// Why the last CreateFileA of this thread failed: an errno value.
DWORD GetLastError();

// The POSIX device that a Win32 device name stands for: "\\.\COMn" is the
// path in FIXWATCH_COMn when that is set, else /dev/ttyS<n-1>; any other name
// is a path already.
std::string posix_device_path(const std::string& win32_name);

// The name by which a port is opened and spoken of: its device's path, so
// that a port has one name in all that is said of it.
inline std::string port_device(const std::string& win32_name)
{
    return posix_device_path(win32_name);
}
#endif
