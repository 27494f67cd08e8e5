#!/usr/bin/env bash
# Drawing one set of a 600 x 400 doll of 100 cels: the web module in Node,
# the native drawer and zova-doll (bench/doll.mjs). Release builds of both.
# Usage: bench/doll.sh [rounds]   (default 50)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-50}

root=$PWD/build-bench-doll
cmake -S . -B "$root/web" -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32.cmake -DZOVA_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/web" -j"$(nproc)" >/dev/null
cmake -S . -B "$root/native" -DCMAKE_BUILD_TYPE=Release -DZOVA_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/native" -j"$(nproc)" --target zova-doll zova_doll_bench >/dev/null
node bench/doll.mjs "$root/web" "$root/native" "$rounds"
