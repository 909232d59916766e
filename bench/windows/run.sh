#!/usr/bin/env bash
# The Windows build under wine beside the Linux build, on this machine:
# - Save of a title and 65,535 records by save_from_text of each build, as
#   whole processes, median of ROUNDS; wine's own start-up is timed apart on
#   a one-line text, since a Windows machine does not pay it;
# - a burst download of a title and 65,535 records through a COM port that
#   wine makes of the simulated instrument's pty: Read to the last line shown.
# Run after scripts/test-windows, which leaves both builds and the wine prefix.
#   bench/windows/run.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-7}
linux=build-test win=build-windows
export WINEPREFIX=$PWD/$win/wineprefix WINEDEBUG=-all
work=$(mktemp -d)
Xvfb :93 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb; WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=:93
sleep 1

awk 'BEGIN { print "编号,高度,距离"
             for (i = 1; i <= 65535; i++) printf "%d,%d.%03d,%de-2\n", i, i % 97, i % 1000, i * 7 }' >"$work/records.txt"
echo "1,2,3" >"$work/one.txt"
zpath() { echo "Z:${1//\//\\}"; }

# median_seconds COMMAND...: the median wall time of ROUNDS runs, after one warm-up.
median_seconds() {
  "$@" >/dev/null 2>&1
  for _ in $(seq "$rounds"); do
    /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1
  done | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

wineserver -p 60 # keep wine's server between the runs, as a started Windows is
echo "Save of 65,535 records, median of $rounds (s):"
echo "  Linux             $(median_seconds "$linux/tests/export/save_from_text" "$work/records.txt" "$work/l.xls")"
echo "  Windows (wine)    $(median_seconds tests/windows/wine-run "$win/tests/export/save_from_text.exe" \
                          "$(zpath "$work/records.txt")" "$(zpath "$work/w.xls")")"
echo "  wine, one record  $(median_seconds tests/windows/wine-run "$win/tests/export/save_from_text.exe" \
                          "$(zpath "$work/one.txt")" "$(zpath "$work/o.xls")")"
cmp "$work/l.xls" "$work/w.xls" && echo "  the two workbooks are the same byte for byte"

echo "Burst download of a title and 65,535 records through wine's COM port:"
DM_SIM_OPTIONS="--records 65535" WINE_RUN=$PWD/tests/windows/wine-run \
TEST_COM_WINE=$PWD/$win/tests/windows/test_com_wine.exe \
INSTRUMENT_SIM=$PWD/$linux/tools/instrument-sim/instrument-sim \
  python3 -B tests/windows/serial_link_test.py 2>&1 | grep -E "Read to the last line|ports listed|^OK|FAIL" || true
