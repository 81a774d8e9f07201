#!/usr/bin/env bash
# Peak resident memory of the real game in play: 10,000 passes on the first sample level with 200
# monsters around the avatar, reached from the start screen through "new game"; beside it a process
# that only opens the same window and GL context and presents cleared frames. The goal: the game
# takes at most 32 MB more. Run from a build configured with -DZELQORIN_BENCH=ON:
#   bench/peak_memory.sh [build-dir]
set -euo pipefail
build="${1:-build}"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ZELQORIN_NO_LOCK=1

peak_kb() {  # the command's maximum resident set size in KiB; the command must succeed
    local out
    out=$(mktemp)
    /usr/bin/time -f '%M' -o "$out" "$@" >/dev/null
    cat "$out"
    rm -f "$out"
}

game=$(ZELQORIN_BENCH_PEAK=1 peak_kb "$build/bench/frame_bench" --benchmark_filter=BM_PlayTenThousandFrames)
window=$(peak_kb "$build/bench/window_only_bench")
extra=$((game - window))
printf 'game in play, 200 monsters, 10,000 frames: %6d KiB\n' "$game"
printf 'window and context:                        %6d KiB\n' "$window"
printf 'the game takes more by:                    %6d KiB (goal: at most %d KiB)\n' "$extra" $((32 * 1024))
[ "$extra" -le $((32 * 1024)) ]
