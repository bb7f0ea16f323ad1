#!/usr/bin/env bash
# The web page against the native program on this machine: one whole run of
# B with every key typed ahead, in headless Chromium (web_full_run.js) and in
# a real terminal (full_run.sh, Release build), by turns; prints both and
# the ratio of their medians.
# Usage: bench/web_full_run.sh [DENOMINATOR]   (default 9907); RUNS=3
source "$(dirname "$0")/../tests/support/harness.sh" ""

denominator=${1:-9907}
runs=${RUNS:-3}
export NODE_PATH=/usr/share/nodejs
make -C "$root" web JOBS="${JOBS:-4}" >/dev/null
modules="$root/build/web/bench-modules"
npm_modules "$modules"

# The page and the terminal take turns, so a change in the machine's load
# between minutes falls on both.
page_seconds=()
native_seconds=()
for _ in $(seq "$runs"); do
  line=$(PAGE="$root/build/web/klasmata.html" MODULES="$modules/node_modules" WORK="$work" \
    node "$root/bench/web_full_run.js" "$denominator")
  echo "$line"
  page_seconds+=("$(echo "$line" | sed -n 's/^page B=[0-9]*: \([0-9.]*\) s.*/\1/p')")
  native=$(RUNS=1 bash "$root/bench/full_run.sh" "$denominator" | grep median)
  echo "$native"
  native_seconds+=("$(echo "$native" | sed -n 's/.*program \([0-9.]*\)s.*/\1/p')")
done
awk -v p="$(median "${page_seconds[@]}")" -v n="$(median "${native_seconds[@]}")" -v b="$denominator" \
  'BEGIN { printf "B=%s: page %.3f s, native %.3f s (medians), ratio %.2f\n", b, p, n, p / n }'
