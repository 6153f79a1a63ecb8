#!/usr/bin/env bash
# Fixwatch beside the usual GPS display clients on one private X server, fed
# the same receiver capture: Debian's gpsd reads the pseudo-terminal that
# plays the receiver and serves xgps (the GTK dashboard) and xgpsspeed (the
# GTK speedometer), and Fixwatch a second time, reading through the daemon
# with --port gpsd://. The programs take turns for three rounds; the table gives
# medians, 90th percentiles and the ratios of the medians against xgps.
#
#   bash bench/run.sh [BUILD_DIR]
#
# BUILD_DIR, another build of Fixwatch (say of an older commit), adds it as a
# column of its own, so that a change is measured before and after in one run.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
install_packages "${fixwatch_run_packages[@]}" "${fixwatch_test_packages[@]}"

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target fixwatch bench_latency bench_answer >/dev/null

capture=../shared/corpus/receivers/bu353s4.log
# A port of its own, so that a daemon already running elsewhere is no
# trouble.
daemon_port=47917
daemon="exec gpsd -N -n -b -S $daemon_port \"\$PORT\""

programs=(--program Fixwatch "cd '$PWD/build-bench' && exec ./fixwatch" --content 1000 500 --idle)
# The same program reading the same line through the daemon.
programs+=(--program "Fixwatch (gpsd)"
  "cd '$PWD/build-bench' && exec ./fixwatch --port gpsd://127.0.0.1:$daemon_port"
  --daemon "$daemon" --content 1000 500)
if (($# > 0)); then
  baseline=$(cd "$1" && pwd)
  programs+=(--program "Fixwatch (baseline)" "cd '$baseline' && exec ./fixwatch" --content 1000 500 --idle)
fi
programs+=(--program xgps "exec xgps 127.0.0.1:$daemon_port" --daemon "$daemon" --reference)
programs+=(--program xgpsspeed "exec xgpsspeed --speedunits kmh --host 127.0.0.1 --port $daemon_port" --daemon "$daemon")

build-bench/bench/bench_latency --capture "$capture" --rounds 3 --seconds 60 --starts 5 "${programs[@]}"

# Whether the window answers while its source is silent, and its CPU use
# with no receiver, silent UDP and a fix a second, for each build.
answer_builds=("$PWD/build-bench/fixwatch")
if (($# > 0)); then
  answer_builds+=("$baseline/fixwatch")
fi
build-bench/bench/bench_answer "${answer_builds[@]}"
