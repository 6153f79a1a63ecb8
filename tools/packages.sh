# The Debian packages Fixwatch needs, in two sets.

# Building and running the program and the simulated receiver, and the demo of
# tools/run.sh on a virtual display.
fixwatch_run_packages=(
  cmake g++ make
  libpng-dev libfltk1.3-dev fluid libx11-dev libxrandr-dev libgl-dev libgl1-mesa-dri
  xvfb x11-utils xdotool imagemagick
)

# The tests, the benchmarks, the developers' tools and the Windows stage.
fixwatch_test_packages=(
  clang libclang-rt-14-dev pkg-config
  libgtest-dev libbenchmark-dev libosmesa6-dev libxdamage-dev xauth
  libcairo2-dev libfreetype-dev fonts-dejavu-core
  g++-mingw-w64-x86-64 googletest wine64
  # Loaded at run time by Wine's X11 driver, which only recommends them.
  fonts-wine libxcomposite1 libxcursor1 libxfixes3 libxi6 libxinerama1 libxrandr2 libxrender1
  libxxf86vm1
  # Packaging and its checks: the Debian package's validators, the minimal
  # Debian 12 for the clean-system test, and the Windows installer.
  dpkg-dev lintian desktop-file-utils appstream debootstrap nsis
)

# Installs whatever of the packages named is missing; quiet, and a no-op when
# all is there.
install_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
  done
  if ((${#missing[@]})); then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}
