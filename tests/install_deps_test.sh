#!/usr/bin/env bash
# tools/install-deps against a fake dpkg-query, apt-get, sudo and id
# (tests/install_deps_fixture/), on a PATH that holds nothing else but env:
# what it installs, through whom, and what it says when it cannot.
# Usage: install_deps_test.sh [BUILD_FOLDER]   (the build folder is not used)
# Time limit: 15 s
source "$(dirname "$0")/support/harness.sh"

script="$root/tools/install-deps"
fixture="$root/tests/install_deps_fixture"

# Every package of every purpose, and the command each one names.
mapfile -t every < <("$script" --list program tests web package)

# One case: NAME UID SUDO APT_FAIL "NOT INSTALLED" "EXTRA INSTALLED" "COMMANDS"
# "PURPOSES" "NO DPKG". Runs the script and leaves its status, standard error
# and the fakes' log in $status, $work/err and $work/log.
run_case() {
  local name=$1 uid=$2 sudo=$3 apt_fail=$4 absent=$5 extra=$6 commands=$7 purposes=$8 nodpkg=${9:-}
  rm -rf "$work/bin" "$work/log" "$work/err" "$work/installed"
  mkdir "$work/bin"
  touch "$work/log"
  for fake in apt-get sudo id dpkg-query; do
    [ "$fake" = dpkg-query ] && [ -n "$nodpkg" ] && continue
    ln -s "$fixture/$fake" "$work/bin/$fake"
  done
  ln -s "$(command -v env)" "$work/bin/env"
  for command in $commands; do
    printf '#!/bin/sh\n' >"$work/bin/$command"
    chmod +x "$work/bin/$command"
  done
  for package in "${every[@]}"; do
    case " $absent " in *" $package "*) continue ;; esac
    echo "installed $package" >>"$work/installed"
  done
  # A package removed but not purged is still listed, in the state
  # config-files: the first missing package of each case is one.
  [ -z "$absent" ] || echo "config-files ${absent%% *}" >>"$work/installed"
  [ -z "$extra" ] || echo "installed $extra" >>"$work/installed"
  status=0
  # shellcheck disable=SC2086
  env -i PATH="$work/bin" FAKE_UID="$uid" FAKE_SUDO="$sudo" FAKE_APT_FAIL="$apt_fail" \
    FAKE_LOG="$work/log" FAKE_INSTALLED="$work/installed" \
    "$BASH" "$script" $purposes >"$work/out" 2>"$work/err" || status=$?
  case_name=$name
}
expect_status() { [ "$status" -eq "$1" ] || fail "$case_name: status $status, not $1 ($(cat "$work/err"))"; }
expect_no_apt() { ! grep -q '^uid=' "$work/log" || fail "$case_name: apt-get ran: $(cat "$work/log")"; }
# The one update and the one install, both as root and without questions.
expect_install() {
  local updates installs
  updates=$(grep -c '^uid=.* update$' "$work/log" || true)
  installs=$(grep -c '^uid=.* install ' "$work/log" || true)
  [ "$updates" -eq 1 ] || fail "$case_name: $updates updates"
  [ "$installs" -eq 1 ] || fail "$case_name: $installs installs"
  grep '^uid=.* install ' "$work/log" | grep -qx "uid=0 frontend=noninteractive .* install -y --no-install-recommends $1" ||
    fail "$case_name: not the install of exactly '$1': $(cat "$work/log")"
}
# The last line of standard error is the one message, naming the packages.
expect_message() {
  local last
  last=$(tail -n 1 "$work/err")
  [[ "$last" == *"$1"* ]] || fail "$case_name: the last line is '$last', it does not name '$1'"
}

run_case "nothing missing" 0 no "" "" "" "" "program tests web package"
expect_status 0
expect_no_apt
[ ! -s "$work/out" ] && [ ! -s "$work/err" ] || fail "$case_name: it said something"

run_case "missing, as root" 0 no "" "libgtest-dev clang-format" "" "" "program tests"
expect_status 0
expect_install "libgtest-dev clang-format"
! grep -q '^sudo' "$work/log" || fail "$case_name: sudo used as root"

run_case "missing, through sudo" 1000 yes "" "libgtest-dev" "" "" "tests"
expect_status 0
expect_install "libgtest-dev"

run_case "missing, no root and no sudo" 1000 no "" "libgtest-dev clang-format" "" "" "tests"
expect_status 1
expect_no_apt
expect_message "apt-get install --no-install-recommends libgtest-dev clang-format"

run_case "no network" 0 no "update install" "libbenchmark-dev" "" "" "tests"
expect_status 1
expect_message "could not install the Debian packages libbenchmark-dev"

run_case "install refused" 0 no "install" "emscripten chromium" "" "" "web"
expect_status 1
expect_install "emscripten chromium"
expect_message "could not install the Debian packages emscripten chromium"

run_case "a stale package list" 0 no "update" "tmux" "" "" "tests"
expect_status 0
expect_install "tmux"

run_case "provided by an installed package" 0 no "" "npm" "nodejs-custom nodejs-dev, npm (= 9.0), nodejs-doc" "" "web"
expect_status 0
expect_no_apt

run_case "its command on PATH" 0 no "" "cmake" "" "cmake" "program"
expect_status 0
expect_no_apt

run_case "only the purposes asked for" 0 no "" "libgtest-dev" "" "" "program"
expect_status 0
expect_no_apt

run_case "the same package once" 0 no "" "make" "" "" "program program"
expect_status 0
expect_install "make"

run_case "not a Debian system" 0 no "" "" "" "" "program" nodpkg
expect_status 0
expect_no_apt
expect_message "cmake g++ make"

# A call without a purpose, or with one it does not know: the usage line,
# status 2, nothing installed.
for purposes in "docs" "" "--list" "program docs"; do
  run_case "the purposes [$purposes]" 0 no "" "libgtest-dev" "" "" "$purposes"
  expect_status 2
  expect_no_apt
  expect_message "usage: tools/install-deps"
done

((failures == 0)) && echo "every case held"
