#!/usr/bin/env bash
# `datamanage read` against the line's own time: a 2,000-record answer at the
# instrument's rate from the simulator, in a USB namespace (root). Each round
# times the command from its start to its end, and takes from the simulator
# the moment it wrote the answer's last line feed; the line's own time is
# that moment plus the quiet second after which an answer is over. The
# overhead is what the command took beyond it, the ratio the command's time
# over the line's; medians over the rounds. A round that fails gets no
# figure, and then no ratio is printed and the bench ends with status 1.
#
#   bench/read/run.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-bench}
rounds=${2:-5}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target datamanage instrument-sim pty-modem >/dev/null
DATAMANAGE=$build/src/app/datamanage INSTRUMENT_SIM=$build/tools/instrument-sim/instrument-sim \
USB_NS=$build/tools/usb-sim/usb-ns exec python3 -B "$here/bench_read.py" "$rounds"
