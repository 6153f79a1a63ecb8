# Cross-compiles Fixwatch for 64-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-x86-64). The posix thread model gives std::thread and
# std::mutex, which GoogleTest needs. Everything is linked statically, so the
# .exe needs no DLL beyond the system's own. Test executables run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Wine runs the tests (and GoogleTest's test discovery) in the prefix named
# by WINEPREFIX.
find_program(FIXWATCH_WINE wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(FIXWATCH_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FIXWATCH_WINE})
endif()
