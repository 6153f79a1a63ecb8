# Cross-compiles Fixwatch for 64-bit ARM Linux with Debian's
# g++-aarch64-linux-gnu against the arm64 libraries installed beside the
# native ones (multiarch: dpkg --add-architecture arm64, then the :arm64
# development packages). Test executables run under the user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(arm64_triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${arm64_triple}-gcc)
set(CMAKE_CXX_COMPILER ${arm64_triple}-g++)

# pkg-config and dpkg-architecture would otherwise answer for the native
# libraries; Debian's FLTK package configuration asks the latter where its
# libraries are.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${arm64_triple}/pkgconfig:/usr/share/pkgconfig)
set(ENV{DEB_HOST_MULTIARCH} ${arm64_triple})

# The emulator runs the programs with the multiarch loader and C library
# (libc6:arm64, in /lib). The cross toolchain's own copy in
# /usr/aarch64-linux-gnu is an older build whose loader does not match that
# C library: under it, creating a thread hangs.
# Mesa's default renderer, llvmpipe, compiles its shaders to machine code at
# run time, and that code spins without end under the emulator; softpipe
# interprets them instead.
find_program(FIXWATCH_QEMU qemu-aarch64-static)
if(FIXWATCH_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FIXWATCH_QEMU} -E GALLIUM_DRIVER=softpipe)
endif()
