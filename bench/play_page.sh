#!/usr/bin/env bash
# The doll in play on the page (bench/play_page.mjs): a 600 x 400 set of
# 100 cels, a drag step and a step of doll time from the event to the canvas
# that shows it, and the longest gap between animation frames during a drag
# with the timers running. Needs tests/web's npm packages (npm ci there) and chromium.
# Usage: bench/play_page.sh [rounds]   (default 50)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-50}

root=$PWD/build-bench-doll-page
cmake -S . -B "$root" -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32.cmake -DZOVA_BUILD_TESTS=OFF >/dev/null
cmake --build "$root" -j"$(nproc)" >/dev/null
node bench/play_page.mjs "$root" "$rounds"
