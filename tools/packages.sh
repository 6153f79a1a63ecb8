# The Debian packages that building, running and testing Fixwatch need.
fixwatch_packages=(
  cmake g++ clang libclang-rt-14-dev make pkg-config
  libgtest-dev libbenchmark-dev
  libgl-dev libosmesa6-dev libpng-dev
  libfltk1.3-dev fluid libx11-dev libxrandr-dev libxdamage-dev libgl1-mesa-dri
  xvfb xauth xdotool x11-utils imagemagick
  libcairo2-dev libfreetype-dev fonts-dejavu-core
  g++-mingw-w64-x86-64 googletest wine64
  # Loaded at run time by Wine's X11 driver, which only recommends them.
  fonts-wine libxcomposite1 libxcursor1 libxfixes3 libxi6 libxinerama1 libxrandr2 libxrender1
  libxxf86vm1
)

# Installs whatever of the list is missing; quiet, and a no-op when all is there.
install_packages() {
  local missing=()
  local package
  for package in "${fixwatch_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
  done
  if ((${#missing[@]})); then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}
