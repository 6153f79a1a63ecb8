# The Debian packages Fixwatch needs, in two sets.

# Building and running the program and the simulated receiver, and the demo of
# tools/run.sh on a virtual display.
fixwatch_run_packages=(
  cmake g++ make
  libpng-dev libfltk1.3-dev fluid libx11-dev libxrandr-dev libgl-dev libgl1-mesa-dri
  xvfb x11-utils xdotool imagemagick
)

# Making the Debian package, and nothing of the tests: the compiler, CMake,
# FLTK, X, GL and off-screen Mesa (for fixwatch-snapshot), libpng, and the
# packaging tools (dpkg-shlibdeps and dpkg-architecture, and file, which CPack
# reads the programs with).
fixwatch_package_packages=(
  cmake g++ make pkg-config
  libpng-dev libfltk1.3-dev fluid libx11-dev libxrandr-dev libgl-dev libosmesa6-dev
  dpkg-dev file
)

# The tests, the benchmarks, the developers' tools and the Windows stage.
fixwatch_test_packages=(
  clang libclang-rt-14-dev pkg-config
  libgtest-dev libbenchmark-dev libosmesa6-dev libxdamage-dev xauth
  # Reads back the JSON lines of fixwatch-check.
  nlohmann-json3-dev
  libcairo2-dev libfreetype-dev fonts-dejavu-core
  g++-mingw-w64-x86-64 googletest wine64
  # Loaded at run time by Wine's X11 driver, which only recommends them.
  fonts-wine libxcomposite1 libxcursor1 libxfixes3 libxi6 libxinerama1 libxrandr2 libxrender1
  libxxf86vm1
  # Packaging and its checks: the Debian package's validators, the minimal
  # Debian 12 for the clean-system test, and the Windows installer.
  dpkg-dev lintian desktop-file-utils appstream debootstrap nsis
  # The GPS daemon and its replay harness gpsfake, for the network tests.
  gpsd gpsd-clients
)

# The arm64 build: the cross compiler, the user-mode emulator, and Debian's
# arm64 libraries, which install beside the native ones (multiarch). A
# library of both architectures must be of one version: apt brings the native
# one up to the archive's with it.
fixwatch_arm64_packages=(
  g++-aarch64-linux-gnu qemu-user-static
  libgtest-dev:arm64 libosmesa6-dev:arm64 libpng-dev:arm64 libfltk1.3-dev:arm64
  libx11-dev:arm64 libxrandr-dev:arm64 libxdamage-dev:arm64 libgl-dev:arm64 libopengl-dev:arm64
  libgl1-mesa-dri:arm64
)

# Installs whatever of the packages named is missing, with what they depend
# on; one line before each step, which can take a minute, and a no-op when all
# is there.
install_packages() {
  local missing=()
  local package total
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
  done
  if ((${#missing[@]})); then
    echo "Updating apt's package lists ..."
    apt-get update -qq
    total=$(apt-get install -s --no-install-recommends "${missing[@]}" | grep -c '^Inst ' || true)
    echo "Installing $total Debian packages with apt-get ..."
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# The arm64 packages, after adding the architecture where it is missing.
install_arm64_packages() {
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    dpkg --add-architecture arm64
  fi
  install_packages "${fixwatch_arm64_packages[@]}"
}
