#!/usr/bin/env bash
# The web page in headless Chromium (page_test.js), against the native
# program's results files of B = 7 and 97 made here in a real terminal.
# Skipped (77) where emscripten, Chromium, node or npm is missing.
# Usage: page_test.sh BUILD_FOLDER   (the native build, with its klasmata)
# Time limit: 300 s
# (The page is built first, when its sources have changed.)
set -euo pipefail

chromium=${CHROMIUM:-/usr/bin/chromium}
for tool in emcc node npm tmux; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: the web page test needs $tool"; exit 77; }
done
[ -x "$chromium" ] || { echo "SKIPPED: the web page test needs Chromium at $chromium"; exit 77; }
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
for denominator in 7 97; do
  run="$work/native-$denominator"
  status=$(run_typed_ahead "native-$denominator" "$run" "$denominator" 60)
  [ "$status" = 0 ] || { fail "the native run of B = $denominator ended with status $status"; exit 1; }
  release "native-$denominator"
  cp "$run"/*.TXT "$reference/"
done
[ "$(files_in "$reference" | wc -w)" = 18 ] || { fail "the native runs left $(files_in "$reference")"; exit 1; }

# The native program's summary of B = 7, which the page's CSV must equal.
"$program" --summary 7 --csv >"$work/summary-7.csv"

CREDIT=$(sed -n 's/^KLASMATA_CREDIT_LINE:STRING=//p' "$web/CMakeCache.txt") \
CONTACT=$(sed -n 's/^KLASMATA_CONTACT_LINE:STRING=//p' "$web/CMakeCache.txt") \
PAGE="$web/klasmata.html" REFERENCE="$reference" WORK="$work" \
MODULES="$modules/node_modules" CHROMIUM="$chromium" \
  node "$root/tests/web/page_test.js" ${2:+"$2"}
