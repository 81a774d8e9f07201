#!/usr/bin/env bash
# Where the resident memory of bench/peak_memory.sh goes: the same two runs, each sampled from
# /proc twice a second, and at the sample with the most resident memory its pages split into the
# malloc heap, other anonymous mappings (large allocations, thread stacks, the driver's buffers)
# and mapped files (the program and its libraries), in KiB, the game beside the window alone:
#   bench/peak_memory_parts.sh [build-dir]
# A sample may miss the true peak by the growth of half a second; peak_memory.sh stays the measure.
set -euo pipefail
build="${1:-build}"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ZELQORIN_NO_LOCK=1

# "heap anon file" of a process's mappings, in KiB.
parts_of() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = $6 }
         /^Rss:/ { if (name == "[heap]") h += $2; else if (name == "" || name ~ /^\[/) a += $2; else f += $2 }
         END { print h + 0, a + 0, f + 0 }' "/proc/$1/smaps" 2>/dev/null || true
}

# Runs the command and prints the parts at its sample with the most resident memory.
largest_parts() {
    "$@" >/dev/null 2>&1 &
    local pid=$! best=0 bestParts="0 0 0" parts sum
    while kill -0 "$pid" 2>/dev/null; do
        parts=$(parts_of "$pid")
        if [ -n "$parts" ]; then
            sum=$(echo "$parts" | awk '{ print $1 + $2 + $3 }')
            if [ "$sum" -gt "$best" ]; then best=$sum; bestParts=$parts; fi
        fi
        sleep 0.5
    done
    wait "$pid"
    echo "$bestParts"
}

read -r gh ga gf < <(ZELQORIN_BENCH_PEAK=1 largest_parts "$build/bench/frame_bench" --benchmark_filter=BM_PlayTenThousandFrames)
# The window alone reaches its peak with the context and holds it through its 600 presents.
read -r wh wa wf < <(largest_parts "$build/bench/window_only_bench")
printf '%-28s %10s %10s %10s\n' "" "game" "window" "more by"
printf '%-28s %10d %10d %10d\n' "malloc heap (KiB)" "$gh" "$wh" $((gh - wh))
printf '%-28s %10d %10d %10d\n' "other anonymous (KiB)" "$ga" "$wa" $((ga - wa))
printf '%-28s %10d %10d %10d\n' "mapped files (KiB)" "$gf" "$wf" $((gf - wf))
