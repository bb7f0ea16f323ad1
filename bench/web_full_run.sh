#!/usr/bin/env bash
# The web page against the native program on this machine: one whole run of
# B with every key typed ahead, in headless Chromium (web_full_run.js) and in
# a real terminal (full_run.sh, Release build); prints both and their ratio.
# Usage: bench/web_full_run.sh [DENOMINATOR]   (default 9907); RUNS=3
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
denominator=${1:-9907}
runs=${RUNS:-3}
export NODE_PATH=/usr/share/nodejs
make -C "$root" web JOBS="${JOBS:-4}" >/dev/null
modules="$root/build/web/bench-modules"
mkdir -p "$modules"
if ! cmp -s "$root/tests/web/package-lock.json" "$modules/package-lock.json"; then
  cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$modules/"
  (cd "$modules" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

page_seconds=()
for _ in $(seq "$runs"); do
  line=$(PAGE="$root/build/web/klasmata.html" MODULES="$modules/node_modules" WORK="$work" \
    node "$root/bench/web_full_run.js" "$denominator")
  echo "$line"
  page_seconds+=("$(echo "$line" | sed -n 's/^page B=[0-9]*: \([0-9.]*\) s.*/\1/p')")
done
native=$(RUNS=$runs bash "$root/bench/full_run.sh" "$denominator" | grep median)
echo "$native"
native_seconds=$(echo "$native" | sed -n 's/.*program \([0-9.]*\)s.*/\1/p')
page_median=$(printf '%s\n' "${page_seconds[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
awk -v p="$page_median" -v n="$native_seconds" -v b="$denominator" \
  'BEGIN { printf "B=%s: page %.3f s, native %.3f s (medians), ratio %.2f\n", b, p, n, p / n }'
