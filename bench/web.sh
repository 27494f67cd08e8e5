#!/usr/bin/env bash
# The web build against the native one: the module merging workloads held in
# memory, called from Node, and the native zova on the same files on disk,
# interleaved run by run. Prints the medians, their ratio and the sizes of the
# module and the page.
# Usage: bench/web.sh [rounds]   (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-20}

root=$PWD/build-bench-web
cmake -S . -B "$root" -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32.cmake -DZOVA_BUILD_TESTS=OFF >/dev/null
cmake --build "$root" -j"$(nproc)" >/dev/null
cmake -S . -B "$root/native" -DCMAKE_BUILD_TYPE=Release -DZOVA_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/native" -j"$(nproc)" --target zova >/dev/null
cc -O2 -o "$root/make_workload" bench/make_workload.c

work=$root/work
rm -rf "$work"
mkdir -p "$work"/{many,wide}
(cd "$work/many" && "$root/make_workload" f 10000 10 16 12)
(cd "$work/wide" && "$root/make_workload" f 1000 10 256 24)

node bench/web.mjs "$root" "$root/native/zova" "$rounds" \
  "many|10,000 x 10x16 12-bit, /s10|/s10" "wide|1,000 x 10x256 24-bit, /s10|/s10"
