#!/usr/bin/env bash
# The command line of the real program, away from any terminal: --help and
# --version answer on standard output, every other argument is a usage error
# with one line on standard error; none of them reaches the terminal check.
# Usage: command_line_test.sh BUILD_FOLDER
# Time limit: 15 s
source "$(dirname "$0")/support/harness.sh" "$1"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "FAIL: no project version in $build/CMakeCache.txt"; exit 1; }
cd "$work"

# Runs the program with the arguments given, standard input from /dev/null,
# standard output to $work/out (or to $output), standard error to $work/err.
run() {
  status=0
  "$program" "$@" </dev/null >"${output:-$work/out}" 2>"$work/err" || status=$?
}
# The usage error: status 2, nothing on standard output, one line on standard
# error that names --help and holds no control byte.
expect_usage_error() {
  local shown
  shown=$(printf '%q ' "$@")
  [ "$status" -eq 2 ] || fail "$shown: status $status, not 2"
  [ ! -s "$work/out" ] || fail "$shown: wrote on standard output: $(cat "$work/out")"
  [ "$(wc -l <"$work/err")" -eq 1 ] && [ "$(tail -c 1 "$work/err" | od -An -c | tr -d ' ')" = '\n' ] ||
    fail "$shown: standard error is not one line: $(cat "$work/err")"
  grep -q -- '--help' "$work/err" || fail "$shown: the message does not name --help"
  ! LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' <"$work/err") ||
    fail "$shown: a control byte in the message"
}

run --version
[ "$status" -eq 0 ] || fail "--version: status $status"
[ "$(head -n 1 "$work/out")" = "klasmata $version" ] ||
  fail "--version: '$(head -n 1 "$work/out")', not 'klasmata $version'"
grep -q '^Copyright (C) [0-9]\{4\} ' "$work/out" && grep -q '^License MIT ' "$work/out" ||
  fail "--version: no copyright or licence line: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "--version: wrote on standard error"

run --help
[ "$status" -eq 0 ] || fail "--help: status $status"
[ ! -s "$work/err" ] || fail "--help: wrote on standard error"
for text in 'Usage: klasmata [OPTION]' '  -V, --version     output version information and exit' \
  'Report bugs to: ' 'Ctrl+\' 'Esc' 'Backspace' \
  'iconv -f CP737 -t UTF-8 0941_07.TXT | less' 'man klasmata' 'Πλήκτρα'; do
  grep -qF -- "$text" "$work/out" || fail "--help: no '$text'"
done
[ "$(wc -L <"$work/out")" -le 80 ] || fail "--help: a line wider than 80 columns"
[ "$(tail -c 1 "$work/out" | od -An -c | tr -d ' ')" = '\n' ] || fail "--help: no final line end"
help=$(cat "$work/out")

# -h and -V: the short forms.
run -h
[ "$status" -eq 0 ] && [ "$(cat "$work/out")" = "$help" ] || fail "-h: status $status, or not the help"
run -V
[ "$status" -eq 0 ] && [ "$(head -n 1 "$work/out")" = "klasmata $version" ] ||
  fail "-V: status $status, '$(head -n 1 "$work/out")'"

# The arguments (split at spaces where there are several) | the one the
# message names as unexpected, control bytes shown as '?'.
usage_cases=(
  "-H|-H" "--Help|--Help" "-v|-v" "-h -V|-V" "--usage|--usage" "help|help" "-|-" "--|--" "|"
  "a b|a" $'\e[2J\a|?[2J?' $'us\x1f|us?' $'del\x7f|del?' $'\xc2\x9b2J|?2J' $'\xe2\x80\xaeabc|?abc'
  "--help --version|--version"
  "--version --help|--help" "--help x|x" "x --help|x" "--version y z|y"
)
for row in "${usage_cases[@]}"; do
  arguments=${row%|*}
  named=${row##*|}
  # shellcheck disable=SC2086
  case "$arguments" in
    *' '*) run $arguments ;;
    *) run "$arguments" ;;
  esac
  expect_usage_error "$arguments"
  grep -qF -- "unexpected argument '$named'" "$work/err" ||
    fail "$(printf '%q ' "$arguments"): the message does not name '$named': $(cat -v "$work/err")"
done

# Standard output that cannot be written: a message and status 1, not 0.
output=/dev/full run --help
[ "$status" -eq 1 ] || fail "--help into a full disk: status $status, not 1"
grep -q 'standard output' "$work/err" || fail "--help into a full disk: '$(cat "$work/err")'"

[ -z "$(ls -A "$work" | grep -vx -e out -e err || true)" ] || fail "files were written: $(ls -A "$work")"
((failures == 0)) && echo "every case held"
