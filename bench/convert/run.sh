#!/usr/bin/env bash
# `datamanage convert` of 100 full-memory downloads (65,535 records each, the
# simulator's answer kept as a Read keeps it) in one process, against 100
# processes converting one file each: they stand for 100 Saves in the window,
# start-up included. Both write the same files. Timed round after round, after
# one warm-up round, for .xls and .xlsx; the ratios are taken round by round,
# and their median is quoted. The one process runs once with every core the
# machine lets it have and once on two (taskset), as on a small machine.
# convert makes .xlsx files one at a time (libxlsxwriter's gmtime() is shared
# by its threads), their reading and checking side by side.
#
#   bench/convert/run.sh [BUILD_DIR] [ROUNDS]
#
# BUILD_DIR defaults to build-bench beside the sources (configured here when
# it is missing); ROUNDS to 5. A run that fails or leaves a file missing gets
# no figure, no ratio is printed for it, and the bench ends with status 1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-bench}
rounds=${2:-5}
files=100

[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target datamanage instrument-sim >/dev/null
datamanage=$build/src/app/datamanage
sim=$build/tools/instrument-sim/instrument-sim

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data LC_ALL=C.UTF-8
downloads=$XDG_DATA_HOME/datamanage/downloads
mkdir -p "$downloads"
"$sim" --records 65535 --chinese-title --print-answer >"$work/answer"
inputs=()
for i in $(seq 1 $files); do
    name=$(printf '2026-12-15 10.%02d.%02d.txt' $((i / 60)) $((i % 60)))
    cp "$work/answer" "$downloads/$name"
    inputs+=("$downloads/$name")
done

# Milliseconds of wall time of one run of "$@", or "failed" when it failed or
# left fewer than $expected files in $out.
out=$work/out
expected=0
wall_ms() {
    rm -rf "$out"
    mkdir -p "$out"
    local start=$EPOCHREALTIME
    if ! "$@" >/dev/null 2>"$work/stderr"; then
        echo failed
        return
    fi
    local end=$EPOCHREALTIME
    if [ "$(ls "$out" | wc -l)" -ne "$expected" ]; then
        echo failed
        return
    fi
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f\n", (b - a) * 1000 }'
}
one_process() { "$datamanage" convert "${inputs[@]}" --out-dir "$out" --format "$1" --quiet; }
two_cores() { taskset -c 0,1 "$datamanage" convert "${inputs[@]}" --out-dir "$out" --format "$1" --quiet; }
separate() {
    local input
    for input in "${inputs[@]}"; do
        "$datamanage" convert "$input" -o "$out/$(basename "$input" .txt).$1" --quiet || return 1
    done
}
single() { "$datamanage" convert "${inputs[0]}" -o "$out/one.$1" --quiet; }

declare -A failed=()
kinds=(one two separate single)
for format in xls xlsx; do
    for round in $(seq 0 "$rounds"); do
        for kind in "${kinds[@]}"; do
            [ -z "${failed[$format-$kind]:-}" ] || continue
            case $kind in
                one) expected=$files; ms=$(wall_ms one_process $format) ;;
                two) expected=$files; ms=$(wall_ms two_cores $format) ;;
                separate) expected=$files; ms=$(wall_ms separate $format) ;;
                single) expected=1; ms=$(wall_ms single $format) ;;
            esac
            if [ "$ms" = failed ]; then
                failed[$format-$kind]=1
                echo "$format $kind did not run: $(head -3 "$work/stderr")" >&2
                continue
            fi
            [ "$round" -eq 0 ] || echo "$ms" >>"$work/$format-$kind.ms"
        done
    done
done

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
range() { sort -g "$1" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }
ratio_median() {  # numerator-file denominator-file scale: the median of numerator / (denominator * scale)
    paste "$1" "$2" | awk -v s="$3" '{ print $1 / ($2 * s) }' >"$work/ratio"
    median "$work/ratio" | xargs printf "%.1f"
}

echo "$files files of 65,535 records (kept downloads, $(stat -c %s "$work/answer") bytes each); $rounds rounds after a warm-up;"
echo "wall time in ms; $(nproc) cores available"
declare -A label=([one]="convert, one process" [two]="convert, one process, 2 cores"
                  [separate]="$files processes, one file each" [single]="one process, one file")
printf '%-36s %10s %19s\n' "" median min-max
for format in xls xlsx; do
    for kind in "${kinds[@]}"; do
        if [ -n "${failed[$format-$kind]:-}" ]; then
            printf '%-36s %10s\n' ".$format ${label[$kind]}" "did not run"
        else
            printf '%-36s %10s %19s\n' ".$format ${label[$kind]}" "$(median "$work/$format-$kind.ms")" \
                "$(range "$work/$format-$kind.ms")"
        fi
    done
done

status=0
ratio() {  # caption numerator denominator scale note
    if [ -n "${failed[$2]:-}${failed[$3]:-}" ]; then
        echo "$1 no ratio: ${2#*-} or ${3#*-} did not run"
        status=1
        return
    fi
    echo "$1 $(ratio_median "$work/$2.ms" "$work/$3.ms" "$4")x$5"
}
ratio ".xls  $files processes / one process:       " xls-separate xls-one 1 " (target at least 10)"
ratio ".xls  $files processes / one process, 2 cores:" xls-separate xls-two 1 ""
ratio ".xlsx $files processes / one process:       " xlsx-separate xlsx-one 1 ""
ratio ".xlsx one Save / a file of one process:     " xlsx-single xlsx-one 0.01 " (target at least 1)"
ratio ".xlsx one Save / a file of one process, 2 cores:" xlsx-single xlsx-two 0.01 ""
exit "$status"
