#!/usr/bin/env bash
# Save on a title and 65,535 records, timed as whole processes side by side
# with (a) a C program that writes and fsyncs the same number of bytes and
# (b) Perl's Spreadsheet::WriteExcel writing the same cells; Save as .xlsx
# beside Python's XlsxWriter and openpyxl writing the same cells and
# LibreOffice converting Save's CSV to .xlsx; Save as CSV beside write+fsync
# of its bytes. All run in turn, round after round, after one warm-up round;
# medians are quoted, and the ratios are taken round by round so that a
# drifting machine speed cancels out. Peak memory comes from /usr/bin/time.
#
#   bench/save/run.sh [BUILD_DIR] [ROUNDS]
#
# BUILD_DIR defaults to build-bench beside the sources (configured here with
# -DDATAMANAGE_BENCH=ON when it is missing); ROUNDS to 11. The peers are
# Debian packages (BENCH_PACKAGES in scripts/deps.sh), installed when missing
# if run as root; otherwise the bench names them and stops. A peer that fails
# gets no ratio, and the bench then ends with status 1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-bench}
rounds=${2:-11}
. "$root/scripts/deps.sh"
need_packages "${BENCH_PACKAGES[@]}" || exit 1

[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DDATAMANAGE_BENCH=ON >/dev/null
cmake --build "$build" --target save_file write_fsync >/dev/null
save_file=$build/bench/save/save_file
write_fsync=$build/bench/save/write_fsync

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk 'BEGIN { print "编号,高度,距离"
             for (i = 1; i <= 65535; i++) printf "%d,%d.%03d,%de-2\n", i, i % 97, i % 1000, i * 7 }' \
    >"$work/records.txt"

"$save_file" "$work/records.txt" "$work/save.xls" >/dev/null
"$save_file" "$work/records.txt" "$work/save_csv.csv" >/dev/null
perl "$here/writeexcel_save.pl" "$work/records.txt" "$work/perl.xls"
bytes=$(stat -c %s "$work/save.xls")
csv_bytes=$(stat -c %s "$work/save_csv.csv")
mkdir -p "$work/lo"

names=(save c perl save_xlsx pyxlsx openpyxl lo save_csv c_csv)
declare -A command=(
    [save]="$save_file $work/records.txt $work/save.xls"
    [c]="$write_fsync $bytes $work/c.bin"
    [perl]="perl $here/writeexcel_save.pl $work/records.txt $work/perl.xls"
    [save_xlsx]="$save_file $work/records.txt $work/save_xlsx.xlsx"
    [pyxlsx]="/usr/bin/python3 $here/xlsx_peers.py xlsxwriter $work/records.txt $work/pyxlsx.xlsx"
    [openpyxl]="/usr/bin/python3 $here/xlsx_peers.py openpyxl $work/records.txt $work/openpyxl.xlsx"
    [lo]="soffice -env:UserInstallation=file://$work/lo-profile --headless --norestore --convert-to xlsx --outdir $work/lo $work/save_csv.csv"
    [save_csv]="$save_file $work/records.txt $work/save_csv.csv"
    [c_csv]="$write_fsync $csv_bytes $work/c_csv.bin"
)
declare -A label=([save]="Save .xls" [c]="C write+fsync" [perl]="Perl WriteExcel"
                  [save_xlsx]="Save .xlsx" [pyxlsx]="Python XlsxWriter" [openpyxl]="Python openpyxl"
                  [lo]="LibreOffice CSV>xlsx" [save_csv]="Save .csv" [c_csv]="C write+fsync csv")
declare -A output=([save]=save.xls [c]=c.bin [perl]=perl.xls [save_xlsx]=save_xlsx.xlsx [pyxlsx]=pyxlsx.xlsx
                   [openpyxl]=openpyxl.xlsx [lo]=lo/save_csv.xlsx [save_csv]=save_csv.csv [c_csv]=c_csv.bin)

# Milliseconds of wall time of one run, output thrown away; "failed" when
# the run failed or left no file.
wall_ms() {
    local start=$EPOCHREALTIME
    rm -f "$2"
    if ! $1 >/dev/null || [ ! -s "$2" ]; then
        echo failed
        return
    fi
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", (b - a) * 1000 }'
}

declare -A failed=()
for round in $(seq 0 "$rounds"); do
    for name in "${names[@]}"; do
        [ -z "${failed[$name]:-}" ] || continue
        ms=$(wall_ms "${command[$name]}" "$work/${output[$name]}")
        if [ "$ms" = failed ]; then
            failed[$name]=1
            echo "${label[$name]} did not run: ${command[$name]}" >&2
            continue
        fi
        [ "$round" -eq 0 ] || echo "$ms" >>"$work/$name.ms" # round 0 warms up
    done
done

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
range() { sort -g "$1" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }
ratio_median() { paste "$1" "$2" | awk '{ print $1 / $2 }' >"$work/ratio"; median "$work/ratio" | xargs printf "%.2f"; }
peak_mb() { /usr/bin/time -f %M $1 2>&1 >/dev/null | tail -1 | awk '{ printf "%.1f", $1 / 1024 }'; }

echo "65,535 records; $rounds rounds after a warm-up; wall time in ms; peak resident memory"
printf '%-22s %10s %17s %9s %12s\n' "" median min-max "peak MB" "file bytes"
for name in "${names[@]}"; do
    if [ -n "${failed[$name]:-}" ]; then
        printf '%-22s %10s\n' "${label[$name]}" "did not run"
        continue
    fi
    file=$work/${output[$name]}
    printf '%-22s %10s %17s %9s %12s\n' "${label[$name]}" "$(median "$work/$name.ms")" \
        "$(range "$work/$name.ms")" "$(peak_mb "${command[$name]}")" "$(stat -c %s "$file")"
done
# A ratio only of two that ran.
status=0
ratio() {  # caption numerator denominator note
    if [ -n "${failed[$2]:-}${failed[$3]:-}" ]; then
        echo "$1 no ratio: ${label[$2]} or ${label[$3]} did not run"
        status=1
        return
    fi
    echo "$1 $(ratio_median "$work/$2.ms" "$work/$3.ms")x$4"
}
ratio "Save / C write+fsync:  " save c " (median of per-round ratios; target at most 3)"
ratio "Perl / Save:           " perl save " (target at least 20)"
ratio "XlsxWriter / Save .xlsx:" pyxlsx save_xlsx " (target at least 5)"
ratio "openpyxl / Save .xlsx: " openpyxl save_xlsx ""
ratio "LibreOffice / Save .xlsx:" lo save_xlsx ""
ratio "Save .csv / C write+fsync:" save_csv c_csv " (target at most 3)"
exit "$status"
