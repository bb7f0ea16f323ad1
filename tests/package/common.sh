# The start of every script in tests/package, sourced: the harness of the
# tests ($root, the source tree; $work, a scratch folder removed on exit;
# fail, which counts a failure), finish (the exit status and the last line),
# the project's $version and the package's $debian_version.
source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh" ""
# finish MESSAGE: exits 1 after any failure, otherwise prints MESSAGE.
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "$1"
}
version=$(sed -n 's/^project(klasmata VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
debian_version=$(sed -n '1s/^klasmata (\([^)]*\)).*/\1/p' "$root/debian/changelog")
