#!/usr/bin/env bash
# The web page on this machine, in three settings: Chromium with the page
# from the disk (its store IndexedDB), Chromium over http (the Origin
# Private File System) and Firefox from the disk (the Origin Private File
# System). In each, by turns: the page's whole run of B with every key typed
# ahead, the same with its store switched off, and the storage floor (a
# worker of its own writing files of B's nine sizes the fastest way the
# store allows, no program); and the terminal program (full_run.sh, Release
# build). Each browser starts on a disk that has finished with the runs
# before it: their profiles removed and the file system synced.
# Prints each run, then for each setting the medians of the page and of the
# page without store, the floor as the fastest of its runs, the ratio
#   page / max(floor, page without store)   (goal: at most 1.15)
# and the ratio to the terminal program (Chromium over http: at most 2.5),
# and the memory: the browser's processes' peak above the same page idle
# (goal: at most 150 MB), for B and for B = 941.
# Usage: bench/web_full_run.sh [DENOMINATOR]   (default 9907); RUNS=3;
#   SETTINGS="chromium-file ..." for some of the three only
source "$(dirname "$0")/../tests/support/harness.sh" ""

denominator=${1:-9907}
runs=${RUNS:-3}
export NODE_PATH=/usr/share/nodejs
make -C "$root" web JOBS="${JOBS:-4}" >/dev/null
modules="$root/build/web/bench-modules"
npm_modules "$modules"

one() {
  sync -f "$work"
  PAGE="$root/build/web/klasmata.html" MODULES="$modules/node_modules" WORK="$work" \
    node "$root/bench/web_full_run.js" "$@"
}
seconds_of() { sed -n 's/^[^:]*: \([0-9.]*\) s,.*/\1/p'; }
peak_of() { sed -n 's/.*, peak \([0-9-]*\) MB above idle.*/\1/p'; }

read -r -a settings <<<"${SETTINGS:-chromium-file chromium-http firefox-file}"
declare -A times
native_seconds=()
for _ in $(seq "$runs"); do
  for setting in "${settings[@]}"; do
    for mode in page floor nostore floor; do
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
fastest() { printf '%s\n' "$@" | sort -g | head -1; }
echo
echo "B=$denominator, $runs runs taken by turns: medians, the floor the fastest of its runs; terminal program $native s"
echo "| setting | page | without store | storage floor | page ÷ max(floor, without store) | ÷ terminal ($native s) | memory over idle |"
echo "|---|---|---|---|---|---|---|"
for setting in "${settings[@]}"; do
  # shellcheck disable=SC2086
  awk -v s="$setting" -v p="$(median ${times[$setting-page]})" -v n="$(median ${times[$setting-nostore]})" \
    -v f="$(fastest ${times[$setting-floor]})" -v fs="$(echo ${times[$setting-floor]} | tr ' ' '/')" \
    -v t="$native" -v m="$(median ${times[$setting-peak]})" \
    'BEGIN { floor = f > n ? f : n;
             printf "| %s | %.3f s | %.3f s | %.3f s (%s) | %.2f | %.1f | %d MB |\n", s, p, n, f, fs, p / floor, p / t, m }'
done
echo "(goals: page ÷ max(floor, without store) at most 1.15; Chromium over http at most 2.5 × the terminal; memory at most 150 MB)"
echo "chromium-file B=941: memory peak $(echo "$small" | peak_of) MB above idle"
