#!/usr/bin/env bash
# The web page on this machine, in three settings: Chromium with the page
# from the disk (its store IndexedDB), Chromium over http (the Origin
# Private File System) and Firefox from the disk (the Origin Private File
# System). In each, by turns: the page's whole run of B with every key typed
# ahead, the same with its store switched off, and the storage floor (the
# page's own store writing files of B's nine sizes through its worker, no
# program); and the terminal program (full_run.sh, Release build).
# Prints each run, then for each setting the medians, the ratio
#   page / max(floor, page without store)   (goal: at most 1.3)
# and the ratio to the terminal program, and the memory: the browser's
# processes' peak above the same page idle (goal: at most 250 MB), for B
# and for B = 941.
# Usage: bench/web_full_run.sh [DENOMINATOR]   (default 9907); RUNS=3
source "$(dirname "$0")/../tests/support/harness.sh" ""

denominator=${1:-9907}
runs=${RUNS:-3}
export NODE_PATH=/usr/share/nodejs
make -C "$root" web JOBS="${JOBS:-4}" >/dev/null
modules="$root/build/web/bench-modules"
npm_modules "$modules"

one() {
  PAGE="$root/build/web/klasmata.html" MODULES="$modules/node_modules" WORK="$work" \
    node "$root/bench/web_full_run.js" "$@"
}
seconds_of() { sed -n 's/^[^:]*: \([0-9.]*\) s,.*/\1/p'; }
peak_of() { sed -n 's/.*, peak \([0-9-]*\) MB above idle.*/\1/p'; }

settings=(chromium-file chromium-http firefox-file)
declare -A times
native_seconds=()
for _ in $(seq "$runs"); do
  for setting in "${settings[@]}"; do
    for mode in page nostore floor; do
      line=$(one "$setting" "$mode" "$denominator")
      echo "$line"
      times[$setting-$mode]+=" $(echo "$line" | seconds_of)"
      [ "$mode" = page ] && times[$setting-peak]+=" $(echo "$line" | peak_of)"
    done
  done
  native=$(RUNS=1 bash "$root/bench/full_run.sh" "$denominator" | grep median)
  echo "$native"
  native_seconds+=("$(echo "$native" | sed -n 's/.*program \([0-9.]*\)s.*/\1/p')")
done
small=$(one chromium-file page 941)
echo "$small"

native=$(median "${native_seconds[@]}")
echo
echo "B=$denominator, medians of $runs runs taken by turns; terminal program $native s"
for setting in "${settings[@]}"; do
  # shellcheck disable=SC2086
  awk -v s="$setting" -v p="$(median ${times[$setting-page]})" -v n="$(median ${times[$setting-nostore]})" \
    -v f="$(median ${times[$setting-floor]})" -v t="$native" -v m="$(median ${times[$setting-peak]})" \
    'BEGIN { floor = f > n ? f : n;
             printf "%-14s page %.3f s, without store %.3f s, storage floor %.3f s: ratio %.2f (goal 1.3), to the terminal %.1f; memory peak %d MB above idle (goal 250)\n",
                    s, p, n, f, p / floor, p / t, m }'
done
echo "chromium-file B=941: memory peak $(echo "$small" | peak_of) MB above idle"
