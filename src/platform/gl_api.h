// OpenGL 1.1. The Windows header needs the Win32 declarations before it.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>
