#!/usr/bin/env bash
# The Windows build under wine beside the Linux build, on this machine:
# - Save of a title and 65,535 records by save_from_text of each build, as
#   whole processes, median of ROUNDS; wine's own start-up is timed apart on
#   a one-line text, since a Windows machine does not pay it;
# - a burst download of a title and 65,535 records through a COM port that
#   wine makes of the simulated instrument's pty: Read to the last line shown.
# - the idle program watching the ports, with the instrument's port alone and
#   with 30 more: CPU of the program and of wineserver (target under 1 %).
# Run after scripts/test-windows, which leaves both builds and the wine prefixes.
#   bench/windows/run.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-7}
linux=build-test win=build-windows
# The prefix of the first seat scripts/test-windows made.
export WINEPREFIX=$PWD/$win/seats/0/prefix WINEDEBUG=-all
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

# The idle program watching the ports: CPU of its process and of the prefix's
# wineserver (the registry and SetupAPI go through it) over 30 s, with the
# instrument's port registered as its USB device, alone and with 30 more COM
# ports of other USB devices.
echo "Idle, watching the ports once a second, 30 s, CPU of the program and of wineserver:"
ports_class='{4d36e978-e325-11ce-bfc1-08002be10318}'
# register FIRST LAST: COM ports FIRST..LAST as USB devices, COM5 the instrument.
register() {
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    for n in $(seq "$1" "$2"); do
      if [ "$n" = 5 ]; then id='USB\VID_0483&PID_5740\FAKE0001'; else id="USB\\VID_1A86&PID_7523\\OTHER$n"; fi
      printf '[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Enum\\%s]\r\n"ClassGUID"="%s"\r\n\r\n' "$id" "$ports_class"
      printf '[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Enum\\%s\\Device Parameters]\r\n"PortName"="COM%s"\r\n\r\n' \
        "$id" "$n"
      printf '[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n"COM%s"="/dev/null"\r\n\r\n' "$n"
      ln -sf /dev/null "$WINEPREFIX/dosdevices/com$n"
    done
  } >"$work/ports.reg"
  tests/windows/wine-run regedit /S "$(zpath "$work/ports.reg")"
  wineserver -k; wineserver -w # wine reads its port list when its server starts
}
wineserver_of_prefix() {
  for pid in $(pgrep -x "wineserver(64)?"); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done | head -n1
}
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
measure_idle() {
  tests/windows/wine-run "$win/src/app/datamanage.exe" >/dev/null 2>&1 &
  local app=$! server start_app start_server
  sleep 8 # start-up, the window drawn
  server=$(wineserver_of_prefix)
  start_app=$(ticks "$app") start_server=$(ticks "$server")
  sleep 30
  awk -v name="$1" -v a=$(($(ticks "$app") - start_app)) -v s=$(($(ticks "$server") - start_server)) \
    -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "  %-36s program %.2f %%, wineserver %.2f %% of a core\n", name, 100 * a / hz / 30, 100 * s / hz / 30 }'
  kill "$app"
  wait "$app" 2>/dev/null || true
}
register 5 5
measure_idle "the instrument's port (COM5)"
register 10 39
measure_idle "COM5 and 30 other USB serial ports"
