#!/usr/bin/env bash
# Builds and runs the marks' benchmark in the real window (Xvfb when there is
# no display): an edit in a 65,535-line text, Open of 16 MB, Copy of 65,535
# records. Usage: bench/marks/run.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DDATAMANAGE_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_marks >/dev/null
if [ -z "${DISPLAY:-}" ]; then
  Xvfb :92 -screen 0 1280x1024x24 >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  export DISPLAY=:92
  sleep 1
fi
"$build/bench/marks/bench_marks" >/dev/null
