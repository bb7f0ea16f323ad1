#!/usr/bin/env bash
# The whole program against the disk: klasmata built in Release, run in a real
# terminal (tmux, 80 x 25) with every key typed ahead, for one denominator,
# in an empty folder beside the build; then the I/O floor, the same bytes
# written into the same folder by dd (one file per results file, each of the
# same size, bs=1M conv=fsync). Prints, for each run and as the median of
# the runs: the program's wall-clock time from the keys typed at its title
# screen (where it waits for the user) to its exit, the floor's,
# their ratio, the total bytes, and the program's user and system CPU time and peak resident memory.
#
# Usage: bench/full_run.sh [DENOMINATOR ...]   (default: 9907 97)
#   RUNS=3       runs per denominator
#   BUILD=path   the Release build folder (default: build/release)
#   JOBS=8       build jobs
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/release}
runs=${RUNS:-3}
denominators=("$@")
[ ${#denominators[@]} -gt 0 ] || denominators=(9907 97)

# Everything lives in the harness's work folder inside the build, on the
# build's disk; each run of the program has a tmux server of its own.
mkdir -p "$build"
work_parent=$build
source "$root/tests/support/harness.sh" ""
need /usr/bin/time dd cmake
scratch=$work

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${JOBS:-8}" --target klasmata >/dev/null
program="$build/klasmata"

now() { date +%s%N; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }

runs_made=0

# One run of the program for B in an empty folder: sets program_ns, peak_kb,
# total_bytes and the sizes of the nine files (sizes[]).
run_program() {
  local b=$1 folder=$2 meta=$3
  mkdir -p "$folder" "$meta"
  runs_made=$((runs_made + 1))
  local case=run-$runs_made status
  status=$(run_typed_ahead "$case" "$folder" "$b" 3600 /usr/bin/time -v -o "$meta/time.txt")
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
}

# The I/O floor in the same, emptied folder: one dd per file, each brought to
# the disk before dd ends. Sets floor_ns.
run_floor() {
  local folder=$1 start end i=0 size
  start=$(now)
  for size in "${sizes[@]}"; do
    dd if=/dev/zero of="$folder/floor_$i" bs=1M count="$size" iflag=count_bytes conv=fsync \
      status=none
    i=$((i + 1))
  done
  end=$(now)
  floor_ns=$((end - start))
}

echo "klasmata full run: $program"
echo "disk of $scratch: $(df -P "$scratch" | awk 'NR == 2 { print $1 }')"
for b in "${denominators[@]}"; do
  ratios=() programs=() floors=() peaks=() users=() systems=()
  for run in $(seq "$runs"); do
    folder="$scratch/run"
    rm -rf "$folder" "$scratch/meta"
    run_program "$b" "$folder" "$scratch/meta"
    rm -rf "$folder"
    mkdir -p "$folder"
    run_floor "$folder"
    rm -rf "$folder"
    ratio=$(awk -v p="$program_ns" -v f="$floor_ns" 'BEGIN { printf "%.2f", p / f }')
    printf 'B=%s run %s: program %ss (user %ss, system %ss), floor %ss, ratio %s, %s bytes, peak RSS %s kB, md5 %s\n' \
      "$b" "$run" "$(seconds "$program_ns")" "$user_s" "$system_s" "$(seconds "$floor_ns")" "$ratio" \
      "$total_bytes" "$peak_kb" "$checksum"
    ratios+=("$ratio") programs+=("$program_ns") floors+=("$floor_ns") peaks+=("$peak_kb")
    users+=("$user_s") systems+=("$system_s")
  done
  printf 'B=%s median of %s: program %ss (user %ss, system %ss), floor %ss (9 files, dd bs=1M conv=fsync), ratio %s, %s bytes, peak RSS %s kB\n' \
    "$b" "$runs" "$(seconds "$(median "${programs[@]}")")" "$(median "${users[@]}")" \
    "$(median "${systems[@]}")" "$(seconds "$(median "${floors[@]}")")" \
    "$(median "${ratios[@]}")" "$total_bytes" "$(median "${peaks[@]}")"
done
