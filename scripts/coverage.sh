#!/usr/bin/env bash
# Which lines of the game (engine/, world/, critters/, ui/, game/) the tests that play the real
# game run on their own: the end-to-end and play-through tests and the headless program run. The
# error paths for broken files belong to the unit tests and the fuzzers, so they are left out here
# on purpose. Prints a summary per folder, then the trigger kinds, behaviour numbers and death
# handlers that never ran.
#   scripts/coverage.sh              build in build-coverage, run, report
#   COVERAGE_TESTS='regex' scripts/coverage.sh   another choice of ctest names
#   COVERAGE_LINES=1 scripts/coverage.sh         also list every line never run, per file
set -euo pipefail
cd "$(dirname "$0")/.."

need() {
    command -v "$1" >/dev/null 2>&1 && return 0
    echo "coverage: installing $2 for $1" >&2
    if [ "$(id -u)" -eq 0 ]; then apt-get install -y "$2" >/dev/null; else sudo apt-get install -y "$2" >/dev/null; fi
}
need gcov gcc
need python3 python3

build=${COVERAGE_BUILD:-build-coverage}
jobs=${COVERAGE_JOBS:-6}
tests=${COVERAGE_TESTS:-'(EndToEnd|Playthrough|PlayThrough)[A-Za-z]*Test\.|^program_runs_headless$'}

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# -O0: every line keeps its own count.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZELQORIN_COVERAGE=ON -DZELQORIN_BENCH=OFF "${launcher[@]}" >/dev/null
# Counts left from an earlier build would clash with the new objects (the build itself runs the
# card generator and the test listing, which count too): start from none, build, start from none.
find "$build" -name '*.gcda' -delete
cmake --build "$build" -j"$jobs" --target gl_tests zelqorin >/dev/null

find "$build" -name '*.gcda' -delete
rm -f "$build/ran.log"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ZELQORIN_NO_LOCK=1
export ZELQORIN_RAN_LOG="$PWD/$build/ran.log"
ctest --test-dir "$build" -j"$jobs" -R "$tests" --output-on-failure | tail -n 3

python3 scripts/coverage_report.py --build "$build" --source . --ran-log "$build/ran.log" \
    ${COVERAGE_LINES:+--lines}
