#!/usr/bin/env bash
# The console on a real terminal: the probe program runs in tmux at 80 x 25,
# each run a case of its own, and the pane is read back: the Greek text, the
# line editor and the keys, a window too small, the break key, keyboard reads
# cut off by a signal, a window size of 0 x 0, signals while the output
# streams, the terminal going away or taking no more output, and what a
# listing costs in bytes.
# Usage: terminal_test.sh BUILD_FOLDER
# Time limit: 120 s
source "$(dirname "$0")/support/harness.sh" "$1"
need strace
probe=$build/terminal_probe
[ -x "$probe" ] || {
  echo "FAIL: $probe is missing" >&2
  exit 1
}
runs=$work/runs

cursor() { tmx "$1" display-message -p -t run '#{cursor_x} #{cursor_y} #{cursor_flag}'; }
row() { screen "$1" | sed -n "$2p"; }
pane_bytes() { tmx "$1" pipe-pane -o -t run "cat >'$work/$1.bytes'"; }

# expect_cursor CASE "X Y SHOWN" WHAT: the cursor comes to rest there (the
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

# resize CASE COLUMNS ROWS: the window resized; returns once the pane's
# terminal has the new size (tmux may pass it on a little later).
resize() {
  tmx "$1" resize-window -t run -x "$2" -y "$3"
  local tty deadline=$((SECONDS + 15))
  tty=$(tmx "$1" display-message -p -t run '#{pane_tty}')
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

# check_end CASE: the probe has ended with status 0 and given the terminal
# back in its modes from before.
check_end() {
  local status
  status=$(wait_end "$1" 30)
  [ "$status" = 0 ] || fail "$1: exit status $status"
  cmp -s "$work/$1/stty.before" "$work/$1/stty.after" || fail "$1: terminal modes not restored"
}

# gone_within CASE SECONDS: the probe's process is gone within SECONDS; one
# still there is reported and killed.
gone_within() {
  local pid deadline
  pid=$(pid_of "$1")
  deadline=$((SECONDS + $2))
  while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$1: the probe still runs $2 s later"
    kill -KILL "$pid"
    return 1
  fi
}

# ---- Greek text, the line editor, the keys ----
case=entry
launch_command "$case" "$runs" "$probe" entry
wait_for "$case" "Γράψε κάτι ?" || exit 1
[ "$(row "$case" 1)" = "Καλημέρα κόσμε" ] || fail "row 1: '$(row "$case" 1)'"
[ "$(row "$case" 2)" = "ΑΒΓΔ αβγδ άέήί ώ" ] || fail "row 2: '$(row "$case" 2)'"
[ "$(row "$case" 3)" = "☺←⌂♫" ] || fail "cells holding control codes: '$(row "$case" 3)'"
expect_cursor "$case" "13 3 1" "cursor while waiting"

# Left arrow, Backspace (DEL) and Ctrl+H each remove the last character.
keys "$case" -l abcxyz
keys "$case" Left BSpace C-h
keys "$case" -l d
keys "$case" Enter
wait_for "$case" "[abcd] 97  98  99  100"
[ "$(row "$case" 4)" = "Γράψε κάτι ? abcd" ] || fail "entry row: '$(row "$case" 4)'"

# Greek letters typed become their code-page-737 bytes.
keys "$case" -l 'αβ'
keys "$case" Enter
wait_for "$case" "[αβ] 152  153"

# Ctrl+C, Ctrl+Z, Ctrl+S, Ctrl+Q are characters; other keys give none.
keys "$case" C-c C-z C-s C-q Home End F5 F12 IC DC PPage NPage M-Up Up Enter
wait_for "$case" "] 3  26  19  17  0  0  0  0  0  0  0  0  0  0"

# Esc clears the line, also with the next keys sent right behind it (Esc
# typed quickly, or Alt with a key, which comes alike): they are typed.
keys "$case" -l xyz
wait_for "$case" "Γράψε κάτι ? xyz"
keys "$case" Escape o k
wait_gone "$case" "xyz" 15
keys "$case" Enter
wait_for "$case" "[ok] 111  107"
[ "$(row "$case" 10)" = "Γράψε κάτι ? ok" ] || fail "row after Esc: '$(row "$case" 10)'"

# A space typed over the empty cells after the prompt: the cursor moves on
# and stays shown.
keys "$case" -l ' '
expect_cursor "$case" "14 11 1" "cursor after a space"
keys "$case" BSpace
expect_cursor "$case" "13 11 1" "cursor after the space is removed"

# Too small a window shows a notice; the screen comes back when it grows.
resize "$case" 60 20
wait_for "$case" "Μεγαλώστε το παράθυρο"
resize "$case" 80 24
wait_for "$case" "[ok] 111  107"
wait_gone "$case" "Μεγαλώστε" 15
resize "$case" 80 25

# An empty line ends the probe: the screen stays, the cursor below it.
keys "$case" Enter
check_end "$case"
[ "$(row "$case" 1)" = "Καλημέρα κόσμε" ] || fail "the screen did not stay"
[ "$(row "$case" 11)" = "[ok] 111  107" ] || fail "row 11 after the end: '$(row "$case" 11)'"
expect_cursor "$case" "0 12 1" "cursor after the end"
release "$case"

# ---- The break key at a prompt ----
case=quit
launch_command "$case" "$runs" "$probe" entry
wait_for "$case" "Γράψε κάτι ?" || exit 1
keys "$case" -l 12
wait_for "$case" "Γράψε κάτι ? 12"
keys "$case" 'C-\'
check_end "$case"
[ "$(row "$case" 4)" = "Γράψε κάτι ? 12" ] || fail "the typed line did not stay: '$(row "$case" 4)'"
release "$case"

# ---- Ctrl+J is the character 10, not Enter: stored, its echo a new row ----
case=ctrl-j
launch_command "$case" "$runs" "$probe" entry
wait_for "$case" "Γράψε κάτι ?" || exit 1
keys "$case" -l j
keys "$case" C-j
keys "$case" -l k
keys "$case" Enter
wait_for "$case" "] 106  10  107"
[ "$(row "$case" 4)" = "Γράψε κάτι ? j" ] || fail "Ctrl+J entry row: '$(row "$case" 4)'"
[ "$(row "$case" 5)" = "k" ] || fail "Ctrl+J did not start a new row: '$(row "$case" 5)'"
keys "$case" Enter
check_end "$case"
release "$case"

# ---- A keyboard read cut off by a signal is made again ----
# The first two reads of the terminal fail with EINTR, injected by strace
# (only the calls on the pane's terminal are traced): the line typed still
# comes through, and the probe does not take the terminal as gone.
case=read-cut-off
trace=$work/$case.trace
launch_command "$case" "$runs" bash -c 'exec strace -o "$0" -qq -P "$(tty)" -e trace=read \
  -e inject=read:error=EINTR:when=1..2 -- "$@"' "$trace" "$probe" entry
wait_for "$case" "Γράψε κάτι ?" || exit 1
keys "$case" -l ab
keys "$case" Enter
deadline=$((SECONDS + 30))
until screen "$case" | grep -F "[ab] 97  98" >/dev/null || [ -e "$work/$case/status" ] ||
  ((SECONDS >= deadline)); do sleep 0.05; done
screen "$case" | grep -F "[ab] 97  98" >/dev/null || {
  fail "$case: the line typed did not come through the reads cut off (status $(cat "$work/$case/status" 2>/dev/null || echo none)); the pane:"
  screen "$case" >&2
}
[ "$(grep -c '^read(0, .*= -1 EINTR .*(INJECTED)' "$trace" || true)" = 2 ] ||
  fail "$case: the trace does not show two reads cut off: $(head -c 600 "$trace")"
keys "$case" Enter
check_end "$case"
release "$case"

# ---- A window size of 0 x 0 is not taken as real ----
# Some terminals (a serial line, a pane not yet laid out) report 0 rows of 0
# columns: the probe keeps the size it had, so the screen stays and the keys
# typed after it are shown.
case=zero-size
launch_command "$case" "$runs" "$probe" entry
wait_for "$case" "Γράψε κάτι ?" || exit 1
tty=$(tmx "$case" display-message -p -t run '#{pane_tty}')
stty -F "$tty" rows 0 cols 0
[ "$(stty -F "$tty" size)" = "0 0" ] || fail "$case: the terminal is $(stty -F "$tty" size), not 0 x 0"
keys "$case" -l zz
wait_for "$case" "Γράψε κάτι ? zz" 15
! screen "$case" | grep -F "Μεγαλώστε" >/dev/null || fail "$case: the notice is shown at 0 x 0"
[ "$(row "$case" 1)" = "Καλημέρα κόσμε" ] || fail "$case: row 1 at 0 x 0: '$(row "$case" 1)'"
stty -F "$tty" rows 25 cols 80
keys "$case" Enter
wait_for "$case" "[zz] 122  122"
keys "$case" Enter
check_end "$case"
release "$case"

# ---- Signals while the output streams ----
# The probe's writes to the terminal are traced. After a break signal it
# draws its last frame and gives the terminal back; after a hangup the
# terminal is gone: nothing more is drawn, and the give-back bytes are all
# that may follow the signal, in one write (if the terminal takes them at
# once).
give_back='\33[0m\33[?7h\33[?25h' # as strace shows the bytes
for signal in TERM INT HUP QUIT; do
  case=signal-$signal
  trace=$work/$case.trace
  start_case "$case" "$runs" now strace -o "$trace" -qq -e trace=write -e signal="$signal" -s 64 \
    -- "$probe" listing 100000000
  wait_for "$case" "Πλήθος ψηφίων περιόδου" || continue
  kill -s "$signal" "$(pid_of "$case")"
  check_end "$case"
  grep "^--- SIG$signal " "$trace" >/dev/null || fail "$case: the trace shows no SIG$signal"
  after=$(sed -n "/^--- SIG$signal /,\$p" "$trace" | grep '^write(1,' || true)
  last=$(tail -n 1 <<<"$after")
  if [ "$signal" = HUP ]; then
    [ -z "$after" ] || { [ "$(wc -l <<<"$after")" = 1 ] && [[ "$last" == "write(1, \"$give_back"* ]]; } ||
      fail "$case: after the hangup more than the give-back was written: $after"
  else
    [[ "$last" == "write(1, \"$give_back"* ]] || fail "$case: the last write is not the give-back: $last"
  fi
  release "$case"
done

# ---- The terminal goes away, or takes no more output ----
# The pane closed (its server ended) at a prompt and while the output
# streams: the probe ends, neither hanging nor spinning. The terminal's
# reader stopped (the server stopped, so that the probe's writes block) and
# then a break signal: the probe gives up the terminal after two seconds.
gone_cases=(
  "gone-entry|entry|Γράψε"
  "gone-listing|listing 100000000|Πλήθος"
  "stalled-listing|listing 100000000|Πλήθος"
)
for row in "${gone_cases[@]}"; do
  IFS='|' read -r case arguments text <<<"$row"
  # shellcheck disable=SC2086
  launch_command "$case" "$runs" "$probe" $arguments
  wait_for "$case" "$text" || continue
  if [ "$case" = stalled-listing ]; then
    pid=$(pid_of "$case")
    server=$(cat "$work/$case/server.pid")
    kill -STOP "$server"
    # Blocked on the terminal: asleep, where the listing alone never sleeps.
    asleep=0 deadline=$((SECONDS + 30))
    while ((asleep < 20 && SECONDS < deadline)); do
      if [ "$(ps -o stat= -p "$pid" | cut -c1)" = S ]; then asleep=$((asleep + 1)); else asleep=0; fi
      sleep 0.05
    done
    ((asleep == 20)) || fail "$case: the probe's writes never blocked"
    kill -TERM "$pid"
    # Two seconds, and room for a loaded machine.
    gone_within "$case" 5
    kill -CONT "$server"
  else
    tmx "$case" kill-server
    gone_within "$case" 10
  fi
  release "$case"
done

# ---- A slow listing: the terminal scrolls, only the new rows are drawn ----
case=paced
launch_held "$case" "$runs" "$probe" paced 40
pane_bytes "$case"
go "$case"
check_end "$case"
wait_bytes "$work/$case.bytes" "Τέλος"
expected=$(for n in $(seq 19 40); do echo " $n / 7 =...  Πλήθος ψηφίων περιόδου 6"; done; echo "Τέλος")
[ "$(screen "$case" | head -23)" = "$expected" ] || {
  fail "the slow listing's screen:"
  screen "$case" >&2
}
scrolls=$(grep -c $'\e\[1;24r' "$work/$case.bytes" || true)
((scrolls > 10)) || fail "the slow listing scrolled the terminal $scrolls times"
release "$case"

# ---- Frame cost of a 10 000-line listing ----
case=listing
launch_held "$case" "$runs" "$probe" listing 10000
pane_bytes "$case"
go "$case"
check_end "$case"
wait_for "$case" "Τέλος"
wait_for "$case" " 10000 / 7 =...  Πλήθος ψηφίων περιόδου 6"
wait_bytes "$work/$case.bytes" "Τέλος"
# The probe has ended: its bytes are those before a title written after them.
all_drawn "$case"
wait_bytes "$work/$case.bytes" "$drawn_mark"
title_start=$'\e]2;'
size=$(($(grep -a -b -o -F -- "$title_start$drawn_mark" "$work/$case.bytes" | head -1 | cut -d: -f1)))
echo "frame cost: $size bytes sent to the terminal for a 10000-line listing"
# Its text alone, in UTF-8, is about 629 000 bytes.
((size < 250000)) || fail "the listing cost $size bytes"
release "$case"

[ "$failures" -eq 0 ] && echo "all terminal checks passed"
