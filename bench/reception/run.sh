#!/usr/bin/env bash
# Builds the benchmark and measures a download from the simulated instrument
# through the fake USB port: a burst of 65,536 lines as fast as the pty
# takes, the instrument's own line rate, and idle CPU (port closed; port open
# and silent). Root (mount namespace). Usage: bench/reception/run.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-bench}
. scripts/deps.sh
need_packages "${BUILD_PACKAGES[@]}" xvfb xauth

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DDATAMANAGE_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_receive instrument-sim pty-modem >/dev/null
usbns="$build/tools/usb-sim/usb-ns"
sim="$build/tools/instrument-sim/instrument-sim"
bench="$build/bench/reception/bench_receive"
work=$(mktemp -d)

if [ -z "${DISPLAY:-}" ]; then
  Xvfb :91 -screen 0 1280x1024x24 >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=:91
  sleep 1
fi
holder=$("$usbns" start --owner $$)
cleanup() {
  [ -n "${sim_pid:-}" ] && kill "$sim_pid" 2>/dev/null || true
  "$usbns" stop "$holder" || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# run_case NAME "SIM OPTIONS" BENCH-OPTIONS...
run_case() {
  local name=$1 sim_options=$2; shift 2
  rm -f "$work/sim.out" "$work/lf"
  # shellcheck disable=SC2086
  "$sim" $sim_options --lf-times "$work/lf" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do [ -s "$work/sim.out" ] && break; sleep 0.05; done
  "$usbns" add "$holder" ttyACM0 "$(head -n1 "$work/sim.out")"
  echo "== $name"
  "$usbns" exec "$holder" -- "$bench" "$@" --lf-times "$work/lf"
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
  "$usbns" remove "$holder" ttyACM0
}

run_case "burst: title + 65,535 records, no pauses" "--records 65535" --mode burst --lines 65536
# Every tenth record gives no row: the window marks 6,553 lines as they come.
awk 'BEGIN { print "No.,H(m),D(m)"; for (i = 1; i <= 65535; i++)
               if (i % 10 == 0) printf "%d,1.234\n", i; else printf "%d,%d.%03d,%d.5\n", i, i % 97, i % 1000, i % 500 }' \
  >"$work/tenth-marked"
run_case "burst, every tenth record gives no row" "--file $work/tenth-marked" --mode burst --lines 65536
# Every carriage return is shown by a stand-in character of its own format.
run_case "burst, CR LF line ends" "--records 65535 --crlf" --mode burst --lines 65536
run_case "instrument line rate (10,836 characters/s), 2,000 records" "--records 2000 --rate 10836" \
  --mode rate --lines 2001
run_case "idle, port closed" "--records 0" --mode idle-closed --seconds 10
printf '' >"$work/empty"
run_case "idle, port open and silent" "--file $work/empty" --mode idle-open --seconds 10
