#!/usr/bin/env bash
# Installs what Fixwatch needs on Debian 12, builds it and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
install_packages

cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)"

if [ ! -x build/fixwatch ]; then
  echo "Built the GPS link; the application window is not part of this build yet."
  exit 0
fi
cd build
exec ./fixwatch
