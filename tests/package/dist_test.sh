#!/usr/bin/env bash
# `make dist`: the folder holds exactly the package, the source tarball, the
# web page, README-dist.txt and SHA256SUMS, which `sha256sum -c` passes. The tarball is the last commit's files under
# klasmata-VERSION/, every file dated as the last entry of debian/changelog
# (SOURCE_DATE_EPOCH is not set), as are the folder's files; unpacked away from any git checkout it passes its own
# format check, builds with its tests (warnings as errors) and passes a
# subset of them: every GoogleTest case (the unit tests and the whole
# program on the scripted host), the command line and the installation
# (tests/command_line_test.sh, tests/install_test.sh). The real-terminal
# scripts, the fuzzers, the web page and these package tests are left to
# the checkout's own `make test`.
# Skipped (77) where git, emscripten or the package's tools are missing.
# Usage: dist_test.sh BUILD_FOLDER   (its compiler is used)
# (It builds the checkout and the page: about 90 s on a loaded machine.)
# Time limit: 400 s
source "$(dirname "$0")/common.sh"

build=$(cd "$1" && pwd)
for tool in git emcc dpkg-buildpackage dh clang-format; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: the dist test needs $tool"; exit 77; }
done
git -C "$root" rev-parse --verify -q HEAD >/dev/null || { echo "SKIPPED: not a git checkout"; exit 77; }
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
jobs=${JOBS:-4}
quiet() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { tail -n 40 "$log"; return 1; }
}

dist=$work/dist
quiet "$work/make.log" env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PACKAGE_WORK="$work/package" \
  make -C "$root" dist DIST="$dist" JOBS="$jobs" || { echo "FAIL: make dist"; exit 1; }
expected="README-dist.txt SHA256SUMS klasmata-$version.tar.gz klasmata.html klasmata_${debian_version}_$(dpkg --print-architecture).deb"
[ "$(ls "$dist" | paste -sd ' ')" = "$expected" ] || fail "the dist folder holds $(ls "$dist" | paste -sd ' ')"
[ "$(cut -d' ' -f3 "$dist/SHA256SUMS" | paste -sd ' ')" = "${expected/SHA256SUMS /}" ] ||
  fail "SHA256SUMS names $(cut -d' ' -f3 "$dist/SHA256SUMS" | paste -sd ' ')"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"
cmp -s "$dist/klasmata.html" "$root/build/web/klasmata.html" || fail "klasmata.html is not the page just built"
grep -q 'Ποιο αρχείο είναι για ποιον' "$dist/README-dist.txt" && grep -q 'Which file is for whom' "$dist/README-dist.txt" ||
  fail "README-dist.txt is not in Greek and English"

tarball=$dist/klasmata-$version.tar.gz
listed=$(tar -tzf "$tarball" | grep -v '/$' | sort)
committed=$(git -C "$root" ls-tree -r --name-only HEAD | sed "s|^|klasmata-$version/|" | sort)
[ "$listed" = "$committed" ] || fail "the tarball is not the last commit: $(diff <(echo "$listed") <(echo "$committed") | head)"

# Every date of the set is the changelog's (no SOURCE_DATE_EPOCH is set
# here): the tarball's files and the folder's.
epoch=$(sed -n 's/^ -- .*>  //p' "$root/debian/changelog" | head -n 1 | date -f - +%s)
[ -z "$(TZ=UTC tar --full-time -tvzf "$tarball" | awk '{ print $4 " " $5 }' | sort -u |
  grep -vx "$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')")" ] ||
  fail "the tarball holds dates other than the changelog's: $(tar --full-time -tvzf "$tarball" | head -n 3)"
[ -z "$(find "$dist" -type f \( ! -newermt "@$((epoch - 1))" -o -newermt "@$epoch" \))" ] ||
  fail "the set's files are not dated as the changelog: $(ls -l --full-time "$dist")"

tar -xzf "$tarball" -C "$work"
source=$work/klasmata-$version
[ ! -e "$source/.git" ] || fail "the tarball holds .git"
quiet "$work/format.log" make -C "$source" check-format || fail "the tarball's format check"
quiet "$work/configure.log" cmake -S "$source" -B "$source/build/debug" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER="$compiler" -DKLASMATA_TESTS=ON -DKLASMATA_WERROR=ON || fail "the tarball's configuration"
quiet "$work/build.log" cmake --build "$source/build/debug" -j "$jobs" || fail "the tarball's build"
(cd "$source/build/debug" &&
  quiet "$work/unit.log" ctest -j "$jobs" --output-on-failure -E '_test$|^web_page$' &&
  quiet "$work/scripts.log" ctest --output-on-failure -R '^(command_line_test|install_test)$') ||
  fail "the tarball's tests"
grep -q '100% tests passed, 0 tests failed out of [1-9][0-9]' "$work/unit.log" ||
  fail "the tarball ran too few GoogleTest cases: $(tail -n 3 "$work/unit.log")"

finish "the set is complete; its tarball builds and passes its tests"
