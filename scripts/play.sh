#!/usr/bin/env bash
# Builds the game and plays it on the sample card built with it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target zelqorin sample-card
exec ./build/zelqorin "$@"
