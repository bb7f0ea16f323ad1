#!/usr/bin/env bash
# The web page in headless Chromium or Firefox (page_test.js), against the
# native program's results files of B = 7, 97 and 941 made here in a real
# terminal (and those of B = 9907 by their sums). Skipped (77) where emscripten, the browser, node, npm or unzip is
# missing.
# Usage: [BROWSER=firefox] page_test.sh BUILD_FOLDER [CASE]
#   (the native build, with its klasmata; CASE a part of a case's name)
# Time limit: 900 s
# (The page is built first, when its sources have changed.)
set -euo pipefail

browser=${BROWSER:-chromium}
chromium=${CHROMIUM:-/usr/bin/chromium}
firefox=${FIREFOX:-/usr/bin/firefox-esr}
for tool in emcc node npm tmux unzip; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: the web page test needs $tool"; exit 77; }
done
case "$browser" in
  chromium) [ -x "$chromium" ] || { echo "SKIPPED: the web page test needs Chromium at $chromium"; exit 77; } ;;
  firefox) [ -x "$firefox" ] || { echo "SKIPPED: the web page test needs Firefox at $firefox"; exit 77; } ;;
  *) echo "BROWSER is chromium or firefox, not $browser"; exit 2 ;;
esac
source "$(dirname "$0")/../support/harness.sh" "$1"

# The page, built by `make web`.
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$root" web JOBS="${JOBS:-4}" \
  >"$build/web-build.log" 2>&1 || { cat "$build/web-build.log"; exit 1; }
web="$root/build/web"

# puppeteer-core from the lock file, in the build folder.
modules="$build/web-test"
npm_modules "$modules"

# The native program's nine files of B, every key typed ahead.
reference="$work/reference"
mkdir -p "$reference"
for denominator in 7 97 941; do
  run="$work/native-$denominator"
  status=$(run_typed_ahead "native-$denominator" "$run" "$denominator" 60)
  [ "$status" = 0 ] || { fail "the native run of B = $denominator ended with status $status"; exit 1; }
  release "native-$denominator"
  cp "$run"/*.TXT "$reference/"
done
[ "$(files_in "$reference" | wc -w)" = 27 ] || { fail "the native runs left $(files_in "$reference")"; exit 1; }
# The native program's files of B = 9907, by size and SHA-256 (636 MB: not
# kept), for the cases that reload the page during its run.
run="$work/native-9907"
status=$(run_typed_ahead native-9907 "$run" 9907 120)
[ "$status" = 0 ] || { fail "the native run of B = 9907 ended with status $status"; exit 1; }
release native-9907
(cd "$run" && for file in 9907_*.TXT; do
  echo "$(sha256sum <"$file" | cut -d' ' -f1) $(stat -c %s "$file") $file"
done) >"$work/sums-9907"
rm -f "$run"/*.TXT
[ "$(wc -l <"$work/sums-9907")" = 9 ] || { fail "the native run of B = 9907 left $(cat "$work/sums-9907")"; exit 1; }
# The native program's summary of B = 7, which the page's CSV must equal.
"$program" --summary 7 --csv >"$work/summary-7.csv"

CREDIT=$(sed -n 's/^KLASMATA_CREDIT_LINE:STRING=//p' "$web/CMakeCache.txt") \
CONTACT=$(sed -n 's/^KLASMATA_CONTACT_LINE:STRING=//p' "$web/CMakeCache.txt") \
PAGE="$web/klasmata.html" REFERENCE="$reference" WORK="$work" PROGRAM="$program" \
MODULES="$modules/node_modules" BROWSER="$browser" CHROMIUM="$chromium" FIREFOX="$firefox" \
  node "$root/tests/web/page_test.js" ${2:+"$2"}
