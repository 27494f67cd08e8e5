#!/usr/bin/env bash
# zova's benchmark: times zova against `cat` and a minimal C program (the
# floor) on generated workloads, interleaved over several rounds, and counts
# peak memory and system calls. Prints a table; fails on nothing but a broken
# setup or a floor that does not match zova's output.
# Usage: bench/run.sh [rounds]   (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
source_root=$PWD
rounds=${1:-5}

need=()
for tool in hyperfine strace python3 cc cmake; do command -v "$tool" >/dev/null || need+=("$tool"); done
[[ -x /usr/bin/time ]] || need+=(time)
if ((${#need[@]})); then
  pkgs=()
  for t in "${need[@]}"; do case $t in cc) pkgs+=(gcc) ;; *) pkgs+=("$t") ;; esac; done
  sudo=""; [[ $(id -u) -eq 0 ]] || sudo=sudo
  $sudo apt-get update && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${pkgs[@]}" </dev/null
fi

root=$PWD/build-bench
cmake -S . -B "$root" -DCMAKE_BUILD_TYPE=Release -DZOVA_BUILD_TESTS=OFF >/dev/null
cmake --build "$root" -j"$(nproc)" >/dev/null
cc -O2 -static -o "$root/floor" bench/floor.c
cc -O2 -o "$root/make_workload" bench/make_workload.c
zova=$root/zova floor=$root/floor

work=$root/work
rm -rf "$work"
mkdir -p "$work"/{w3,w32,w10000,w1000}
(cd "$work/w3" && "$root/make_workload" f 3 2 16 12)
(cd "$work/w32" && "$root/make_workload" f 32 1 256 24)
(cd "$work/w10000" && "$root/make_workload" f 10000 10 16 12)
(cd "$work/w1000" && "$root/make_workload" f 1000 10 256 24)

# name | directory | switches | what runs before each timed run
# The second /o workload finds out.kcf holding other bytes each time, so the
# output is written; in the first it already holds the merge's bytes.
workloads=(
  "3 files, no switches|w3|"
  "32 x 1x256 24-bit, /o|w32|/oout.kcf"
  "32 x 1x256 24-bit, /o, changed|w32|/oout.kcf|cp changed.kcf out.kcf"
  "10,000 x 10x16 12-bit, /s10|w10000|/s10"
  "1,000 x 10x256 24-bit, /s10|w1000|/s10"
)

files() { (cd "$work/$1" && ls f*.kcf | tr '\n' ' '); }

for w in "${workloads[@]}"; do
  IFS='|' read -r name dir switches _ <<<"$w"
  cd "$work/$dir"
  list=$(files "$dir")
  rm -f out.kcf
  # shellcheck disable=SC2086
  "$zova" $list $switches >zova.out; [[ -f out.kcf ]] && mv out.kcf result-zova.kcf
  # shellcheck disable=SC2086
  "$floor" $list $switches >floor.out; [[ -f out.kcf ]] && mv out.kcf result-floor.kcf
  cmp -s zova.out floor.out || { echo "floor differs from zova on: $name" >&2; exit 1; }
  if [[ -f result-zova.kcf ]]; then cmp -s result-zova.kcf result-floor.kcf || { echo "floor output differs on: $name" >&2; exit 1; }; fi
done
# The merge's output with one byte changed.
python3 -c 'import sys; b = bytearray(open(sys.argv[1], "rb").read()); b[100] ^= 1; open(sys.argv[2], "wb").write(b)' \
  "$work/w32/result-zova.kcf" "$work/w32/changed.kcf"

for ((r = 1; r <= rounds; r++)); do
  i=0
  for w in "${workloads[@]}"; do
    IFS='|' read -r name dir switches prepare <<<"$w"
    cd "$work/$dir"
    list=$(files "$dir")
    before=()
    [[ -n $prepare ]] && before=(--prepare "$prepare")
    hyperfine -N --warmup 3 --runs 20 "${before[@]}" --output="$work/$dir/stdout" --export-json "$work/$dir/round$r-$i.json" \
      -n zova "$zova $list $switches" -n floor "$floor $list $switches" >/dev/null
    hyperfine -N --warmup 3 --runs 20 --output=null --export-json "$work/$dir/cat$r-$i.json" \
      -n cat "cat $list" >/dev/null
    i=$((i + 1))
  done
done

rss() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
syscalls() {
  strace -f -c -o "$work/strace.txt" "$@" >/dev/null 2>&1 || true
  awk '/total$/ {print $4 + 0; exit}' "$work/strace.txt" 2>/dev/null
}

cd "$work/w10000"
all=$(files w10000)
names=(f*.kcf)
first="${names[*]:0:1000}"
cd "$work/w3"
w3=$(files w3)
# shellcheck disable=SC2086
{
  echo "rss w3 zova $(cd "$work/w3" && rss "$zova" $w3)"
  echo "rss w3 floor $(cd "$work/w3" && rss "$floor" $w3)"
  echo "rss w10000 zova $(cd "$work/w10000" && rss "$zova" $all /s10)"
  echo "rss w10000 floor $(cd "$work/w10000" && rss "$floor" $all /s10)"
  echo "rss w1000first zova $(cd "$work/w10000" && rss "$zova" $first /s10)"
  echo "rss w1000first floor $(cd "$work/w10000" && rss "$floor" $first /s10)"
  for prog in zova floor cat; do
    case $prog in zova) cmd=$zova ;; floor) cmd=$floor ;; cat) cmd=cat ;; esac
    extra=/s10; [[ $prog == cat ]] && extra=""
    echo "calls w10000 $prog $(cd "$work/w10000" && syscalls $cmd $all $extra)"
    echo "calls w1000first $prog $(cd "$work/w10000" && syscalls $cmd $first $extra)"
  done
} >"$work/counts.txt"

cd "$source_root"
python3 bench/report.py "$work" "$rounds" "${workloads[@]}"
