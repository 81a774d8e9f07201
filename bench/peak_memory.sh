#!/usr/bin/env bash
# Peak resident memory of the real program over 600 frames on the sample card, beside a process
# that only opens the same window and GL context and presents 600 cleared frames. The goal: the
# game takes at most 32 MB more. Run from a build configured with -DZELQORIN_BENCH=ON:
#   bench/peak_memory.sh [build-dir]
set -euo pipefail
build="${1:-build}"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ZELQORIN_NO_LOCK=1

peak_kb() {  # the command's maximum resident set size in KiB
    local out
    out=$(mktemp)
    /usr/bin/time -f '%M' -o "$out" "$@" >/dev/null 2>&1
    cat "$out"
    rm -f "$out"
}

game=$(peak_kb "$build/zelqorin" --frames 600 --card "$build/sample-card")
window=$(peak_kb "$build/bench/window_only_bench")
extra=$((game - window))
printf 'game over 600 frames:   %6d KiB\n' "$game"
printf 'window and context:     %6d KiB\n' "$window"
printf 'the game takes more by: %6d KiB (goal: at most %d KiB)\n' "$extra" $((32 * 1024))
[ "$extra" -le $((32 * 1024)) ]
