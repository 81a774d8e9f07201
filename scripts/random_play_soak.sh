#!/usr/bin/env bash
# Long random play (the driver of tests/game/random_play_gltest.cpp): bash scripts/random_play_soak.sh [BUILD_DIR] [PASSES] [SEEDS] [LEVELS] [JOBS]
set -u
build=${1:-build-asan}
passes=${2:-20000}
seeds=${3:-"1 2 3"}
levels=${4:-$(seq 0 16)}
jobs=${5:-4}
logs="$build/random-play-soak"
mkdir -p "$logs"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ZELQORIN_NO_LOCK=1
# Mesa's driver preloaded, as ctest runs the program under the sanitizers (see tests/CMakeLists.txt).
preload=$(grep -o 'LD_PRELOAD=[^;"]*' "$build/tests/CTestTestfile.cmake" 2>/dev/null | head -1 | cut -d= -f2)
run() {
    local level=$1 seed=$2 log="$logs/level$1-seed$2.log"
    # A pass that never ends shows as the timeout's status 124.
    if LD_PRELOAD=$preload ZELQORIN_RANDOM_PLAY="$level $seed $passes" timeout $((passes / 4 + 600)) \
        "$build/tests/gl_tests" --gtest_filter='Seeded/RandomPlayTest.TheGameBearsCarelessPlay/0' >"$log" 2>&1; then
        echo "ok     level $level seed $seed: $(grep -o 'passes by UI state:.*' "$log")"
    else
        echo "FAILED level $level seed $seed (status $?): $log"
    fi
}
export -f run
export build passes logs preload
for seed in $seeds; do for level in $levels; do echo "$level $seed"; done; done |
    xargs -P "$jobs" -L 1 bash -c 'run "$0" "$1"'
