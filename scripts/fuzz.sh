#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 20).
# Run one target longer: build-fuzz/fuzz/fuzz_dds -max_total_time=3600 fuzz/corpus/dds
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZELQORIN_FUZZ=ON -DZELQORIN_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target sample-card
shopt -s nullglob
for src in fuzz/*_fuzz.cpp; do
  t=$(basename "$src" _fuzz.cpp)
  cmake --build build-fuzz -j"$(nproc)" --target "fuzz_$t"
  mkdir -p "build-fuzz/corpus/$t"
  [ -d "fuzz/seeds/$t" ] && cp -n fuzz/seeds/$t/* "build-fuzz/corpus/$t/" 2>/dev/null || true
  echo "fuzzing $t for ${seconds}s"
  "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 "build-fuzz/corpus/$t" 2>&1 | tail -n 3
done
