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
# A private server, its socket inside the work folder.
tm() { tmux -u -S "$work/tmux.socket" -f "$work/tmux.conf" "$@"; }
cleanup() {
  tm kill-server 2>/dev/null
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
    pane "$1" | grep -qF -- "$2" && return 0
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
    pane "$1" | grep -qF -- "$2" || return 0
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

# start SESSION PROBE-ARGUMENTS...
start() {
  local name=$1
  shift
  tm new-session -d -x 80 -y 25 -s "$name" sh "$work/run.sh" "$name" "$@"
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
[ "$(cursor entry)" = "13 3 1" ] || fail "cursor while waiting: $(cursor entry)"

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

# Esc alone clears the line.
tm send-keys -t entry -l xyz
tm send-keys -t entry Escape
sleep 0.2
tm send-keys -t entry -l ok
tm send-keys -t entry Enter
wait_for entry "[ok] 111  107"
[ "$(row entry 10)" = "Γράψε κάτι ? ok" ] || fail "row after Esc: '$(row entry 10)'"

# Too small a window shows a notice; the screen comes back when it grows.
tm resize-window -t entry -x 60 -y 20
wait_for entry "Μεγαλώστε το παράθυρο"
tm resize-window -t entry -x 80 -y 24
wait_for entry "[ok] 111  107"
wait_gone entry "Μεγαλώστε"
tm resize-window -t entry -x 80 -y 25
sleep 0.1

# An empty line ends the probe: the screen stays, the cursor below it.
tm send-keys -t entry Enter
check_end entry
[ "$(row entry 1)" = "Καλημέρα κόσμε" ] || fail "the screen did not stay"
[ "$(row entry 11)" = "[ok] 111  107" ] || fail "row 11 after the end: '$(row entry 11)'"
[ "$(cursor entry)" = "0 12 1" ] || fail "cursor after the end: $(cursor entry)"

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
