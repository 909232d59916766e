#!/usr/bin/env bash
# Ten minutes of records at the instrument's line rate (10,836 bytes/s)
# through the real window, receive loop and serial link, with the instrument
# hanging up or being unplugged every 10 to 30 s and coming back under another
# port name; checks every line of every answer and samples the resident
# memory every 2 s. Root (mount namespace).
# Usage: bench/long-run/run.sh [--minutes M] [build-dir]
# Writes rss.csv (seconds, RSS KiB, characters shown, answer) to the build dir.
set -euo pipefail
cd "$(dirname "$0")/../.."
minutes=10
if [ "${1:-}" = "--minutes" ]; then
  minutes=$2
  shift 2
fi
build=${1:-build-long-run}
. scripts/deps.sh
need_packages "${BUILD_PACKAGES[@]}"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DDATAMANAGE_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target long_run instrument-sim pty-modem >/dev/null
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
tests/support/in-usb-ns.sh "$build/tools/usb-sim/usb-ns" \
  "$build/bench/long-run/long_run" --minutes "$minutes" --csv "$(readlink -f "$build")/rss.csv"
echo "RSS samples: $build/rss.csv"
