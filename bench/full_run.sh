#!/usr/bin/env bash
# The whole program against the disk: klasmata built in Release, run in a real
# terminal (tmux, 80 x 25) with every key typed ahead, for one denominator,
# in an empty folder beside the build; against it two floors, the same nine
# file sizes written into the same, emptied folder:
#   stream  bench/stream_floor: 1 MiB writes, the write-back of each started
#           behind the writer (sync_file_range), one fsync per file, the
#           temporary renamed, the folder synced: the best this machine allows,
#           written twice in a row and the faster taken (see run_floors);
#   dd      one `dd bs=1M conv=fsync` per file, which waits for each file's
#           whole write-back after writing it (a good writer beats it).
# The program and the floors take turns run by run (the disk's pace drifts):
# odd runs the program first, even runs the floors first. Each run gives the
# program's wall-clock time from the keys typed at its title screen (where
# it waits for the user) to its exit, both floors', the ratios,
# and the program's user and system CPU time and peak resident memory
# (/usr/bin/time -v); a separate run under `strace -f -c -e trace=write,writev`,
# where strace exists, counts the program's write requests, write() and
# writev() calls together (the timed runs
# are not slowed by it). Last, a table of the medians for every denominator,
# with the ratios of the fastest runs beside them.
#
# Usage: bench/full_run.sh [DENOMINATOR ...]   (default: 97 941 9907 9999)
#   RUNS=3        runs per denominator
#   BUILD=path    the Release build folder (default: build/release)
#   PROGRAM=path  the klasmata to time (default: the build's); the floor
#                 program is always the build's
#   JOBS=8        build jobs
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/release}
runs=${RUNS:-3}
denominators=("$@")
[ ${#denominators[@]} -gt 0 ] || denominators=(97 941 9907 9999)

# Everything lives in the harness's work folder inside the build, on the
# build's disk; each run of the program has a tmux server of its own.
mkdir -p "$build"
work_parent=$build
source "$root/tests/support/harness.sh" ""
need /usr/bin/time dd cmake
scratch=$work

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKLASMATA_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "${JOBS:-8}" --target klasmata stream_floor >/dev/null
program=${PROGRAM:-$build/klasmata}
stream_floor="$build/bench/stream_floor"
strace=$(command -v strace || true)

now() { date +%s%N; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
fastest() { printf '%s\n' "$@" | sort -g | head -1; }
ratio() { awk -v p="$1" -v f="$2" 'BEGIN { printf "%.2f", p / f }'; }

runs_made=0
folder="$scratch/run"
meta="$scratch/meta"

# An empty folder, on a file system that has finished with what was there:
# the deletion of the last run's files (their blocks freed and discarded) is
# brought to disk before the next timed writer starts, so that none of them
# pays for the one before it.
empty_folder() {
  rm -rf "$folder"
  sync -f "$scratch"
  mkdir -p "$folder"
}

# One run of the program for B in an empty folder, under `$2...` (a command
# put in front of it, such as strace, or nothing): sets program_ns, peak_kb, user_s,
# system_s, total_bytes, checksum and the sizes of the nine files (sizes[]).
run_program() {
  local b=$1
  shift
  rm -rf "$meta"
  mkdir -p "$meta"
  empty_folder
  runs_made=$((runs_made + 1))
  local case=run-$runs_made status
  status=$(run_typed_ahead "$case" "$folder" "$b" 3600 /usr/bin/time -v -o "$meta/time.txt" "$@")
  if [ "$status" != 0 ]; then
    echo "klasmata ended with status $status; its last screen:"
    screen "$case"
    exit 1
  fi
  screen "$case" | grep -F "Τέλος" >/dev/null || { echo "the run did not reach its end"; exit 1; }
  release "$case"
  program_ns=$(typed_to_end "$case")
  peak_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$meta/time.txt")
  user_s=$(awk -F': ' '/User time/ { printf "%.2f", $2 }' "$meta/time.txt")
  system_s=$(awk -F': ' '/System time/ { printf "%.2f", $2 }' "$meta/time.txt")
  sizes=()
  total_bytes=0
  local radix name size
  for radix in 02 03 04 05 06 07 08 09 10; do
    name=$(printf '%04d_%s.TXT' "$b" "$radix")
    [ -f "$folder/$name" ] || { echo "no file $name"; exit 1; }
    size=$(stat -c %s "$folder/$name")
    sizes+=("$size")
    total_bytes=$((total_bytes + size))
  done
  [ "$(ls "$folder" | wc -l)" -eq 9 ] || { echo "more than the nine files:"; ls "$folder"; exit 1; }
  checksum=$(cat "$folder"/*.TXT | md5sum | cut -d' ' -f1)
  rm -rf "$folder"
}

# The program's write requests for B (write() and writev() calls), in a run
# of its own under strace.
count_writes() {
  local b=$1
  [ -n "$strace" ] || { write_calls="-"; return; }
  run_program "$b" "$strace" -f -c -e trace=write,writev -o "$meta/strace.txt"
  # Less the one write of the pane's shell, which notes the process id.
  write_calls=$(awk '$NF == "write" || $NF == "writev" { calls += $4 } END { print calls - 1 }' \
    "$meta/strace.txt")
  [ -n "$write_calls" ] || write_calls=0
}

# The floors in an empty folder: the nine sizes (sizes[]) written by the
# stream floor program, twice, then by dd. Sets stream_ns, the faster of the
# two stream writes, stream_first_ns, the first, and dd_ns. A stream write
# right after the program's run can take several times as long as one after
# another stream write (all of it system time, on the same disk and folder,
# however long the pause between them): the first write takes what the
# writer before it left behind, the second shows the floor.
run_floors() {
  local start end i=0 size pass
  stream_ns=
  for pass in 1 2; do
    empty_folder
    start=$(now)
    "$stream_floor" "$folder" "${sizes[@]}"
    end=$(now)
    [ "$pass" = 2 ] || stream_first_ns=$((end - start))
    if [ -z "$stream_ns" ] || [ $((end - start)) -lt "$stream_ns" ]; then
      stream_ns=$((end - start))
    fi
  done
  empty_folder
  start=$(now)
  for size in "${sizes[@]}"; do
    dd if=/dev/zero of="$folder/floor_$i" bs=1M count="$size" iflag=count_bytes conv=fsync \
      status=none
    i=$((i + 1))
  done
  end=$(now)
  dd_ns=$((end - start))
  rm -rf "$folder"
}

echo "klasmata full run: $program"
echo "disk of $scratch: $(df -P "$scratch" | awk 'NR == 2 { print $1 }')"
table=()
for b in "${denominators[@]}"; do
  programs=() streams=() dds=() stream_ratios=() dd_ratios=() peaks=() users=() systems=()
  for run in $(seq "$runs"); do
    if [ $((run % 2)) -eq 1 ]; then
      run_program "$b"
      run_floors
    else
      run_floors
      run_program "$b"
    fi
    stream_ratio=$(ratio "$program_ns" "$stream_ns")
    dd_ratio=$(ratio "$program_ns" "$dd_ns")
    printf 'B=%s run %s: program %ss (user %ss, system %ss, peak RSS %s kB), stream floor %ss (first write %ss), ratio %s, dd floor %ss, ratio %s, %s bytes, md5 %s\n' \
      "$b" "$run" "$(seconds "$program_ns")" "$user_s" "$system_s" "$peak_kb" \
      "$(seconds "$stream_ns")" "$(seconds "$stream_first_ns")" "$stream_ratio" \
      "$(seconds "$dd_ns")" "$dd_ratio" "$total_bytes" "$checksum"
    programs+=("$program_ns") streams+=("$stream_ns") dds+=("$dd_ns")
    stream_ratios+=("$stream_ratio") dd_ratios+=("$dd_ratio")
    peaks+=("$peak_kb") users+=("$user_s") systems+=("$system_s")
  done
  count_writes "$b"
  printf 'B=%s median of %s: program %ss (user %ss, system %ss), stream floor %ss, ratio %s, dd floor %ss, ratio %s, %s bytes, %s write requests, peak RSS %s kB\n' \
    "$b" "$runs" "$(seconds "$(median "${programs[@]}")")" "$(median "${users[@]}")" \
    "$(median "${systems[@]}")" "$(seconds "$(median "${streams[@]}")")" \
    "$(median "${stream_ratios[@]}")" "$(seconds "$(median "${dds[@]}")")" \
    "$(median "${dd_ratios[@]}")" "$total_bytes" "$write_calls" "$(median "${peaks[@]}")"
  # Also the fastest program run against the fastest floor run: the disk's
  # slow spells only ever add time.
  fastest_stream=$(ratio "$(fastest "${programs[@]}")" "$(fastest "${streams[@]}")")
  fastest_dd=$(ratio "$(fastest "${programs[@]}")" "$(fastest "${dds[@]}")")
  table+=("$(printf '| %s | %s | %s s | %s (%s) | %s (%s) | %s | %s s / %s s | %s kB |' \
    "$b" "$total_bytes" "$(seconds "$(median "${programs[@]}")")" \
    "$(median "${stream_ratios[@]}")" "$fastest_stream" \
    "$(median "${dd_ratios[@]}")" "$fastest_dd" "$write_calls" \
    "$(median "${users[@]}")" "$(median "${systems[@]}")" "$(median "${peaks[@]}")")")
done
echo
echo "Medians of $runs runs (in brackets: the fastest program run against the fastest floor run):"
echo "| B | bytes | program | / stream floor | / dd floor | write requests | user / system CPU | peak RSS |"
echo "|---|---|---|---|---|---|---|---|"
printf '%s\n' "${table[@]}"
