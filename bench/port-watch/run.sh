#!/usr/bin/env bash
# CPU that the program uses while it waits and watches the serial ports: the
# real program in its window (Xvfb), started and left alone, once with only the
# instrument's port listed and once with 30 more USB serial ports of other
# devices; user + system CPU of the process over SECONDS after a settling time,
# as a share of one core. The target is under 1 %.
# Root (mount namespace). Usage: bench/port-watch/run.sh [BUILD-DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-bench}
seconds=${2:-30}
. scripts/deps.sh
need_packages "${BUILD_PACKAGES[@]}" xvfb xauth

# A build folder given is used as it was configured.
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target datamanage instrument-sim pty-modem >/dev/null
usbns="$build/tools/usb-sim/usb-ns"
sim="$build/tools/instrument-sim/instrument-sim"
work=$(mktemp -d)

Xvfb :94 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=:94
holder=
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${sim_pid:-}" ] && kill "$sim_pid" 2>/dev/null || true
  [ -n "$holder" ] && "$usbns" stop "$holder" || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
sleep 1

"$sim" --records 0 >"$work/sim.out" 2>/dev/null &
sim_pid=$!
for _ in $(seq 100); do [ -s "$work/sim.out" ] && break; sleep 0.05; done
slave=$(head -n1 "$work/sim.out")

# cpu_ticks PID: user + system time of the process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# measure NAME EXTRA-PORTS
measure() {
  holder=$("$usbns" start --owner $$)
  "$usbns" add "$holder" ttyACM0 "$slave"
  for i in $(seq 0 $(($2 - 1))); do
    "$usbns" add "$holder" "ttyUSB$i" "$slave" --vid 1a86 --pid 7523 --serial "OTHER$i"
  done
  LC_ALL=C.UTF-8 XDG_DATA_HOME=$work/data "$usbns" exec "$holder" -- "$build/src/app/datamanage" \
    >/dev/null 2>&1 &
  app=$!
  sleep 5 # start-up, the window drawn
  local ticks_per_second start end
  ticks_per_second=$(getconf CLK_TCK)
  start=$(cpu_ticks "$app")
  sleep "$seconds"
  end=$(cpu_ticks "$app")
  awk -v name="$1" -v t=$((end - start)) -v hz="$ticks_per_second" -v s="$seconds" \
    'BEGIN { printf "  %-40s %6.2f %% of a core (%.2f s CPU in %d s)\n", name, 100 * t / hz / s, t / hz, s }'
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=
  "$usbns" stop "$holder"
  holder=
}

echo "Idle, watching the ports once a second, over $seconds s:"
measure "the instrument's port listed" 0
measure "the instrument's port and 30 others" 30
