#!/usr/bin/env bash
# The page's work of showing 32 palettes of 256 colours, and their merged
# palette of 32 groups, as the browser test measures it ("# showing" line),
# run a few times against each web build tree given, taking turns, so that
# builds are compared under the same load.
# Usage: bench/page_show.sh ROUNDS BUILD_WEB_DIR...   (trees with zova.html)
# The test needs a native zova: the tree's own native/zova, or $ZOVA_NATIVE.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=$1
shift
for _ in $(seq "$rounds"); do
  for dir in "$@"; do
    printf '%s: ' "$dir"
    native=$(realpath "$dir")/native/zova
    [ -x "$native" ] || native=${ZOVA_NATIVE:?no native zova in $dir: set ZOVA_NATIVE}
    ZOVA_WEB_DIR=$(realpath "$dir") ZOVA_NATIVE=$native node --test --test-name-pattern='work of showing 32' tests/web/page.test.mjs 2>&1 |
      sed -n 's/^# showing /showing /p'
  done
done
