#!/usr/bin/env bash
# The web page in headless Chromium or Firefox (page_test.js), against the
# native program's results files of B = 7, 97 and 941 made here in a real
# terminal. Skipped (77) where emscripten, the browser, node, npm or unzip is
# missing.
# Usage: [BROWSER=firefox] page_test.sh BUILD_FOLDER [CASE]
#   (the native build, with its klasmata; CASE a part of a case's name)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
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
program="$build/klasmata"
[ -x "$program" ] || { echo "no program at $program"; exit 1; }

# The page, built by `make web`.
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$root" web JOBS="${JOBS:-4}" \
  >"$build/web-build.log" 2>&1 || { cat "$build/web-build.log"; exit 1; }
web="$root/build/web"

# puppeteer-core from the lock file, in the build folder; it downloads no browser.
modules="$build/web-test"
mkdir -p "$modules"
if ! cmp -s "$root/tests/web/package-lock.json" "$modules/package-lock.json" ||
  [ ! -d "$modules/node_modules/puppeteer-core" ]; then
  cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$modules/"
  (cd "$modules" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi

work=$(mktemp -d)
socket="$work/tmux.socket"
tmx() { tmux -u -S "$socket" -f /dev/null "$@"; }
cleanup() {
  tmx kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export LC_ALL=C.UTF-8 TERM=${TERM:-xterm}
[ "$TERM" = dumb ] && TERM=xterm

# The native program's nine files of B, every key typed ahead.
reference="$work/reference"
mkdir -p "$reference"
for denominator in 7 97 941; do
  run="$work/native-$denominator"
  mkdir -p "$run"
  tmx new-session -d -s "n$denominator" -x 80 -y 25 -c "$run" \
    "'$program'; echo \$? >'$run.status'"
  for _ in $(seq 300); do
    tmx capture-pane -p -t "n$denominator" | grep -qF "ΕΝΤΕΡ" && break
    sleep 0.1
  done
  tmx send-keys -t "n$denominator" Enter Enter "$denominator" Enter \
    Enter Enter Enter Enter Enter Enter Enter Enter Enter
  for _ in $(seq 600); do
    [ -s "$run.status" ] && break
    sleep 0.1
  done
  [ "$(cat "$run.status" 2>/dev/null)" = 0 ] || { echo "the native run of B = $denominator failed"; exit 1; }
  cp "$run"/*.TXT "$reference/"
done
[ "$(ls "$reference" | wc -l)" = 27 ] || { echo "the native runs left $(ls "$reference")"; exit 1; }
# The native program's summary of B = 7, which the page's CSV must equal.
"$program" --summary 7 --csv >"$work/summary-7.csv"

CREDIT=$(sed -n 's/^KLASMATA_CREDIT_LINE:STRING=//p' "$web/CMakeCache.txt") \
CONTACT=$(sed -n 's/^KLASMATA_CONTACT_LINE:STRING=//p' "$web/CMakeCache.txt") \
PAGE="$web/klasmata.html" REFERENCE="$reference" WORK="$work" \
MODULES="$modules/node_modules" BROWSER="$browser" CHROMIUM="$chromium" FIREFOX="$firefox" \
  node "$root/tests/web/page_test.js" ${2:+"$2"}
