#!/usr/bin/env bash
# The includes inside console/ form no circle: each file's includes of
# console/ headers, as an edge from its module to theirs, sorted by tsort,
# which fails on a loop. run_errors, the bottom, includes none of them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for file in "$root"/console/*.h "$root"/console/*.cpp; do
  case "$file" in *_test.cpp) continue ;; esac
  module=$(basename "${file%.*}")
  sed -n 's|^#include "console/\([a-z_]*\)\.h".*|\1|p' "$file" | while read -r target; do
    [ "$target" = "$module" ] || echo "$module $target"
  done
done | sort -u >"$edges"
if ! tsort "$edges" >/dev/null 2>"$edges.err"; then
  cat "$edges.err" >&2
  rm -f "$edges.err"
  echo "FAIL: the includes inside console/ form a circle" >&2
  exit 1
fi
rm -f "$edges.err"
if grep -q '^run_errors ' "$edges"; then
  echo "FAIL: run_errors includes from console/: $(grep '^run_errors ' "$edges" | tr '\n' ' ')" >&2
  exit 1
fi
echo "console/ includes: $(wc -l <"$edges") edges, no circle"
