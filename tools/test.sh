#!/usr/bin/env bash
# Installs what Fixwatch needs on Debian 12, builds it, and runs every test:
# the GPS link under ASan and UBSan with short fuzzing runs, the whole
# program, the Debian package on a clean system, the README's commands in a
# fresh copy of the tree, the arm64 build under emulation with its package,
# the threads under ThreadSanitizer, and the Windows build under Wine with
# its installer.
#
# Three lanes share the machine. The builds run one after the other in a
# lane of their own, and each test stage waits for its build; the README
# stage, mostly two more builds in fresh copies of the tree, ends that lane.
# A second lane tests the Debian package once the native build is done, then
# runs the emulated arm64 tests, which keep one core busy for minutes, mostly
# computing. The other test stages run one after the other in this shell;
# they wait on timers and programs more than they compute. The tests take
# their pseudo-terminals and displays from the kernel and the X server, never
# by a number of their own, so lanes side by side do not meet. Each stage
# prints its wall time at its end; all of them are listed again at the end of
# the run. No test may hang a stage: CTest ends any test that runs
# for more than 150 s (five minutes under the emulator); the longest passing
# test takes about 65 s.
#
# FIXWATCH_SKIP_WINDOWS=1 and FIXWATCH_SKIP_ARM64=1 leave out those stages for
# quick local runs; CI runs every stage.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
install_packages "${fixwatch_run_packages[@]}" "${fixwatch_test_packages[@]}"
with_windows=$([ "${FIXWATCH_SKIP_WINDOWS:-}" = 1 ] && echo no || echo yes)
with_arm64=$([ "${FIXWATCH_SKIP_ARM64:-}" = 1 ] && echo no || echo yes)
if [ "$with_arm64" = yes ]; then
  install_arm64_packages
fi

jobs=$(nproc)
logs=build-logs
rm -rf "$logs"
mkdir -p "$logs"
started=$SECONDS

minutes_seconds() { echo "$(($1 / 60)) min $(($1 % 60)) s"; }

# Runs a stage, then prints and keeps its wall time.
timed() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  local line
  line="Stage $name: $(minutes_seconds $((SECONDS - start))), ended $(minutes_seconds $((SECONDS - started))) into the run"
  echo "$line"
  echo "$line" >>"$logs/times"
}

build_native() {
  cmake -S . -B build -DFIXWATCH_DEVELOPMENT=ON >/dev/null
  cmake --build build -j"$jobs"
}
build_tsan() {
  CC=clang CXX=clang++ cmake -S . -B build-tsan -DFIXWATCH_TSAN=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build-tsan -j"$jobs"
}
build_arm64() { bash tools/test-arm64.sh build; }
build_windows() { bash tools/test-windows.sh build; }

# The Windows tests are the longest stage after their build, the emulated
# arm64 tests have a lane of their own, and the ThreadSanitizer build is
# short: in that order.
builds=(native)
[ "$with_windows" = no ] || builds+=(windows)
[ "$with_arm64" = no ] || builds+=(arm64)
builds+=(tsan)

# The build lane, in a process group of its own so that a failing run ends
# it; each build leaves a mark when it is done. Its output is shown at the
# end, or when a build fails.
set -m
(
  for build in "${builds[@]}"; do
    timed "$build build" "build_$build"
    touch "$logs/$build.built"
  done
  # The README's commands one after the other in a fresh copy of the tree.
  timed "README commands" bash tools/test-readme.sh
) >"$logs/builds.log" 2>&1 &
lane=$!
set +m
end_lanes() {
  kill -- -"$lane" 2>/dev/null || true
  [ -z "${packages_lane:-}" ] || kill -- -"$packages_lane" 2>/dev/null || true
}
trap end_lanes EXIT

await_build() {
  until [ -e "$logs/$1.built" ]; do
    if ! kill -0 "$lane" 2>/dev/null; then
      cat "$logs/builds.log"
      echo "The $1 build failed." >&2
      exit 1
    fi
    sleep 2
  done
}

# The packages lane: the Debian package installed, run and purged on a
# minimal Debian 12; then arm64 Linux, the program cross-built and tested
# under emulation, and its package.
set -m
(
  await_build native
  timed "Debian package" bash tools/test-package.sh
  if [ "$with_arm64" = yes ]; then
    await_build arm64
    timed "arm64 tests and package" bash tools/test-arm64.sh test
  else
    echo "arm64 stage skipped (FIXWATCH_SKIP_ARM64=1)"
  fi
) >"$logs/packages.log" 2>&1 &
packages_lane=$!
set +m

sanitize_stage() {
  CC=clang CXX=clang++ cmake -S . -B build-sanitize -DFIXWATCH_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
    >/dev/null
  cmake --build build-sanitize -j"$jobs"
  ctest --test-dir build-sanitize --output-on-failure --timeout 150 --repeat after-timeout:2 \
    -j"$jobs"
}
timed "sanitizer build and tests" sanitize_stage

await_build native
# A test that fails is run once more, as in the arm64 and Windows stages:
# the end-to-end tests wait on programs and displays that share two cores
# with three lanes, and a real fault fails both runs; the first failure
# stays in the log. The sanitizer stages run again only a test that timed
# out: a report is a finding whichever run makes it.
timed "native tests" ctest --test-dir build --output-on-failure --timeout 150 --repeat until-pass:2 \
  -j"$jobs"

# Windows: the program cross-built with MinGW-w64 and tested under Wine.
if [ "$with_windows" = yes ]; then
  await_build windows
  timed "Windows tests and installer" bash tools/test-windows.sh test
else
  echo "Windows stage skipped (FIXWATCH_SKIP_WINDOWS=1)"
fi

# The tests that run threads under ThreadSanitizer; the build's tests read
# tests/tsan.supp.
await_build tsan
timed "ThreadSanitizer tests" ctest --test-dir build-tsan --output-on-failure --timeout 150 \
  --repeat after-timeout:2 -j"$jobs"

# Each lane's output once it has ended; a failed lane fails the run.
show_lane() {
  local status=0
  wait "$2" || status=$?
  echo "--- The $1 lane ---"
  cat "$3"
  if [ "$status" != 0 ]; then
    echo "The $1 lane failed." >&2
    exit 1
  fi
}
show_lane packages "$packages_lane" "$logs/packages.log"
show_lane build "$lane" "$logs/builds.log"
echo "--- Wall times (three lanes: the builds, the packages and the other tests) ---"
cat "$logs/times"
echo "The whole run: $(minutes_seconds $((SECONDS - started)))"
