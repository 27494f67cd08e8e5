#!/usr/bin/env python3
"""Prints the benchmark table from the files bench/run.sh leaves behind."""

import json
import os
import platform
import statistics
import sys

work, rounds, workloads = sys.argv[1], int(sys.argv[2]), sys.argv[3:]


def times(path_pattern, name):
    out = []
    for r in range(1, rounds + 1):
        with open(path_pattern % r) as f:
            for result in json.load(f)["results"]:
                if result["command"] == name:
                    out += result["times"]
    return out


def ms(values):
    return statistics.median(values) * 1000


print(f"zova benchmark: {rounds} interleaved rounds of 20 runs per command")
print(f"machine: {platform.processor() or platform.machine()}, {os.cpu_count()} CPUs, "
      f"Linux {platform.release()}")
cpu = [l for l in open("/proc/cpuinfo") if l.startswith("model name")]
if cpu:
    print("cpu:", cpu[0].split(":", 1)[1].strip())
print()
print(f"{'workload':<34} {'zova ms':>8} {'floor ms':>9} {'cat ms':>7} {'zova/floor':>11}")
for i, w in enumerate(workloads):
    name, directory = w.split("|")[:2]
    d = os.path.join(work, directory)
    z = ms(times(os.path.join(d, f"round%d-{i}.json"), "zova"))
    f = ms(times(os.path.join(d, f"round%d-{i}.json"), "floor"))
    c = ms(times(os.path.join(d, f"cat%d-{i}.json"), "cat"))
    print(f"{name:<34} {z:>8.2f} {f:>9.2f} {c:>7.2f} {z / f:>11.2f}")

counts = {}
with open(os.path.join(work, "counts.txt")) as f:
    for line in f:
        kind, load, prog, value = line.split()
        counts[(kind, load, prog)] = int(value)

print()
print("peak RSS (KiB)            zova    floor")
for load, label in (("w3", "3 files"), ("w10000", "10,000 files"), ("w1000first", "first 1,000 of those")):
    print(f"  {label:<22} {counts[('rss', load, 'zova')]:>6} {counts[('rss', load, 'floor')]:>8}")
growth = counts[("rss", "w10000", "zova")] - counts[("rss", "w1000first", "zova")]
print(f"  zova growth from 1,000 to 10,000 files: {growth} KiB")

print()
print("system calls, 10,000-file workload   total   per file (from the 9,000 extra files)")
for prog in ("zova", "floor", "cat"):
    total = counts[("calls", "w10000", prog)]
    per = (total - counts[("calls", "w1000first", prog)]) / 9000
    print(f"  {prog:<34} {total:>6}   {per:.2f}")
