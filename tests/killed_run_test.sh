#!/usr/bin/env bash
# The program killed (SIGKILL) half-way through a radix, and the runs after
# it in the same folder.
#
# Killed in radix 2: its final name is empty, its temporary file holds whole
# items, a prefix of what an uninterrupted run writes; the next run of the
# same denominator, with nothing removed, redoes radix 2 and every radix
# after it, and ends with the nine files of an uninterrupted run and no
# temporary file left.
#
# Killed in radix 3: radix 2 is complete, radix 3 as above. The next run
# finds radix 2's results and starts over (the title screen again), touching
# nothing; once the complete file of radix 2 is removed, a run redoes both
# radixes and ends with the files of an uninterrupted run.
# Usage: killed_run_test.sh BUILD_FOLDER
source "$(dirname "$0")/fault_harness.sh" "$1"

denominator=97
reference=$work/reference
reference_run "$denominator" "$reference"

# kill_in_radix CASE RUN RADIX: a slowed run killed once a third of RADIX's
# file is written.
kill_in_radix() {
  local case=$1 run=$2 radix=$3
  local third=$(($(stat -c %s "$reference/0097_$radix.TXT") / 3))
  launch_paced "$case" "$run" 2000
  wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
  to_listing "$case" "$denominator"
  keys "$case" Enter # typed ahead: answers the pause after radix 2
  wait_file "$run/0097_$radix.TXT.PART" 60 "$third"
  kill -KILL "$(pid_of "$case")"
  wait_end "$case" >/dev/null
  release "$case"
  [ "$(size_of "$run/0097_$radix.TXT")" = 0 ] ||
    fail "$case: the final name of radix $radix holds $(size_of "$run/0097_$radix.TXT") bytes"
  whole_items "$run/0097_$radix.TXT.PART" "$reference/0097_$radix.TXT" ||
    fail "$case: the partial file ($(size_of "$run/0097_$radix.TXT.PART") bytes) is not whole items of the uninterrupted run"
  echo "$case: killed with $(size_of "$run/0097_$radix.TXT.PART") of $(size_of "$reference/0097_$radix.TXT") bytes of radix $radix written"
}

# complete_run CASE RUN: a run with every key typed ahead, to its end.
complete_run() {
  launch "$1" "$2"
  wait_for "$1" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
  keys "$1" Enter Enter "$denominator" Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter
  local status
  status=$(wait_end "$1")
  [ "$status" = 0 ] || fail "$1: exit status $status"
  wait_for "$1" "Τέλος"
  release "$1"
}

# --- Killed in radix 2; the next run in the same folder. ----------------------
run=$work/radix-2.run
kill_in_radix killed-in-2 "$run" 02
expect_files "$run" "0097_02.TXT 0097_02.TXT.PART" "killed-in-2"
complete_run rerun-2 "$run"
same_files "$run" "$reference" "the run after the kill in radix 2"

# --- Killed in radix 3; the runs after it. -------------------------------------
run=$work/radix-3.run
kill_in_radix killed-in-3 "$run" 03
cmp -s "$run/0097_02.TXT" "$reference/0097_02.TXT" || fail "killed-in-3: radix 2 is not complete"
expect_files "$run" "0097_02.TXT 0097_03.TXT 0097_03.TXT.PART" "killed-in-3"
cp -p "$run/0097_03.TXT.PART" "$work/partial"

# Radix 2's results exist: the run says so and starts over.
case=rerun-3-found
launch "$case" "$run"
wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
keys "$case" Enter Enter "$denominator" Enter
wait_for "$case" "Τα αποτελέσματα αυτά έχουν βρεθεί και βρίσκονται"
wait_for "$case" "Πάτησε ΕΝΤΕΡ για τρέξιμο από την αρχή ?"
keys "$case" Enter
wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
keys "$case" 'C-\'
status=$(wait_end "$case")
[ "$status" = 0 ] || fail "$case: exit status $status"
release "$case"
cmp -s "$run/0097_02.TXT" "$reference/0097_02.TXT" || fail "$case: radix 2's file was touched"
cmp -s "$run/0097_03.TXT.PART" "$work/partial" || fail "$case: the partial file was touched"
expect_files "$run" "0097_02.TXT 0097_03.TXT 0097_03.TXT.PART" "$case"

# Without radix 2's complete file, the run redoes radixes 2 and 3 and the rest.
rm "$run/0097_02.TXT"
complete_run rerun-3 "$run"
same_files "$run" "$reference" "the run after the kill in radix 3"
