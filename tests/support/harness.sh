# The harness of the tests and benchmarks that drive real processes in a real
# terminal, sourced by them with the build folder as its argument (without
# one, `build` and `program` are left as the sourcing script set them).
# Each run of a program is one case: a private tmux server (its socket in
# the case's folder) with one 80 x 25 pane, in which a small shell notes the
# terminal modes, starts the program in the case's run folder, notes its
# process id, its exit status, its start and end times and the terminal
# modes after it, and then keeps the pane open, writing nothing, until the
# test is done.
#
# A server is never reused or shared: tmux gives no word when a server it was
# told to end is gone, and a client that meets a server on its way out fails
# with "server exited unexpectedly". A case ends only when its server and
# every process of its pane (the pane's session) are gone, waited for by
# their process ids, so that nothing is left running in a folder the test
# then removes or unmounts.
#
# Some runs are slowed down under strace, every write request delayed by a
# millisecond or two, so that a radix of a small denominator lasts a few
# seconds and a fault can be dealt half-way through it; the program's bytes
# and cells are the same as without it.
#
# The work folder is made in $work_parent when the sourcing script sets it
# (a benchmark keeps its files on the build's disk), else in the system's
# temporary folder.

# Under pipefail a reader that stops early (grep -q) can fail the pipeline
# through the writer's SIGPIPE: the pipelines here let grep read to the end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${build:-}
program=${program:-}
if [ -n "${1:-}" ]; then
  build=$(cd "$1" && pwd)
  program=$build/klasmata
  [ -x "$program" ] || {
    echo "FAIL: no program at $program" >&2
    exit 1
  }
fi

# need TOOL...: each tool is on PATH, or the test fails at once.
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || {
      echo "FAIL: $tool is needed" >&2
      exit 1
    }
  done
}

export LC_ALL=C.UTF-8
[ "${TERM:-dumb}" = dumb ] && export TERM=xterm
# The leak check cannot run under ptrace.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

work=$(mktemp -d "${work_parent:-${TMPDIR:-/tmp}}/harness.XXXXXX")
failures=0
# Commands the test wants run before the work folder goes (unmounts).
cleanup_commands=()

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# median VALUE...: the middle one in numeric order (of an even count, the
# lower of the two in the middle).
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# npm_modules FOLDER: the browser test's node modules (puppeteer-core, which
# downloads no browser) installed in FOLDER from the lock file of tests/web,
# once for each version of it.
npm_modules() {
  local folder=$1 web=$root/tests/web
  mkdir -p "$folder"
  if ! cmp -s "$web/package-lock.json" "$folder/package-lock.json" ||
    [ ! -d "$folder/node_modules/puppeteer-core" ]; then
    cp "$web/package.json" "$web/package-lock.json" "$folder/"
    (cd "$folder" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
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

# end_case FOLDER: the pane's shell told to end, the server (continued, if a
# test stopped it) ended, and then a wait until none of their processes is
# left; any still there after 30 s is reported and killed.
end_case() {
  touch "$1/release"
  rm -f "$1/hold"
  local server
  server=$(cat "$1/server.pid" 2>/dev/null || true)
  [ -z "$server" ] || kill -CONT "$server" 2>/dev/null || true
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
  elif [ "$status" -eq 77 ]; then
    exit 77 # skipped
  elif [ "$status" -ne 0 ]; then
    echo "the test stopped at a failed step" >&2
    exit 1
  fi
}
trap finish_test EXIT

# write_pane_files: the tmux configuration and the pane's shell, written
# into the work folder for the first case.
write_pane_files() {
  printf 'set -g status off\nset -s escape-time 0\nset -g history-limit 0\n' >"$work/tmux.conf"
  cat >"$work/pane.sh" <<'EOF'
# pane.sh CASE_FOLDER RUN_FOLDER [PREFIX...] -- COMMAND...: the command,
# started through the prefix command if any, between two notes of the
# terminal modes; while CASE_FOLDER/hold exists it waits. The shell shares
# the command's process group, so it outlives the signals meant for the
# program as an interactive shell would; the program itself starts with the
# default dispositions.
control=$1
run=$2
shift 2
prefix=()
while [ "$1" != -- ]; do
  prefix+=("$1")
  shift
done
shift
trap 'true' HUP INT QUIT TERM
while [ -e "$control/hold" ]; do sleep 0.02; done
stty -g >"$control/stty.before" 2>/dev/null
cd "$run" || exit 1
started=$(date +%s%N)
"${prefix[@]}" bash -c 'echo $$ >"$0/pid.new" && mv "$0/pid.new" "$0/pid" && exec "$@"' "$control" "$@"
status=$?
ended=$(date +%s%N)
stty -g >"$control/stty.after" 2>/dev/null
echo "$started $ended" >"$control/times"
echo "$status" >"$control/status.new"
mv "$control/status.new" "$control/status"
trap 'exit 0' HUP
for _ in $(seq 1200); do
  [ -e "$control/release" ] || [ ! -d "$control" ] && exit 0
  sleep 0.1
done
EOF
}

# start_case CASE RUN_FOLDER WHEN [PREFIX...] -- COMMAND...: starts a case:
# the command, through the prefix command if one is given. It returns once
# the server and the pane's session are noted and, unless WHEN is "held",
# the command has started (its process id is known); the first screen may
# still be on its way. A held case starts when `go` is called.
start_case() {
  local case=$1 run=$2 when=$3
  shift 3
  [ ! -e "$work/$case" ] || {
    fail "$case: a case of this name was launched before"
    return 1
  }
  need tmux ps
  [ -e "$work/pane.sh" ] || write_pane_files
  mkdir -p "$work/$case" "$run"
  [ "$when" != held ] || touch "$work/$case/hold"
  tmux -S "$work/$case/socket" -f "$work/tmux.conf" new-session -d -s run -x 80 -y 25 \
    -c "$run" bash "$work/pane.sh" "$work/$case" "$run" "$@"
  # The pane's shell, started by tmux in a session of its own, leads it.
  tmx "$case" display-message -p -t run '#{pid}' >"$work/$case/server.pid"
  tmx "$case" display-message -p -t run '#{pane_pid}' >"$work/$case/session.pid"
  [ "$when" = held ] || started "$case"
}

# started CASE: waits until the case's command has started.
started() {
  local deadline=$((SECONDS + 30))
  until [ -e "$work/$1/pid" ]; do
    if ((SECONDS >= deadline)); then
      fail "$1: the program did not start"
      return 1
    fi
    sleep 0.02
  done
}

# launch CASE RUN_FOLDER [PREFIX...]: the program, through the prefix
# command if one is given.
launch() {
  local case=$1 run=$2
  shift 2
  start_case "$case" "$run" now "$@" -- "$program"
}

# launch_command CASE RUN_FOLDER COMMAND...: another command (the terminal
# probe) as a case.
launch_command() {
  local case=$1 run=$2
  shift 2
  start_case "$case" "$run" now -- "$@"
}

# launch_held CASE RUN_FOLDER COMMAND...: the same, started only by `go CASE`,
# so that the pane's bytes can be caught from the first.
launch_held() {
  local case=$1 run=$2
  shift 2
  start_case "$case" "$run" held -- "$@"
}
go() {
  rm -f "$work/$1/hold"
  started "$1"
}

# launch_slowed CASE RUN_FOLDER MICROSECONDS [COUNT]: the program with every
# write request to its results files (writev; the terminal's are write())
# delayed, or only the first COUNT of them.
launch_slowed() {
  need strace
  launch "$1" "$2" strace -I never -f -o /dev/null -e trace=writev \
    -e "inject=writev:delay_exit=$3${4:+:when=1..$4}"
}

# type_ahead CASE DENOMINATOR: once the title screen shows, every key of a
# whole run typed at once: the two opening screens, the denominator, the
# nine pauses.
type_ahead() {
  wait_for "$1" "Πατήστε <ΕΝΤΕΡ> για συνέχιση" || return 1
  date +%s%N >"$work/$1/typed"
  keys "$1" Enter Enter "$2" Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter
}

# run_typed_ahead CASE RUN_FOLDER DENOMINATOR [SECONDS [PREFIX...]]: a whole
# run, every key typed ahead; prints the exit status once the program has
# ended (waited for SECONDS, default 300).
run_typed_ahead() {
  local case=$1 run=$2 denominator=$3 seconds=${4:-300}
  shift $(($# < 4 ? $# : 4))
  launch "$case" "$run" "$@"
  type_ahead "$case" "$denominator" || {
    echo none
    return 1
  }
  wait_end "$case" "$seconds"
}

# typed_to_end CASE: nanoseconds from the keys typed ahead (at the title
# screen, where the program waits for the user) to the program's exit.
typed_to_end() { echo $(($(cut -d' ' -f2 "$work/$1/times") - $(cat "$work/$1/typed"))); }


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

# all_drawn CASE: returns once tmux has read every byte written to the case's
# terminal so far. It writes a window title of its own after them (one that
# moves no cursor and changes no cell, `drawn_mark`) and waits until tmux
# shows that title; the bytes before it were read first.
drawn_marks=0
all_drawn() {
  local tty deadline
  tty=$(tmx "$1" display-message -p -t run '#{pane_tty}')
  drawn_marks=$((drawn_marks + 1))
  drawn_mark="all-drawn-$drawn_marks-$$"
  printf '\033]2;%s\033\\' "$drawn_mark" >"$tty"
  deadline=$((SECONDS + 15))
  until [ "$(tmx "$1" display-message -p -t run '#{pane_title}')" = "$drawn_mark" ]; do
    if ((SECONDS >= deadline)); then
      fail "$1: the terminal never showed the title $drawn_mark"
      return 1
    fi
    sleep 0.02
  done
}

# wait_for CASE TEXT [SECONDS]: until a row of the pane holds TEXT.
wait_for() { wait_screen "$1" shows "$2" "${3:-30}"; }
# wait_gone CASE TEXT [SECONDS]: until no row of the pane holds TEXT.
wait_gone() { wait_screen "$1" lacks "$2" "${3:-30}"; }
wait_screen() {
  local deadline=$((SECONDS + $4)) found
  while ((SECONDS < deadline)); do
    found=lacks
    screen "$1" | grep -F -- "$3" >/dev/null && found=shows
    [ "$found" != "$2" ] || return 0
    sleep 0.05
  done
  if [ "$2" = shows ]; then fail "$1: no row shows '$3'; the pane:"; else fail "$1: '$3' stays on the pane:"; fi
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
  local case=reference-$1 status names
  status=$(run_typed_ahead "$case" "$2" "$1")
  [ "$status" = 0 ] || fail "reference run of $1: status $status"
  release "$case"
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

# expect_report_row CASE ERROR: the pane shows "Error ERROR  at pgm-ctr: N"
# on a row of its own. After a hand-over of the file items fails, the screen
# is set back to what was last shown, so the row above may be the entry line.
expect_report_row() {
  screen "$1" | grep -E "^Error $2  at pgm-ctr: [0-9]+ *$" >/dev/null || {
    fail "$1: no report of error $2 on a row of its own:"
    screen "$1" >&2
  }
}

# shown_within_file CASE DENOMINATOR FILE: every fraction line of the radix
# being listed (below the last pause) has its heading in FILE (a fraction's
# screen line follows its heading); prints the last fraction shown ("none"
# when no line is shown) and the headings in FILE.
shown_within_file() {
  local shown headings field
  field=$(printf '%4d' "$2")
  shown=$(screen "$1" | awk '/για συνέχιση/ { rows = ""; next } { rows = rows $0 "\n" } END { printf "%s", rows }' |
    sed -n "s|^ *\([0-9][0-9]*\) / $2 =\.\.\..*|\1|p" | sort -n | tail -1)
  headings=$(LC_ALL=C grep -a -c -E "^$(printf '\x89\x8a\x80\x91\x8b\x80') = +[0-9]+/$field"$'\r'"?$" "$3" || true)
  [ "${shown:-0}" -le "$headings" ] ||
    fail "$1: the screen shows fraction $shown while $3 holds $headings headings"
  echo "${shown:-none} $headings"
}

# run_detached ARGUMENT...: the program with the arguments given, standard
# input from /dev/null and no terminal anywhere; its standard output to
# $work/out (or $output), standard error to $work/err, its status in $status.
run_detached() {
  status=0
  setsid "$program" "$@" </dev/null >"${output:-$work/out}" 2>"$work/err" || status=$?
}
