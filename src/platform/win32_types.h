// The Win32 base types that both the serial calls and the window calls use,
// where no system header declares them. Types one side uses alone stay in
// its own header.
#pragma once

#ifndef _WIN32
#include <cstdint>

typedef int BOOL;
typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef void* HANDLE;
typedef const char* LPCSTR;
typedef void* LPVOID;

#define TRUE 1
#define FALSE 0
#endif
