#!/usr/bin/env bash
# The console on a real terminal: the probe program runs in tmux at 80 x 25
# and the pane is read back.
# Usage: terminal_test.sh BUILD_FOLDER
set -uo pipefail
build=$(cd "$1" && pwd)
probe=$build/terminal_probe
[ -x "$probe" ] || { echo "FAIL: $probe is missing" >&2; exit 1; }
command -v tmux >/dev/null || { echo "FAIL: tmux is needed" >&2; exit 1; }

export LC_ALL=C.UTF-8
work=$(mktemp -d)
# A private server, its socket inside the work folder, started once and
# ended once: each probe has a session of its own in it.
tm() { tmux -u -S "$work/tmux.socket" -f "$work/tmux.conf" "$@"; }
# The processes of the server and of every session's pane, one a line.
processes() {
  local server session
  server=$(cat "$work/server.pid" 2>/dev/null)
  [ -n "$server" ] && kill -0 "$server" 2>/dev/null && echo "$server"
  for session in "$work"/*.session; do
    [ -e "$session" ] && ps -o pid= -s "$(cat "$session")"
  done
  return 0
}
# At the end the server is ended, and the test waits for all those
# processes to be gone before it removes the work folder.
cleanup() {
  tm kill-server 2>/dev/null
  local deadline=$((SECONDS + 30))
  while [ -n "$(processes)" ] && ((SECONDS < deadline)); do sleep 0.02; done
  rm -rf "$work"
}
trap cleanup EXIT

printf 'set -g status off\nset -s escape-time 0\nset -g history-limit 100\n' >"$work/tmux.conf"
# Each session runs one probe between two snapshots of the terminal modes,
# once the test says go; the shell then writes nothing to the terminal.
# The shell shares the probe's process group and keeps the default action of
# every signal, as `make run` does: the quit key must not reach it, or it would
# die before writing the probe's exit status.
cat >"$work/run.sh" <<'EOF'
name=$1; shift
while [ ! -e "$WORK/$name.go" ]; do sleep 0.02; done
stty -g >"$WORK/$name.before"
"$PROBE" "$@"
echo $? >"$WORK/$name.rc"
stty -g >"$WORK/$name.after"
exec sleep 600
EOF
export WORK=$work PROBE=$probe

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

pane() { tm capture-pane -p -t "$1"; }
cursor() { tm display -p -t "$1" '#{cursor_x} #{cursor_y} #{cursor_flag}'; }

# wait_for SESSION TEXT [SECONDS]: until a row of the pane holds TEXT.
wait_for() {
  local deadline=$((SECONDS + ${3:-15}))
  while ((SECONDS < deadline)); do
    pane "$1" | grep -F -- "$2" >/dev/null && return 0
    sleep 0.05
  done
  fail "$1: no row shows '$2'; the pane:"
  pane "$1" >&2
  return 1
}

# wait_gone SESSION TEXT: until no row holds TEXT.
wait_gone() {
  local deadline=$((SECONDS + 15))
  while ((SECONDS < deadline)); do
    pane "$1" | grep -F -- "$2" >/dev/null || return 0
    sleep 0.05
  done
  fail "$1: '$2' stays on the pane"
  return 1
}

wait_file() {
  local deadline=$((SECONDS + 15))
  while ((SECONDS < deadline)); do
    [ -s "$1" ] && return 0
    sleep 0.05
  done
  fail "no file $1"
  return 1
}

# start SESSION PROBE-ARGUMENTS...: the session, its pane's session id and
# the server's process id noted.
start() {
  local name=$1
  shift
  tm new-session -d -x 80 -y 25 -s "$name" sh "$work/run.sh" "$name" "$@"
  tm display -p -t "$name" '#{pane_pid}' >"$work/$name.session"
  [ -s "$work/server.pid" ] || tm display -p -t "$name" '#{pid}' >"$work/server.pid"
}

# expect_cursor SESSION "X Y SHOWN" WHAT: the cursor comes to rest there (the
# frame that shows the cursor may follow the one that drew the text).
expect_cursor() {
  local deadline=$((SECONDS + 5))
  until [ "$(cursor "$1")" = "$2" ]; do
    if ((SECONDS >= deadline)); then
      fail "$3: $(cursor "$1"), not $2"
      return 1
    fi
    sleep 0.02
  done
}

# resize SESSION COLUMNS ROWS: the window resized; returns once the pane's
# terminal has the new size (tmux may pass it on a little later).
resize() {
  tm resize-window -t "$1" -x "$2" -y "$3"
  local tty deadline=$((SECONDS + 15))
  tty=$(tm display -p -t "$1" '#{pane_tty}')
  until [ "$(stty -F "$tty" size 2>/dev/null)" = "$3 $2" ]; do
    if ((SECONDS >= deadline)); then
      fail "$1: the terminal is $(stty -F "$tty" size 2>/dev/null), not $3 rows of $2"
      return 1
    fi
    sleep 0.02
  done
}

# wait_bytes FILE TEXT: until FILE, bytes a pane has sent, holds TEXT.
wait_bytes() {
  local deadline=$((SECONDS + 15))
  until grep -F -- "$2" "$1" >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then
      fail "$1 never holds '$2'"
      return 1
    fi
    sleep 0.05
  done
}
go() { touch "$work/$1.go"; }

# The probe has ended with status 0 and given the terminal back as it was.
check_end() {
  wait_file "$work/$1.rc" || return
  wait_file "$work/$1.after" || return
  [ "$(cat "$work/$1.rc")" = 0 ] || fail "$1: exit status $(cat "$work/$1.rc")"
  cmp -s "$work/$1.before" "$work/$1.after" || fail "$1: terminal modes not restored"
}

row() { pane "$1" | sed -n "$2p"; }

# ---- Greek text, the line editor, the keys ----
start entry entry
go entry
wait_for entry "Γράψε κάτι ?" || exit 1
[ "$(row entry 1)" = "Καλημέρα κόσμε" ] || fail "row 1: '$(row entry 1)'"
[ "$(row entry 2)" = "ΑΒΓΔ αβγδ άέήί ώ" ] || fail "row 2: '$(row entry 2)'"
[ "$(row entry 3)" = "☺←⌂♫" ] || fail "cells holding control codes: '$(row entry 3)'"
expect_cursor entry "13 3 1" "cursor while waiting"

# Left arrow, Backspace (DEL) and Ctrl+H each remove the last character.
tm send-keys -t entry -l abcxyz
tm send-keys -t entry Left BSpace C-h
tm send-keys -t entry -l d
tm send-keys -t entry Enter
wait_for entry "[abcd] 97  98  99  100"
[ "$(row entry 4)" = "Γράψε κάτι ? abcd" ] || fail "entry row: '$(row entry 4)'"

# Greek letters typed become their code-page-737 bytes.
tm send-keys -t entry -l 'αβ'
tm send-keys -t entry Enter
wait_for entry "[αβ] 152  153"

# Ctrl+C, Ctrl+Z, Ctrl+S, Ctrl+Q are characters; other keys give none.
tm send-keys -t entry C-c C-z C-s C-q Home End F5 F12 IC DC PPage NPage M-x Up Enter
wait_for entry "] 3  26  19  17  0  0  0  0  0  0  0  0  0  0"

# Esc alone clears the line. The next key is typed once the line is clear,
# so that it cannot reach the program with the Esc and make Alt+key of it.
tm send-keys -t entry -l xyz
wait_for entry "Γράψε κάτι ? xyz"
tm send-keys -t entry Escape
wait_gone entry "xyz"
tm send-keys -t entry -l ok
tm send-keys -t entry Enter
wait_for entry "[ok] 111  107"
[ "$(row entry 10)" = "Γράψε κάτι ? ok" ] || fail "row after Esc: '$(row entry 10)'"

# Too small a window shows a notice; the screen comes back when it grows.
resize entry 60 20
wait_for entry "Μεγαλώστε το παράθυρο"
resize entry 80 24
wait_for entry "[ok] 111  107"
wait_gone entry "Μεγαλώστε"
resize entry 80 25

# An empty line ends the probe: the screen stays, the cursor below it.
tm send-keys -t entry Enter
check_end entry
[ "$(row entry 1)" = "Καλημέρα κόσμε" ] || fail "the screen did not stay"
[ "$(row entry 11)" = "[ok] 111  107" ] || fail "row 11 after the end: '$(row entry 11)'"
expect_cursor entry "0 12 1" "cursor after the end"

# ---- The break key at a prompt ----
start quit entry
go quit
wait_for quit "Γράψε κάτι ?" || exit 1
tm send-keys -t quit -l 12
wait_for quit "Γράψε κάτι ? 12"
tm send-keys -t quit 'C-\'
check_end quit
[ "$(row quit 4)" = "Γράψε κάτι ? 12" ] || fail "the typed line did not stay: '$(row quit 4)'"

# ---- Ctrl+J is the character 10, not Enter: stored, its echo a new row ----
start ctrl-j entry
go ctrl-j
wait_for ctrl-j "Γράψε κάτι ?" || exit 1
tm send-keys -t ctrl-j -l j
tm send-keys -t ctrl-j C-j
tm send-keys -t ctrl-j -l k
tm send-keys -t ctrl-j Enter
wait_for ctrl-j "] 106  10  107"
[ "$(row ctrl-j 4)" = "Γράψε κάτι ? j" ] || fail "Ctrl+J entry row: '$(row ctrl-j 4)'"
[ "$(row ctrl-j 5)" = "k" ] || fail "Ctrl+J did not start a new row: '$(row ctrl-j 5)'"
tm send-keys -t ctrl-j Enter
check_end ctrl-j

# ---- Signals while the output streams ----
for signal in TERM INT HUP QUIT; do
  name=signal-$signal
  start "$name" listing 100000000 "$work/$name.pid"
  go "$name"
  wait_file "$work/$name.pid" && wait_for "$name" "Πλήθος ψηφίων περιόδου" || continue
  kill -s "$signal" "$(cat "$work/$name.pid")"
  check_end "$name"
done

# ---- The terminal goes away: the probe ends, neither hanging nor spinning ----
for mode in entry listing; do
  name=gone-$mode
  if [ $mode = entry ]; then
    start "$name" entry "$work/$name.pid"
  else
    start "$name" listing 100000000 "$work/$name.pid"
  fi
  go "$name"
  wait_file "$work/$name.pid" && wait_for "$name" "$([ $mode = entry ] && echo 'Γράψε' || echo 'Πλήθος')" ||
    continue
  pid=$(cat "$work/$name.pid")
  tm kill-session -t "$name"
  deadline=$((SECONDS + 10))
  while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$name: the probe still runs after its terminal went away"
    kill -s KILL "$pid"
  fi
done

# ---- A slow listing: the terminal scrolls, only the new rows are drawn ----
start paced paced 40
tm pipe-pane -o -t paced "cat >'$work/paced.bytes'"
go paced
check_end paced
wait_bytes "$work/paced.bytes" "Τέλος"
expected=$(for n in $(seq 19 40); do echo " $n / 7 =...  Πλήθος ψηφίων περιόδου 6"; done; echo "Τέλος")
[ "$(pane paced | head -23)" = "$expected" ] || { fail "the slow listing's screen:"; pane paced >&2; }
scrolls=$(grep -c $'\e\[1;24r' "$work/paced.bytes")
((scrolls > 10)) || fail "the slow listing scrolled the terminal $scrolls times"

# ---- Frame cost of a 10 000-line listing ----
start listing listing 10000
tm pipe-pane -o -t listing "cat >'$work/listing.bytes'"
go listing
check_end listing
wait_for listing "Τέλος"
wait_for listing " 10000 / 7 =...  Πλήθος ψηφίων περιόδου 6"
wait_bytes "$work/listing.bytes" "Τέλος"
size=-1
while [ "$(wc -c <"$work/listing.bytes")" != "$size" ]; do
  size=$(wc -c <"$work/listing.bytes")
  sleep 0.2
done
echo "frame cost: $size bytes sent to the terminal for a 10000-line listing"
# Its text alone, in UTF-8, is about 629 000 bytes.
((size < 250000)) || fail "the listing cost $size bytes"

if ((failures > 0)); then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "all terminal checks passed"
