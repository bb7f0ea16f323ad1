#!/usr/bin/env bash
# The installation: `cmake --install` into a scratch DESTDIR puts the program,
# both manual pages and the licence in their places, and the installed
# program answers --version with the project's version. The manual pages
# render without a single warning and name that version.
# Usage: install_test.sh BUILD_FOLDER
# Time limit: 60 s
source "$(dirname "$0")/support/harness.sh" "$1"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log" ||
  { cat "$work/install.log"; fail "cmake --install failed"; exit 1; }
stage="$work/stage/usr"
[ -x "$stage/bin/klasmata" ] || fail "no program at bin/klasmata"
for pair in doc/klasmata.1:share/man/man1/klasmata.1 doc/el/klasmata.1:share/man/el/man1/klasmata.1 \
  LICENSE:share/doc/klasmata/LICENSE; do
  cmp -s "$root/${pair%%:*}" "$stage/${pair#*:}" || fail "${pair#*:} is not ${pair%%:*}"
done
installed=$(find "$work/stage" -type f | sed "s|^$stage/||" | sort | paste -sd ' ')
[ "$installed" = "bin/klasmata share/doc/klasmata/LICENSE share/man/el/man1/klasmata.1 share/man/man1/klasmata.1" ] ||
  fail "installed: $installed"

answer=$("$stage/bin/klasmata" --version </dev/null) || fail "the installed program: status $?"
[ "$answer" = "klasmata $version" ] || fail "the installed program says '$answer'"

for page in doc/klasmata.1 doc/el/klasmata.1; do
  groff -k -man -Tutf8 -ww -z "$root/$page" >"$work/groff.out" 2>&1 || fail "$page: groff failed"
  [ ! -s "$work/groff.out" ] || fail "$page: $(cat "$work/groff.out")"
  grep -q "^\.TH KLASMATA 1 .*\"klasmata $version\"" "$root/$page" || fail "$page: not of version $version"
done

((failures == 0)) && echo "installed and started; both pages clean"
