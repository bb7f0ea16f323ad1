#!/usr/bin/env bash
# The includes inside console/ form no circle: each file's includes of
# console/ headers, as an edge from its module to theirs, sorted by tsort,
# which fails on a loop. run_errors, the bottom, includes none of them.
# Nothing in platform/ includes a program folder (console/, dialogue/,
# expansion/), and no room of platform/ includes another's: no host includes
# another host, nor the file seam's sides other than through files.h. In
# console/, only text_console.cpp calls the host's waits, tones, break flag
# and showScreenNow itself, so that each of them comes after the file items'
# hand-over.
# Time limit: 15 s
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

# platform/: the program folders stay out of it.
if grep -rnE '^#include "(console|dialogue|expansion)/' "$root"/platform; then
  echo "FAIL: platform/ includes a program folder (the lines above)" >&2
  exit 1
fi

# platform/'s rooms: a host (terminal/, scripted/, page/) or the file seam's
# sides (files/), each in a folder of its own. The pieces they share, with the two seams
# platform.h and files.h, are at the top (room empty). A file may include the
# top and its own room, never another room: no host includes another, and a
# host reaches the file system only through files.h. The top includes only
# the top.
room_of() {
  case "$1" in
    */*) echo "${1%%/*}" ;;
  esac
}
crossed=0
while IFS= read -r file; do
  from=$(room_of "${file#"$root"/platform/}")
  while read -r target; do
    to=$(room_of "${target#platform/}")
    if [ -n "$to" ] && [ "$to" != "$from" ]; then
      echo "FAIL: ${file#"$root"/} (${from:-top}) includes $target, of $to" >&2
      crossed=1
    fi
  done < <(sed -n 's|^#include "\(platform/[^"]*\)".*|\1|p' "$file")
done < <(find "$root/platform" -name '*.h' -o -name '*.cpp')
[ "$crossed" = 0 ] || exit 1

# console/: the host's waits and the like only through handed_over.
direct='platform::(waitForKey|waitForTickChange|soundTone|finishTones|breakRequested|showScreenNow)\('
if grep -nE "$direct" "$root"/console/*.cpp "$root"/console/*.h |
  grep -v '_test\.cpp:' | grep -v '^[^:]*/text_console\.cpp:'; then
  echo "FAIL: console/ calls the host directly above, not through handed_over (text_console.h)" >&2
  exit 1
fi

echo "console/ includes: $(wc -l <"$edges") edges, no circle; platform/ includes no program folder and no room another's"
