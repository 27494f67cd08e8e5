#!/usr/bin/env bash
# The page's doll in chromium (bench/doll_page.mjs): a doll of 105 files
# (600 x 400, 103 cels, ten sets) chosen as files and as a folder, the time
# until every set is drawn; then the merged palette chosen to replace the
# doll's palette file, and the longest task of the page's main thread
# meanwhile; "Save the doll" as .zip and .lzh, to the download; and a hue
# slider step with every set of a 10-set 1500 x 600 doll shown. Needs tests/web's npm packages (npm ci there) and chromium.
# Usage: bench/doll_page.sh [rounds]   (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-10}

root=$PWD/build-bench-doll-page
cmake -S . -B "$root" -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32.cmake -DZOVA_BUILD_TESTS=OFF >/dev/null
cmake --build "$root" -j"$(nproc)" >/dev/null
node bench/doll_page.mjs "$root" "$rounds"
