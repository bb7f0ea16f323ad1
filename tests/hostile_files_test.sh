#!/usr/bin/env bash
# Results files in a folder others may write to, and memory that cannot be
# had: each case is a real run on a terminal that ends in a run-time
# error report ("Error N  at pgm-ctr: P " below an empty row), exit status 1
# and the terminal given back, with nothing outside the program's own files
# touched.
#
# - Something planted at a results file's name (a link to a file with
#   content, a link to nothing, a FIFO, a hard link, another user's file):
#   error 75 at once; no link is followed, nothing is created, emptied or
#   written but the probe's empty file, this user's, at a free final name.
# - Others at work in the folder as a radix ends (tests/others_at_work.cpp,
#   preloaded, acts at the program's renames and folder syncs): a file saved
#   at the final name just before the results take it (error 75, the saved
#   file untouched, the complete results under the temporary name); the
#   folder's sync failing (error 72, the results complete under their name).
# - Two runs of one denominator side by side in one folder: the later one
#   meets the temporary file the earlier one holds, or the one it has just
#   renamed, and ends with error 75, touching neither file; the earlier
#   one's nine files are those of a run alone.
# - Memory that cannot be had (every request from 16 KiB up refused, the
#   plan of the first radix asks for more): error 7.
# Usage: hostile_files_test.sh BUILD_FOLDER
# Time limit: 180 s
source "$(dirname "$0")/support/harness.sh" "$1"

# run_to_error CASE RUN DENOMINATOR ERROR [PREFIX...]: a run whose listing
# ends in ERROR; checks the report, the status and the terminal, and leaves
# the pane to be looked at (release). The report follows an empty row.
run_to_error() {
  local case=$1 run=$2 denominator=$3 error=$4
  shift 4
  launch "$case" "$run" "$@"
  wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση" || return 0
  to_listing "$case" "$denominator" || return 0
  local status
  status=$(wait_end "$case" 120) || true
  [ "$status" = 1 ] || fail "$case: exit status $status, not 1"
  expect_report "$case" "$error"
  terminal_restored "$case"
}

# state FOLDER: every entry of FOLDER with its kind, and the bytes and owner
# of a file or the target of a link.
state() (
  cd "$1" && for name in * ; do
    [ -e "$name" ] || [ -L "$name" ] || continue
    if [ -L "$name" ]; then echo "$name link $(readlink "$name")"
    elif [ -p "$name" ]; then echo "$name fifo"
    elif [ -f "$name" ]; then echo "$name $(file_state "$name")"
    else echo "$name other"; fi
  done
)
# file_state FILE: "file", its bytes' sum, its owner.
file_state() { echo "file $(md5sum <"$1" | cut -d' ' -f1) $(stat -c %u "$1")"; }
# The probe's file: empty, this user's.
probe_file="file $(md5sum </dev/null | cut -d' ' -f1) $(id -u)"
# A user id no one on this machine has.
other_user=4242
while getent passwd "$other_user" >/dev/null; do other_user=$((other_user + 1)); done
sanitized=no
# (grep reads all of ldd's output: with pipefail, one that stopped early could
# end ldd by SIGPIPE and the test would take a sanitizer build for a plain one.)
if ldd "$program" | grep -E 'lib(a|ub|t)san' >/dev/null; then sanitized=yes; fi

# --- Planted names: one row per case. -----------------------------------------
# name | what is planted in the run folder (run there) | the entry the probe
# adds ("" for none) | "root" when planting needs root (a file given to
# another user)
planted_cases=(
  "link-at-part|ln -s ../target 0097_02.TXT.PART|0097_02.TXT $probe_file|"
  "dangling-link-at-final|ln -s ../nothing 0097_02.TXT||"
  "fifo-at-part|mkfifo 0097_02.TXT.PART|0097_02.TXT $probe_file|"
  "fifo-at-final|mkfifo 0097_02.TXT||"
  "hard-link-at-part|ln ../target 0097_02.TXT.PART|0097_02.TXT $probe_file|"
  "other-users-part|umask 0 && echo theirs >0097_02.TXT.PART && chown $other_user 0097_02.TXT.PART|0097_02.TXT $probe_file|root"
)
for row in "${planted_cases[@]}"; do
  IFS='|' read -r case plant added needs <<<"$row"
  if [ "$needs" = root ] && [ "$(id -u)" != 0 ]; then
    echo "$case: skipped, only root may give a file to another user"
    continue
  fi
  base=$work/$case.base
  run=$base/run
  mkdir -p "$run"
  printf 'the user'"'"'s own file\n' >"$base/target"
  (cd "$run" && eval "$plant")
  expected=$( (state "$run" && [ -z "$added" ] || echo "$added") | sort)
  target_before=$(md5sum <"$base/target")
  failed_before=$failures
  started=$SECONDS
  run_to_error "$case" "$run" 97 75
  release "$case"
  [ $((SECONDS - started)) -lt 20 ] || fail "$case: the run took $((SECONDS - started)) s"
  [ "$(state "$run" | sort)" = "$expected" ] ||
    fail "$case: the folder holds [$(state "$run" | tr '\n' ';')], not [$(tr '\n' ';' <<<"$expected")]"
  [ "$(md5sum <"$base/target")" = "$target_before" ] || fail "$case: the link's target changed"
  [ ! -e "$base/nothing" ] || fail "$case: the dangling link's target was created"
  [ "$failures" != "$failed_before" ] || echo "$case: error 75, folder and target untouched"
done

# --- Others at work as radix 2 ends: one row per case. -------------------------
# name | the settings of tests/others_at_work.cpp | error | what the final
# name holds after the run | what the temporary name holds ("" for nothing)
others_cases=(
  "saved-into-the-probes-file|SHIM_SAVE=write SHIM_SAVE_AT=1|75|teacher|results"
  "saved-as-a-new-file|SHIM_SAVE=replace SHIM_SAVE_AT=1|75|teacher|results"
  "saved-while-the-name-is-free|SHIM_SAVE=replace SHIM_SAVE_AT=2|75|teacher|results"
  "folder-sync-fails|SHIM_FOLDER_SYNC=1|72|results|"
)
if [ "$sanitized" = yes ]; then
  # A sanitizer's runtime must be the first library; it takes no preload.
  echo "others at work: skipped in a sanitizer build"
else
  c++ -shared -fPIC -O1 -o "$work/others_at_work.so" "$(dirname "$0")/others_at_work.cpp" -ldl
  reference_run 97 "$work/ref-97.run"
  declare -A holds=(
    [teacher]="file $(printf "TEACHER'S COPY\n" | md5sum | cut -d' ' -f1) $(id -u)"
    [results]=$(file_state "$work/ref-97.run/0097_02.TXT")
  )
  for row in "${others_cases[@]}"; do
    IFS='|' read -r case settings error at_final at_part <<<"$row"
    run=$work/$case.run
    failed_before=$failures
    expected="0097_02.TXT ${holds[$at_final]}"
    [ -z "$at_part" ] || expected+=$'\n'"0097_02.TXT.PART ${holds[$at_part]}"
    # shellcheck disable=SC2086 # the settings are words for env
    run_to_error "$case" "$run" 97 "$error" \
      env LD_PRELOAD="$work/others_at_work.so" SHIM_SAVE_NAME=0097_02.TXT $settings
    release "$case"
    [ "$(state "$run" | sort)" = "$expected" ] ||
      fail "$case: the folder holds [$(state "$run" | tr '\n' ';')], not [$(tr '\n' ';' <<<"$expected")]"
    [ "$failures" != "$failed_before" ] ||
      echo "$case: error $error; the final name holds the $at_final${at_part:+, the temporary name the $at_part}"
  done
fi

# --- Memory that cannot be had. -------------------------------------------------
case=no-memory
if [ "$sanitized" = yes ]; then
  # A sanitizer's runtime must be the first library; it takes no preload.
  echo "$case: skipped in a sanitizer build"
else
  cat >"$work/refuse_memory.cpp" <<'EOF'
#include <cstdlib>
#include <new>
// Every request from 16 KiB up is refused.
void* operator new(std::size_t size) {
  void* block = size < 16384 ? std::malloc(size ? size : 1) : nullptr;
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
EOF
  c++ -shared -fPIC -O1 -o "$work/refuse_memory.so" "$work/refuse_memory.cpp"
  run=$work/$case.run
  # The plan of radix 2 is the first request that large: the run ends before
  # the first fraction's line.
  run_to_error "$case" "$run" 9907 7 env LD_PRELOAD="$work/refuse_memory.so"
  ! screen "$case" | grep -F "/ 9907 =..." >/dev/null || { fail "$case: a fraction's line is shown"; screen "$case" >&2; }
  release "$case"
  [ "$(size_of "$run/9907_02.TXT")" = 0 ] || fail "$case: the final name holds bytes"
  echo "$case: error 7"
fi

# --- Two runs of one denominator side by side. ----------------------------------
# The first run's first 40 write requests to its files take a quarter of a
# second each, about ten seconds of radix 2's fifty, so that radix 2 is
# still being written when the second run reaches it. The second
# opens the temporary file the first holds and either
# - finds it held (side by side), or
# - is held up between its open and its lock until the first run has
#   renamed the file and ended (at the rename): the file it opened now bears
#   the final name of a finished radix.
# Either way it ends with error 75 and touches neither file.
cat >"$work/hold_lock.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>
/* The first lock request waits, once it has noted HOLD_LOCK.entered, until
   HOLD_LOCK.go exists. */
int flock(int fd, int operation) {
  static int held;
  int (*real)(int, int) = (int (*)(int, int))dlsym(RTLD_NEXT, "flock");
  const char* hold = getenv("HOLD_LOCK");
  if (hold != NULL && !held && strlen(hold) < 4000) {
    char path[4096];
    held = 1;
    strcpy(path, hold);
    strcat(path, ".entered");
    int note = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (note >= 0) {
      ssize_t written = write(note, "1", 1);
      (void)written;
      close(note);
    }
    strcpy(path, hold);
    strcat(path, ".go");
    struct timespec step = {0, 20000000};
    for (int i = 0; i < 15000 && access(path, F_OK) != 0; ++i) nanosleep(&step, NULL);
  }
  return real(fd, operation);
}
EOF
cc -shared -fPIC -O1 -o "$work/hold_lock.so" "$work/hold_lock.c" -ldl

denominator=9907
reference=$work/ref-$denominator.run
reference_run "$denominator" "$reference"
sums=$(cd "$reference" && md5sum -- *)
rm -rf "$reference"

for way in side-by-side at-the-rename; do
  shared=$work/$way.run
  first=first-$way
  second=second-$way
  hold=$work/$way.hold
  launch_slowed "$first" "$shared" 250000 40
  type_ahead "$first" "$denominator"
  wait_file "$shared/9907_02.TXT.PART" 60
  part=$(stat -c %i "$shared/9907_02.TXT.PART")
  if [ "$way" = side-by-side ]; then
    run_to_error "$second" "$shared" "$denominator" 75
  else
    # The preload needs the sanitizers' runtime to come first no longer.
    launch "$second" "$shared" env LD_PRELOAD="$work/hold_lock.so" HOLD_LOCK="$hold" \
      ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
    wait_for "$second" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
    to_listing "$second" "$denominator"
    wait_file "$hold.entered" 60
    status=$(wait_end "$first" 300)
    [ "$status" = 0 ] || fail "$first: exit status $status"
    [ "$(stat -c %i "$shared/9907_02.TXT")" = "$part" ] ||
      fail "$way: radix 2's final name is not the file the second run opened"
    changed=$(stat -c %z "$shared/9907_02.TXT")
    touch "$hold.go"
    status=$(wait_end "$second" 60)
    [ "$status" = 1 ] || fail "$second: exit status $status, not 1"
    expect_report "$second" 75
    terminal_restored "$second"
    # Written again with the same bytes, the file would look the same: it is
    # not touched at all, and no fraction is listed.
    [ "$(stat -c %z "$shared/9907_02.TXT")" = "$changed" ] ||
      fail "$second: it changed the first run's finished file"
    ! screen "$second" | grep -F "/ 9907 =..." >/dev/null ||
      fail "$second: it listed fractions"
  fi
  release "$second"
  [ -n "$(screen "$first" | grep -F "Error")" ] && fail "$first: it reports an error"
  status=$(wait_end "$first" 300)
  [ "$status" = 0 ] || fail "$first: exit status $status"
  release "$first"
  [ "$(cd "$shared" && md5sum -- *)" = "$sums" ] ||
    fail "$way: the first run's files differ from a run alone"
  echo "$way: the second run ended with error 75 (temporary file $part);" \
    "the first run's nine files are byte-exact"
done
