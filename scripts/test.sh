#!/usr/bin/env bash
# Builds everything and runs the whole test suite headless (no display, no sound card needed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ZELQORIN_NO_LOCK=1
ctest --test-dir build --output-on-failure -j"$(nproc)"
