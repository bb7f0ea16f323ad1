#!/usr/bin/env bash
# Where a whole run's work goes, counted in instructions: klasmata built in
# Release with debugging information, run once in a real terminal (tmux,
# 80 x 25) with every key typed ahead under `valgrind --tool=callgrind`, for
# each denominator. The counts repeat to a few parts in a thousand from run
# to run, where times swing with the disk and the machine's load, so a change
# of a few per cent shows. Prints the total, the functions that take the most
# (inclusive, then by themselves) and the MD5 of the nine files.
#
# Usage: bench/instruction_count.sh [DENOMINATOR ...]   (default: 9907 9999)
#   BUILD=path    the build folder (default: build/instructions)
#   PROGRAM=path  the klasmata to count (default: the build's)
#   TOP=25        how many functions to list
#   JOBS=8        build jobs
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/instructions}
denominators=("$@")
[ ${#denominators[@]} -gt 0 ] || denominators=(9907 9999)

mkdir -p "$build"
work_parent=$build
source "$root/tests/support/harness.sh" ""
need valgrind callgrind_annotate cmake

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g >/dev/null
cmake --build "$build" -j "${JOBS:-8}" --target klasmata >/dev/null
program=${PROGRAM:-$build/klasmata}

for b in "${denominators[@]}"; do
  folder=$work/run-$b
  out=$work/callgrind-$b
  mkdir -p "$folder" "$out"
  # The pane's shell starts the program with exec, so the children are
  # followed; the largest profile is the program's.
  status=$(run_typed_ahead "count-$b" "$folder" "$b" 3600 valgrind --tool=callgrind \
    --trace-children=yes --log-file="$out/log.%p" --callgrind-out-file="$out/profile.%p")
  [ "$status" = 0 ] || {
    echo "klasmata ended with status $status"
    exit 1
  }
  release "count-$b"
  profile=$(ls -S "$out"/profile.* | head -1)
  echo "B=$b: md5 of the nine files $(cat "$folder"/*.TXT | md5sum | cut -d' ' -f1)"
  callgrind_annotate --inclusive=yes "$profile" 2>/dev/null |
    grep -E 'PROGRAM TOTALS|^ *[0-9,]+ \(' | grep -vE 'below main|libc_start|ld-linux|main \[' |
    head -n "$((${TOP:-25} + 1))" | cut -c1-160 || true
  echo "by themselves:"
  callgrind_annotate "$profile" 2>/dev/null | grep -E '^ *[0-9,]+ \(' | grep -v 'PROGRAM TOTALS' |
    head -n "${TOP:-25}" | cut -c1-160 || true
  echo
done
