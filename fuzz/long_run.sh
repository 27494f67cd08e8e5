#!/usr/bin/env bash
# Runs every libFuzzer target in turn, SECONDS each (default 300) on all
# cores, and prints the executions of each at the end. A target's corpus
# grows in BUILD/long-corpus/TARGET, seeded from fuzz/corpus/TARGET; what
# fails lands in BUILD/long-found/. BUILD is build-fuzz (or $ZOVA_FUZZ_BUILD),
# configured here if missing and brought up to date first. Naming targets
# (reader, exchange, dos_tail, ...) builds and runs only those. ZOVA_FUZZ_JOBS sets the
# number of processes (default: one a core).
#
#   fuzz/long_run.sh [SECONDS [TARGET...]]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
[[ $seconds =~ ^[0-9]+$ ]] || { echo "usage: $0 [SECONDS [TARGET...]]" >&2; exit 2; }
(($# == 0)) || shift
build=${ZOVA_FUZZ_BUILD:-build-fuzz}
cores=${ZOVA_FUZZ_JOBS:-$(nproc)}

if [[ ! -f $build/CMakeCache.txt ]]; then
  CXX=clang++ cmake -S . -B "$build" -DZOVA_FUZZ=ON -DZOVA_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
targets=("$@")
if ((${#targets[@]})); then
  cmake --build "$build" -j"$cores" --target "${targets[@]/%/_fuzzer}"
else
  cmake --build "$build" -j"$cores"
  for binary in "$build"/fuzz/*_fuzzer; do
    [[ -x $binary ]] && targets+=("$(basename "$binary" _fuzzer)")
  done
fi
((${#targets[@]})) || { echo "no fuzz targets in $build/fuzz" >&2; exit 1; }

found=$build/long-found
mkdir -p "$found"
echo "${#targets[@]} targets, $seconds s each on $cores cores"
summary=()
failed=0
for target in "${targets[@]}"; do
  corpus=$build/long-corpus/$target
  log=$build/long-$target.log
  mkdir -p "$corpus"
  seeds=()
  [[ -d fuzz/corpus/$target ]] && seeds=("fuzz/corpus/$target")
  stamp=$(mktemp)
  echo "== $target"
  status=0
  "$build/fuzz/${target}_fuzzer" -fork="$cores" -max_total_time="$seconds" \
    -artifact_prefix="$found/$target-" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
  # The fork mode's progress lines read "#N: cov: ... exec/s ...", N counting
  # every job's executions so far: the last one is the total.
  runs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
  artifacts=$(find "$found" -name "$target-*" -newer "$stamp" | sort)
  rm -f "$stamp"
  result=ok
  if ((status != 0)) || [[ -n $artifacts ]]; then
    result="FAILED (exit $status)"
    failed=1
    grep -E "ERROR|SUMMARY|Test unit written" "$log" | head -20 || true
    if [[ -n $artifacts ]]; then
      echo "$(wc -l <<<"$artifacts") failing inputs, the first:"
      head -5 <<<"$artifacts"
    fi
  fi
  summary+=("$(printf '%-12s %14s  %6s  %s' "$target" "${runs:-0}" "$(find "$corpus" -type f | wc -l)" "$result")")
done

printf '\n%-12s %14s  %6s  %s\n' target executions corpus result
printf '%s\n' "${summary[@]}"
exit "$failed"
