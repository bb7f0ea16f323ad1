# The harness of the real-terminal tests, sourced by them with the build
# folder as its argument. Each run of the program is one case: a private tmux
# server (its socket in the case's folder) with one 80 x 25 pane, in which a
# small shell notes the terminal modes, starts the program in the case's run
# folder, notes its process id, its exit status and the terminal modes after
# it, and then keeps the pane open, writing nothing, until the test is done.
#
# A server is never reused: tmux gives no word when a server it was told to
# end is gone, and a client that meets a server on its way out fails with
# "server exited unexpectedly". A case ends only when its server and every
# process of its pane (the pane's session) are gone, waited for by their
# process ids, so that nothing is left running in a folder the test then
# removes or unmounts.
#
# Some runs are slowed down under strace, every write request delayed by a
# millisecond or two, so that a radix of a small denominator lasts a few
# seconds and a fault can be dealt half-way through it; the program's bytes
# and cells are the same as without it.

# Under pipefail a reader that stops early (grep -q) can fail the pipeline
# through the writer's SIGPIPE: the pipelines here let grep read to the end.
set -euo pipefail
build=$(cd "$1" && pwd)
program=$build/klasmata
[ -x "$program" ] || {
  echo "FAIL: no program at $program" >&2
  exit 1
}
for tool in tmux strace cmp ps; do
  command -v "$tool" >/dev/null || {
    echo "FAIL: $tool is needed" >&2
    exit 1
  }
done

export LC_ALL=C.UTF-8
[ "${TERM:-dumb}" = dumb ] && export TERM=xterm
# The leak check cannot run under ptrace.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

work=$(mktemp -d)
failures=0
# Commands the test wants run before the work folder goes (unmounts).
cleanup_commands=()

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# case_processes FOLDER: the process ids of the case's tmux server and of
# every process still in its pane's session, one a line.
case_processes() {
  local server session
  server=$(cat "$1/server.pid" 2>/dev/null || true)
  session=$(cat "$1/session.pid" 2>/dev/null || true)
  if [ -n "$server" ] && kill -0 "$server" 2>/dev/null; then echo "$server"; fi
  if [ -n "$session" ]; then ps -o pid= -s "$session" | tr -d ' ' || true; fi
}

# end_case FOLDER: the pane's shell told to end, the server ended, and then
# a wait until none of their processes is left; any still there after 30 s
# is reported and killed.
end_case() {
  touch "$1/release"
  tmux -S "$1/socket" kill-server 2>/dev/null || true
  local deadline=$((SECONDS + 30)) left
  while left=$(case_processes "$1") && [ -n "$left" ]; do
    if ((SECONDS >= deadline)); then
      fail "$(basename "$1"): processes $(echo $left) still run 30 s after the case ended"
      kill -KILL $left 2>/dev/null || true
      return 1
    fi
    sleep 0.02
  done
}

# Ends the test: every case's program, pane and server stopped and waited
# for, the test's own cleanup done, the work folder removed; the exit status
# tells whether every check held.
finish_test() {
  local status=$?
  set +e
  local folder pid
  for folder in "$work"/*/; do
    [ -e "$folder/socket" ] || continue
    pid=$(cat "$folder/pid" 2>/dev/null)
    if [ -n "$pid" ] && [ ! -e "$folder/status" ] && kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid" 2>/dev/null
    fi
    end_case "$folder"
  done
  local command
  for command in "${cleanup_commands[@]}"; do
    eval "$command" || fail "the cleanup step '$command' failed"
  done
  rm -rf "$work" || fail "the work folder $work could not be removed"
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  elif [ "$status" -ne 0 ]; then
    echo "the test stopped at a failed step" >&2
    exit 1
  fi
}
trap finish_test EXIT

printf 'set -g status off\nset -s escape-time 0\nset -g history-limit 0\n' >"$work/tmux.conf"

cat >"$work/pane.sh" <<'EOF'
# pane.sh CASE_FOLDER RUN_FOLDER PROGRAM [PREFIX...]: the program, started
# through the prefix command if any, between two notes of the terminal
# modes. The shell shares the program's process group, so it outlives the
# signals meant for the program as an interactive shell would; the program
# itself starts with the default dispositions.
control=$1
run=$2
program=$3
shift 3
trap 'true' HUP INT QUIT TERM
stty -g >"$control/stty.before" 2>/dev/null
cd "$run" || exit 1
"$@" bash -c 'echo $$ >"$0/pid.new" && mv "$0/pid.new" "$0/pid" && exec "$1"' "$control" "$program"
status=$?
stty -g >"$control/stty.after" 2>/dev/null
echo "$status" >"$control/status.new"
mv "$control/status.new" "$control/status"
trap 'exit 0' HUP
for _ in $(seq 1200); do
  [ -e "$control/release" ] || [ ! -d "$control" ] && exit 0
  sleep 0.1
done
EOF

# launch CASE RUN_FOLDER [PREFIX...]: starts a case: the program, through
# the prefix command if one is given. It returns once the server and the
# pane's session are noted and the program has started (its process id is
# known); the title screen may still be on its way.
launch() {
  local case=$1 run=$2
  shift 2
  [ ! -e "$work/$case" ] || {
    fail "$case: a case of this name was launched before"
    return 1
  }
  mkdir -p "$work/$case" "$run"
  tmux -S "$work/$case/socket" -f "$work/tmux.conf" new-session -d -s run -x 80 -y 25 \
    -c "$run" bash "$work/pane.sh" "$work/$case" "$run" "$program" "$@"
  # The pane's shell, started by tmux in a session of its own, leads it.
  tmx "$case" display-message -p -t run '#{pid}' >"$work/$case/server.pid"
  tmx "$case" display-message -p -t run '#{pane_pid}' >"$work/$case/session.pid"
  local deadline=$((SECONDS + 30))
  until [ -e "$work/$case/pid" ]; do
    if ((SECONDS >= deadline)); then
      fail "$case: the program did not start"
      return 1
    fi
    sleep 0.02
  done
}

# launch_slowed CASE RUN_FOLDER MICROSECONDS [COUNT]: the program with every
# write request delayed, or only the first COUNT of them.
launch_slowed() {
  launch "$1" "$2" strace -I never -f -o /dev/null -e trace=write \
    -e "inject=write:delay_exit=$3${4:+:when=1..$4}"
}

# paced_env MICROSECONDS [COUNT]: sets the array `paced` to the variables
# that have the program's clock reads each delayed by MICROSECONDS, or only
# its first COUNT reads (tests/support/slow_clock.cpp). The terminal host
# reads the clock at each screen change, so a radix of a small denominator
# then lasts seconds, drawn and handed over to its file a few fractions at a
# time, and a fault can be dealt half-way through it.
paced_env() {
  [ -f "$build/libslow_clock.so" ] || fail "no $build/libslow_clock.so"
  paced=("LD_PRELOAD=$build/libslow_clock.so" "KLASMATA_SLOW_CLOCK=$1${2:+:$2}"
    "ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0")
}

# launch_paced CASE RUN_FOLDER MICROSECONDS [COUNT]: the program with its
# clock reads delayed (paced_env).
launch_paced() {
  paced_env "$3" "${4:-}"
  launch "$1" "$2" env "${paced[@]}"
}

tmx() {
  local case=$1
  shift
  tmux -S "$work/$case/socket" "$@"
}
keys() {
  local case=$1
  shift
  tmx "$case" send-keys -t run "$@"
}
screen() { tmx "$1" capture-pane -p -t run; }
cursor_shown() { tmx "$1" display-message -p -t run '#{cursor_flag}'; }
pid_of() { cat "$work/$1/pid"; }

# wait_for CASE TEXT [SECONDS]: until a row of the pane holds TEXT.
wait_for() {
  local deadline=$((SECONDS + ${3:-30}))
  while ((SECONDS < deadline)); do
    screen "$1" | grep -F -- "$2" >/dev/null && return 0
    sleep 0.05
  done
  fail "$1: no row shows '$2'; the pane:"
  screen "$1" >&2
  return 1
}

# wait_file FILE [SECONDS]: until FILE exists and holds more than $3 bytes
# (default 0).
wait_file() {
  local deadline=$((SECONDS + ${2:-30}))
  while ((SECONDS < deadline)); do
    [ -f "$1" ] && [ "$(stat -c %s "$1")" -gt "${3:-0}" ] && return 0
    sleep 0.02
  done
  fail "no file $1 of more than ${3:-0} bytes"
  return 1
}

# wait_end CASE [SECONDS]: until the program has ended; prints its status.
wait_end() {
  local deadline=$((SECONDS + ${2:-60}))
  while ((SECONDS < deadline)); do
    if [ -e "$work/$1/status" ]; then
      cat "$work/$1/status"
      return 0
    fi
    sleep 0.05
  done
  fail "$1: the program did not end"
  screen "$1" >&2 || true
  echo none
  return 1
}

# release CASE: the pane's shell ends and the server with it; returns once
# all their processes are gone.
release() {
  end_case "$work/$1"
}

# terminal_restored CASE: the modes as before the program, the cursor shown.
# expect_report CASE ERROR: the pane shows "Error ERROR  at pgm-ctr: N" on a
# row of its own, below an empty row.
expect_report() {
  local case=$1 error=$2 report row
  report=$(screen "$case" | grep -n -E "^Error $error  at pgm-ctr: [0-9]+ *$" || true)
  if [ -z "$report" ]; then
    fail "$case: no report of error $error on the screen:"
    screen "$case" >&2
    return 0
  fi
  row=${report%%:*}
  [ "$row" -gt 1 ] && [ -z "$(screen "$case" | sed -n "$((row - 1))p" | tr -d ' ')" ] ||
    fail "$case: the report does not follow an empty row"
}

terminal_restored() {
  if ! cmp -s "$work/$1/stty.before" "$work/$1/stty.after"; then
    fail "$1: the terminal modes differ after the program: $(cat "$work/$1/stty.before") -> $(cat "$work/$1/stty.after" 2>/dev/null)"
  fi
  [ "$(cursor_shown "$1")" = 1 ] || fail "$1: the cursor is hidden after the program"
}

# The keys that take a run from the title screen to the listing of B.
to_listing() {
  keys "$1" Enter
  wait_for "$1" "Πάτησε ΕΝΤΕΡ για συνέχιση" || return 1
  keys "$1" Enter
  wait_for "$1" "Δώσε τον παρονομαστή" || return 1
  keys "$1" "$2" Enter
}

# reference_run B FOLDER: the nine files of an uninterrupted run of B, every
# key typed ahead.
reference_run() {
  local case=reference-$1
  launch "$case" "$2"
  wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση" || return 1
  keys "$case" Enter Enter "$1" Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter
  local status
  status=$(wait_end "$case" 120)
  [ "$status" = 0 ] || fail "reference run of $1: status $status"
  release "$case"
  local names
  names=$(files_in "$2")
  [ "$(wc -w <<<"$names")" -eq 9 ] || fail "reference run of $1: the files are [$names]"
}

# is_prefix PART WHOLE: PART holds the first bytes of WHOLE, and fewer.
is_prefix() {
  local size
  size=$(stat -c %s "$1")
  [ "$size" -lt "$(stat -c %s "$2")" ] && cmp -s -n "$size" "$1" "$2"
}

# item_ends RESULTS_FILE: the byte offset after every item the results file
# is written in (text, number, field, line end), one a line. The period
# line's 23 is listed for the fixed 27-byte text of a terminating fraction
# too, which has the same bytes.
item_ends() {
  LC_ALL=C awk '
    function item(bytes) { offset += bytes; print offset }
    BEGIN { RS = "\r\n"; offset = 0; state = "" }
    {
      n = length($0)
      if (NR == 1) { item(15); item(n - 15) }
      else if (n == 0) state = "heading"
      else if (state == "heading") { item(9); item(4); item(1); item(4); state = "period" }
      else if (state == "period") { item(23); item(n - 23); state = "words" }
      else if (state == "words") { item(n); state = "digits" }
      else if (state == "digits") { item(n); state = "rotation" }
      else if (state == "rotation") { item(50); item(n - 50); state = "closing" }
      else if (state == "closing") { item(n); state = "rotation" }
      item(2)
    }' "$1"
}

# whole_items PART WHOLE: PART is a prefix of WHOLE that ends after an item.
whole_items() {
  is_prefix "$1" "$2" && item_ends "$2" | grep -x "$(stat -c %s "$1")" >/dev/null
}

# same_files FOLDER REFERENCE WHAT: FOLDER holds exactly the reference files.
same_files() {
  local name
  expect_files "$1" "$(files_in "$2")" "$3"
  for name in $(files_in "$2"); do
    cmp -s "$1/$name" "$2/$name" || fail "$3: $name differs from the uninterrupted run"
  done
}

# files_in FOLDER: the names of its files, on one line.
files_in() (
  shopt -s nullglob
  cd "$1" && names=(*) && echo "${names[*]}"
)

# expect_files FOLDER "NAMES" WHAT: FOLDER holds exactly these files.
expect_files() {
  local listed
  listed=$(files_in "$1")
  [ "$listed" = "$2" ] || fail "$3: the files are [$listed], not [$2]"
}

# size_of FILE: its size in bytes, or "absent".
size_of() { [ -e "$1" ] && stat -c %s "$1" || echo absent; }
