#!/usr/bin/env bash
# The file is never behind what can be seen, and its items reach it together.
#
# A whole run of B = 97 on a real terminal, traced: the program's writes to
# the terminal and to the results files, in order. For each radix, from the
# open of its temporary file to its rename, the file's length (its writes
# added up) is read at each frame the terminal receives and at every wait
# (poll, sleep, a read of the terminal): it ends after the heading of a
# fraction or the file is complete, never with items held back, and it is
# never short of the highest fraction whose number the frame draws. The file
# takes at most one write request per fraction and one more. Then a results
# file alone: its bytes are handed over, brought to disk, renamed, and the
# folder brought to disk, in that order.
# Usage: file_writes_test.sh BUILD_FOLDER
# Time limit: 60 s
source "$(dirname "$0")/support/harness.sh" "$1"
need strace

denominator=97
log=$work/trace
run=$work/traced.run
case=traced
# Every clock read is delayed by 1 ms, so that the terminal is drawn many
# times while a radix is written.
paced_env 1000
launch "$case" "$run" strace "${paced[@]/#/-E}" -y -s 100000 -o "$log" \
  -e trace=openat,write,writev,read,poll,ppoll,select,pselect6,nanosleep,clock_nanosleep,rename,renameat,renameat2
type_ahead "$case" "$denominator"
status=$(wait_end "$case" 120)
[ "$status" = 0 ] || fail "$case: exit status $status"
release "$case"
names=$(files_in "$run")
[ "$(wc -w <<<"$names")" -eq 9 ] || fail "$case: the files are [$names]"

# For each radix's file: the byte offset after each fraction's heading, by
# fraction, and the whole size.
for file in "$run"/*.TXT; do
  radix=$(basename "$file" .TXT)
  radix=${radix#*_}
  LC_ALL=C awk -v radix="$radix" '
    BEGIN { RS = "\r\n"; offset = 0; n = 0 }
    { offset += length($0) + 2 }
    after_empty { n++; print "heading", radix, n, offset }
    { after_empty = (length($0) == 0) }
    END { print "whole", radix, 0, offset }' "$file"
done >"$work/offsets"

LC_ALL=C awk -v denominator="$denominator" '
  FNR == NR { if ($1 == "heading") { heading[$2, $3] = $4; boundary[$2, $4] = 1 }
              else whole[$2] = $4
              next }
  function problem(text, radix) {
    if (failures++ < 10) print "FAIL: radix " radix ": " text
  }
  function check(what, frame,    n, line, best) {
    if (current == "") return
    s = size[current]
    if (!((current, s) in boundary) && s != whole[current])
      problem(what " with items held back: the file ends at byte " s, current)
    best = 0
    line = $0
    # The screen line of a fraction begins with its number in column 2.
    while (match(line, /;2H[0-9]+/)) {
      n = substr(line, RSTART + 3, RLENGTH - 3) + 0
      if (n > best) best = n
      line = substr(line, RSTART + RLENGTH)
    }
    if (best > 0 && s < heading[current, best])
      problem("a frame draws fraction " best " while the file ends at byte " s, current)
    events[current]++
    frames[current] += frame
  }
  /^openat\(.*_[0-9]+\.TXT\.PART"/ && !/= -1/ {
    match($0, /_[0-9]+\.TXT\.PART"/); current = substr($0, RSTART + 1, 2); next
  }
  /^rename/ && /\.TXT\.PART"/ { current = ""; next }
  /^writev?\([0-9]+<[^>]*\.TXT\.PART>/ {
    match($0, /\) += [0-9]+$/)
    written = substr($0, RSTART, RLENGTH)
    sub(/\) += /, "", written)
    size[current] += written + 0
    writes[current]++
    next
  }
  /^write\([0-9]+<\/dev\/pts\// { check("a frame", 1); next }
  /^read\([0-9]+<\/dev\/pts\// { check("a read of the terminal", 0); next }
  /^(poll|ppoll|select|pselect6|nanosleep|clock_nanosleep)\(/ { check("a wait", 0); next }
  END {
    for (radix in whole) {
      if (writes[radix] > denominator)
        problem(writes[radix] " write requests for " denominator - 1 " fractions", radix)
      if (size[radix] != whole[radix]) problem("the writes add up to " size[radix] " bytes", radix)
      if (frames[radix] < 5) problem("only " frames[radix] + 0 " frames", radix)
      printf "radix %s: %d write requests, %d frames and %d waits checked\n",
        radix, writes[radix], frames[radix], events[radix] - frames[radix]
    }
    exit failures > 0
  }' "$work/offsets" "$log" || fail "the file fell behind what could be seen"

# --- A results file alone: handed over, synced, renamed, the folder synced. ---
strace -f -y -o "$log" -e trace=write,writev,fsync,/^rename \
  "$build/expansion_tests" --gtest_filter=ResultsFile.ThreeInRadixTwoIsThirteenLinesOf305Bytes \
  >/dev/null || fail "the results file test did not pass"
line_of() { grep -n -E "$1" "$log" | tail -1 | cut -d: -f1; }
writes=$(grep -c -E 'writev?\([0-9]+<[^>]*/0003_02\.TXT\.PART>, .*\) += 305$' "$log" || true)
[ "$writes" = 1 ] || fail "the 305 bytes of the results file took more than one write request"
grep -E 'writev?\([0-9]+<[^>]*/0003_02\.TXT>' "$log" >/dev/null &&
  fail "bytes were written under the final name"
last_write=$(line_of 'writev?\([0-9]+<[^>]*/0003_02\.TXT\.PART>')
synced=$(line_of 'fsync\([0-9]+<[^>]*/0003_02\.TXT\.PART>\) += 0')
renamed=$(line_of 'rename.*"0003_02\.TXT\.PART".*"0003_02\.TXT".*\) += 0')
directory_synced=$(line_of 'fsync\([0-9]+<[^>]*/klasmata-[^/>]*>\) += 0')
[ -n "$synced" ] && [ "$synced" -gt "$last_write" ] || fail "no fsync after the last write"
[ -n "$renamed" ] && [ "$renamed" -gt "$synced" ] || fail "no rename after the fsync"
[ -n "$directory_synced" ] && [ "$directory_synced" -gt "$renamed" ] ||
  fail "no fsync of the directory after the rename"
echo "a results file alone: one write request, then fsync, rename, directory fsync"
