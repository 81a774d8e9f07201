#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 20), starting from
# the seeds kept in fuzz/seeds and from seeds cut from the sample card the build makes.
# Run one target longer: build-fuzz/fuzz/fuzz_dds -max_total_time=3600 build-fuzz/corpus/dds
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
jobs=${FUZZ_BUILD_JOBS:-$(nproc)}
# The sound targets open SDL_mixer, which brings in FluidSynth and its OpenMP thread pool. Every
# input that is not a WAV reaches the MIDI probe, and the pool's threads spin between inputs: on
# a busy machine that made the WAV target ten times slower. One thread that sleeps when idle does
# the same work.
export OMP_NUM_THREADS=1 OMP_WAIT_POLICY=PASSIVE
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZELQORIN_FUZZ=ON -DZELQORIN_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target sample-card make-fuzz-seeds
rm -rf build-fuzz/seeds
build-fuzz/fuzz/make-fuzz-seeds build-fuzz/sample-card build-fuzz/seeds
shopt -s nullglob
for src in fuzz/*_fuzz.cpp; do
  t=$(basename "$src" _fuzz.cpp)
  cmake --build build-fuzz -j"$jobs" --target "fuzz_$t"
  mkdir -p "build-fuzz/corpus/$t"
  for seeds in "fuzz/seeds/$t" "build-fuzz/seeds/$t"; do
    [ -d "$seeds" ] && cp -n "$seeds"/* "build-fuzz/corpus/$t/" 2>/dev/null || true
  done
  # SDL's WAV reader allocates whatever size a data chunk claims (up to 4 GB) before it finds the
  # file shorter: nothing is touched and the load fails, so that target may ask for that much.
  opts=()
  [ "$t" = wav_sound ] && opts+=(-malloc_limit_mb=4400)
  echo "fuzzing $t for ${seconds}s"
  "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 "${opts[@]}" "build-fuzz/corpus/$t" 2>&1 | tail -n 3
done
