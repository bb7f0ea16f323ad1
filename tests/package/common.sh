# The start of every script in tests/package, sourced: $root (the source
# tree), $work (a scratch folder, removed on exit), fail (counts a failure),
# finish (the exit status and the last line), the project's $version and the
# package's $debian_version.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# finish MESSAGE: exits 1 after any failure, otherwise prints MESSAGE.
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "$1"
}
version=$(sed -n 's/^project(klasmata VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
debian_version=$(sed -n '1s/^klasmata (\([^)]*\)).*/\1/p' "$root/debian/changelog")
