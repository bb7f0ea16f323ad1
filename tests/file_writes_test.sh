#!/usr/bin/env bash
# Every item and every line end reaches a file as one write request, at once;
# a results file is brought to disk before it takes its final name.
# Usage: file_writes_test.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The leak check cannot run under ptrace.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

fail() { echo "FAIL: $*" >&2; exit 1; }

# The sizes asked for by the write requests to the file whose path ends in $1.
write_sizes() {
  grep -E "write\([0-9]+<[^>]*/$1>" "$log" | sed -E 's/.*, ([0-9]+)\) += [0-9]+$/\1/' | tr '\n' ' '
}

command -v strace >/dev/null || fail "strace is needed"

strace -f -y -o "$log" -e trace=write \
  "$build/console_tests" --gtest_filter=TextFiles.OneWriteRequestPerItem >/dev/null ||
  fail "the items test did not pass"
sizes=$(write_sizes 'ITEMS\.TXT\.PART')
[ "$sizes" = "5000 3 4 2 2 " ] || fail "write requests for the items: '$sizes'"

strace -f -y -o "$log" -e trace=write,fsync,/^rename \
  "$build/expansion_tests" --gtest_filter=ResultsFile.ThreeInRadixTwoIsThirteenLinesOf305Bytes \
  >/dev/null || fail "the results file test did not pass"
sizes=$(write_sizes '0003_02\.TXT\.PART')
expected="15 3 2 2 9 4 1 4 2 23 4 2 42 2 2 2 2 9 4 1 4 2 23 4 2 42 2 2 2 50 3 2 30 2 "
[ "$sizes" = "$expected" ] || fail "write requests for the results file: '$sizes'"
[ -z "$(write_sizes '0003_02\.TXT')" ] || fail "bytes were written under the final name"

line_of() { grep -n -E "$1" "$log" | tail -1 | cut -d: -f1; }
last_write=$(line_of 'write\([0-9]+<[^>]*/0003_02\.TXT\.PART>')
synced=$(line_of 'fsync\([0-9]+<[^>]*/0003_02\.TXT\.PART>\) += 0')
renamed=$(line_of 'rename.*"0003_02\.TXT\.PART".*"0003_02\.TXT".*\) += 0')
directory_synced=$(line_of 'fsync\([0-9]+<[^>]*/klasmata-[^/>]*>\) += 0')
[ -n "$synced" ] && [ "$synced" -gt "$last_write" ] || fail "no fsync after the last write"
[ -n "$renamed" ] && [ "$renamed" -gt "$synced" ] || fail "no rename after the fsync"
[ -n "$directory_synced" ] && [ "$directory_synced" -gt "$renamed" ] ||
  fail "no fsync of the directory after the rename"
echo "one write request per item; fsync, rename, directory fsync in order"
