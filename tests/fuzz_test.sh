#!/usr/bin/env bash
# Fuzzing with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer:
# scanNumber on arbitrary bytes, the line editor on arbitrary keys, and the
# terminal's key parser on arbitrary bytes split into reads. The targets are
# built with clang++ straight from the console's sources, the scripted host
# and the terminal's key parser, then run side by side for a bounded time
# (60 s each, or KLASMATA_FUZZ_SECONDS), starting from the small corpus in
# tests/fuzz_corpus/<target>/; new inputs go to a temporary folder, never into
# the tree. A crash is kept in BUILD_FOLDER/fuzz/ and fails the test.
#
# It runs in the sanitizer build only (KLASMATA_SANITIZE): in any other build
# folder it reports itself skipped (status 77). Without a clang++ that can
# build and link them, it fails.
# Usage: fuzz_test.sh BUILD_FOLDER
# Time limit: 300 s
set -euo pipefail
build=$(cd "$1" && pwd)
source_root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${KLASMATA_FUZZ_SECONDS:-60}

if ! grep -q '^KLASMATA_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "skipped: the fuzzers run in the sanitizer build"
  exit 77
fi

# The harness turns leak checks off for the programs it traces; the fuzzers
# keep the sanitizers' options as they were given.
fuzz_asan_options=${ASAN_OPTIONS:-}
source "$(dirname "$0")/support/harness.sh" "$1"
export ASAN_OPTIONS=$fuzz_asan_options

compiler=${KLASMATA_FUZZ_CXX:-clang++}
command -v "$compiler" >/dev/null ||
  { fail "no $compiler: the fuzzers need clang++ with libFuzzer"; exit 1; }

out="$build/fuzz"
mkdir -p "$out"

# The standard library's own checks as well: a subscript outside a std::array
# (a cell off the screen, inside the console's record where AddressSanitizer
# cannot see it) stops the run.
flags=(-std=c++20 -g -O1 -I"$source_root" -include "$source_root/platform/source_location.h"
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -D_GLIBCXX_ASSERTIONS
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# The console's sources and the scripted host with the tests' file system and
# the pieces it shares with the other hosts, and the terminal's key parser,
# compiled once for every target.
sources=()
for source in "$source_root"/console/*.cpp \
  "$source_root"/platform/{scripted/scripted,files/files_fake,files/posix_files}.cpp \
  "$source_root"/platform/{tick_clock,tone_queue,before_showing,terminal/terminal_keys}.cpp; do
  case "$source" in *_test.cpp) continue ;; esac
  sources+=("$source")
done
objects=()
pids=()
for source in "${sources[@]}" "$source_root/tests/scan_number_fuzz.cpp" \
  "$source_root/tests/line_editor_fuzz.cpp" "$source_root/tests/terminal_keys_fuzz.cpp"; do
  object="$out/$(basename "$(dirname "$source")")_$(basename "$source" .cpp).o"
  "$compiler" "${flags[@]}" -c "$source" -o "$object" 2>"$object.log" &
  pids+=($!)
  objects+=("$object")
done
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    cat "${objects[$i]}.log" >&2
    fail "$compiler could not compile ${objects[$i]%.o}"
    exit 1
  fi
done
library=("${objects[@]:0:${#sources[@]}}")

targets=(scan_number_fuzz line_editor_fuzz terminal_keys_fuzz)
for target in "${targets[@]}"; do
  "$compiler" "${flags[@]}" "${library[@]}" "$out/tests_$target.o" -o "$out/$target" || {
    fail "$compiler could not link $target (is the libFuzzer runtime installed?)"
    exit 1
  }
done

# Each target from its corpus, side by side.
pids=()
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  mkdir -p "$work/$name"
  rm -f "$out/$name"-crash-* "$out/$name"-leak-* "$out/$name"-timeout-* "$out/$name"-oom-*
  "$out/$target" -max_total_time="$seconds" -max_len=600 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$out/$name-" "$work/$name" "$source_root/tests/fuzz_corpus/$name" \
    >"$work/$name.log" 2>&1 &
  pids+=($!)
done
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  name=${target%_fuzz}
  status=0
  wait "${pids[$i]}" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log")
  coverage=$(grep -E '^#[0-9]+' "$work/$name.log" | grep -oE 'cov: [0-9]+ ft: [0-9]+' | tail -1)
  echo "$target: status $status, $runs executions, $coverage, corpus $(ls "$work/$name" | wc -l) new"
  if [ "$status" -ne 0 ]; then
    grep -v '^#' "$work/$name.log" | tail -60 >&2
    fail "$target found a fault; the input is kept as $out/$name-*"
  elif [ -z "$runs" ] || [ "$runs" -eq 0 ]; then
    tail -20 "$work/$name.log" >&2
    fail "$target ran no input"
  fi
done
((failures == 0)) && echo "no crash, no undefined behaviour, every invariant held"
