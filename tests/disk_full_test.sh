#!/usr/bin/env bash
# The disk fills while a radix is written: run-time error 61 is reported on
# the screen ("Error 61  at pgm-ctr: N " on a row of its own, below no
# fraction whose heading did not reach the file), the process ends with
# status 1 and gives the terminal back, the temporary file keeps every byte that fitted (a prefix of what an
# uninterrupted run writes), the final name stays empty and the radixes
# before it are complete.
#
# Two ways to fill it: a small tmpfs as the current folder, when this user
# may mount one (the file system then has no free block left and the
# temporary file ends on a block boundary); and, always, a file size limit
# (RLIMIT_FSIZE, the signal of an oversized write left at its default: the
# program itself keeps it from ending the process), where the file holds
# exactly the limit.
# Usage: disk_full_test.sh BUILD_FOLDER
# Time limit: 40 s
source "$(dirname "$0")/support/harness.sh" "$1"

denominator=97
reference=$work/reference
reference_run "$denominator" "$reference"

# full_run PARTIAL CASE RUN [PREFIX...]: a run that meets the full disk
# while it writes the temporary file PARTIAL; checks the report, the status,
# the terminal, and that the screen shows no fraction whose heading did not
# reach the file.
full_run() {
  local partial=$1 case=$2 run=$3
  shift 3
  launch "$case" "$run" "$@"
  wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
  to_listing "$case" "$denominator"
  keys "$case" Enter # typed ahead: answers the pause after radix 2
  local status
  status=$(wait_end "$case")
  [ "$status" = 1 ] || fail "$case: exit status $status, not 1"
  expect_report_row "$case" 61
  shown_within_file "$case" "$denominator" "$run/$partial" >/dev/null
  terminal_restored "$case"
  release "$case"
}

# --- A file size limit of 8 KiB: radix 2 fills it. ----------------------------
case=size-limit
run=$work/$case.run
full_run 0097_02.TXT.PART "$case" "$run" bash -c 'ulimit -f 8 && exec "$@"' limit
expect_files "$run" "0097_02.TXT 0097_02.TXT.PART" "$case"
[ "$(size_of "$run/0097_02.TXT")" = 0 ] || fail "$case: the final name holds bytes"
[ "$(size_of "$run/0097_02.TXT.PART")" = 8192 ] ||
  fail "$case: the partial file holds $(size_of "$run/0097_02.TXT.PART") bytes, not the 8192 that fit"
is_prefix "$run/0097_02.TXT.PART" "$reference/0097_02.TXT" ||
  fail "$case: the partial file is not a prefix of the uninterrupted run's"
echo "$case: error 61, status 1, $(size_of "$run/0097_02.TXT.PART") bytes kept"

# --- A tmpfs of 8 blocks: radix 2 fits (5 blocks), radix 3 does not. ----------
case=tmpfs
disk=$work/disk
mkdir -p "$disk"
if mount -t tmpfs -o size=32k,mode=0755 "klasmata-test" "$disk" 2>/dev/null; then
  cleanup_commands+=("umount '$disk'")
  block=$(stat -f -c %S "$disk")
  full_run 0097_03.TXT.PART "$case" "$disk"
  expect_files "$disk" "0097_02.TXT 0097_03.TXT 0097_03.TXT.PART" "$case"
  cmp -s "$disk/0097_02.TXT" "$reference/0097_02.TXT" || fail "$case: radix 2 is not complete"
  [ "$(size_of "$disk/0097_03.TXT")" = 0 ] || fail "$case: the final name of radix 3 holds bytes"
  is_prefix "$disk/0097_03.TXT.PART" "$reference/0097_03.TXT" ||
    fail "$case: the partial file is not a prefix of the uninterrupted run's"
  [ "$(stat -f -c %f "$disk")" = 0 ] && [ $(($(size_of "$disk/0097_03.TXT.PART") % block)) = 0 ] ||
    fail "$case: the partial file ($(size_of "$disk/0097_03.TXT.PART") bytes) leaves $(stat -f -c %f "$disk") free blocks"
  echo "$case: error 61, status 1, $(size_of "$disk/0097_03.TXT.PART") bytes of radix 3 kept, the disk full"
else
  echo "$case: skipped, this user may not mount a tmpfs"
fi
