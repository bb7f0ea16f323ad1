#!/usr/bin/env bash
# The includes inside console/ form no circle: each file's includes of
# console/ headers, as an edge from its module to theirs, sorted by tsort,
# which fails on a loop. run_errors, the bottom, reaches none of them.
# Nothing in platform/ reaches a file outside it (a program folder, console/,
# dialogue/, expansion/, or the tests' helpers), and no room of platform/
# reaches another's: no host reaches another host, nor the file seam's sides
# other than through files.h. A file reaches what it includes, and what
# those headers include in turn. In
# console/, only text_console.cpp calls the host's waits, tones, break flag
# and showScreenNow itself, so that each of them comes after the file items'
# hand-over.
# Time limit: 15 s
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

# reached FILE: the project's files that FILE includes, and those that they
# include in turn, each once, as paths from the project's folder. An include
# that names no file of the project (a system header) is left out.
reached() {
  local -A seen=()
  local queue=("${1#"$root"/}") file target
  while ((${#queue[@]})); do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r target; do
      [ -f "$root/$target" ] && [ -z "${seen[$target]+set}" ] || continue
      seen[$target]=1
      queue+=("$target")
    done < <(sed -n 's|^#include "\([^"]*\)".*|\1|p' "$root/$file")
  done
  ((${#seen[@]} == 0)) || printf '%s\n' "${!seen[@]}" | sort
}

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
for file in "$root"/console/run_errors.h "$root"/console/run_errors.cpp; do
  above=$(reached "$file" | grep '^console/' | grep -v '^console/run_errors\.h$' || true)
  if [ -n "$above" ]; then
    echo "FAIL: ${file#"$root"/} reaches console/ files above it: $(echo $above)" >&2
    exit 1
  fi
done

# platform/: everything else stays out of it.
outside=0
while IFS= read -r file; do
  while read -r target; do
    case "$target" in
      platform/*) ;;
      *)
        echo "FAIL: ${file#"$root"/} reaches $target, outside platform/" >&2
        outside=1
        ;;
    esac
  done < <(reached "$file")
done < <(find "$root/platform" -name '*.h' -o -name '*.cpp')
[ "$outside" = 0 ] || exit 1

# platform/'s rooms: a host (terminal/, scripted/, page/) or the file seam's
# sides (files/), each in a folder of its own. The pieces they share, with the two seams
# platform.h and files.h, are at the top (room empty). A file may include the
# top and its own room, never another room: no host reaches another, and a
# host reaches the file system only through files.h. The top reaches only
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
      echo "FAIL: ${file#"$root"/} (${from:-top}) reaches $target, of $to" >&2
      crossed=1
    fi
  done < <(reached "$file" | grep '^platform/')
done < <(find "$root/platform" -name '*.h' -o -name '*.cpp')
[ "$crossed" = 0 ] || exit 1

# console/: the host's waits and the like only through handed_over.
direct='platform::(waitForKey|waitForTickChange|soundTone|finishTones|breakRequested|showScreenNow)\('
if grep -nE "$direct" "$root"/console/*.cpp "$root"/console/*.h |
  grep -v '_test\.cpp:' | grep -v '^[^:]*/text_console\.cpp:'; then
  echo "FAIL: console/ calls the host directly above, not through handed_over (text_console.h)" >&2
  exit 1
fi

echo "console/ includes: $(wc -l <"$edges") edges, no circle; platform/ reaches nothing outside it and no room another's"
