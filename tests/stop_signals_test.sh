#!/usr/bin/env bash
# Signals from outside in a real terminal, other than the break: a stop
# signal gives the terminal back while the program is stopped (its modes,
# the cursor shown, autowrap on) and, once continued, the program takes raw
# mode back, redraws its whole screen and goes on with the same files; a
# signal that ends the process gives the terminal back first and ends it
# with the signal's own status; a hangup signal with the terminal still there
# is a break that leaves the cursor shown and autowrap on.
#
# The pane's shell has no job control and its process group is orphaned,
# where the system discards stop signals; the stopped runs go through a
# small job starter, as an interactive shell starts a job: its own process
# group, given the terminal, not taken back while it is stopped.
# Usage: stop_signals_test.sh BUILD_FOLDER
source "$(dirname "$0")/fault_harness.sh" "$1"

cat >"$work/job.pl" <<'EOF'
use POSIX;
$SIG{TTOU} = 'IGNORE';
my $pid = fork;
if ($pid == 0) {
  setpgid(0, 0);
  tcsetpgrp(0, getpgrp());
  $SIG{TTOU} = 'DEFAULT';
  exec @ARGV or exit 127;
}
setpgid($pid, $pid);
waitpid($pid, 0);
my $status = $?;
tcsetpgrp(0, getpgrp());
exit(($status & 127) ? 128 + ($status & 127) : $status >> 8);
EOF

denominator=97
reference=$work/reference
reference_run "$denominator" "$reference"

pane_tty() { tmx "$1" display-message -p -t run '#{pane_tty}'; }
autowrap() { tmx "$1" display-message -p -t run '#{wrap_flag}'; }
state_of() { ps -o stat= -p "$1" 2>/dev/null | cut -c1 || true; }

# wait_gone CASE TEXT: until no row of the pane holds TEXT.
wait_gone() {
  local deadline=$((SECONDS + 30))
  while ((SECONDS < deadline)); do
    screen "$1" | grep -F -- "$2" >/dev/null || return 0
    sleep 0.05
  done
  fail "$1: '$2' stays on the pane"
  return 1
}

# stop_and_continue CASE SIGNAL [listing]: the program stopped by SIGNAL: the
# terminal in its modes from before the program, the cursor shown, autowrap
# on, the files left alone; another program then writes on the terminal.
# Continued, the program is in raw mode again and has redrawn its screen.
stop_and_continue() {
  local case=$1 signal=$2 moving=${3:-} pid tty sizes deadline
  pid=$(pid_of "$case")
  tty=$(pane_tty "$case")
  local before
  before=$(screen "$case")
  kill "-$signal" "$pid"
  deadline=$((SECONDS + 15))
  until [[ "$(state_of "$pid")" == [Tt] ]] || ((SECONDS >= deadline)); do sleep 0.02; done
  [[ "$(state_of "$pid")" == [Tt] ]] || fail "$case: SIG$signal did not stop the program"
  sleep 0.2
  [ "$(stty -F "$tty" -g)" = "$(cat "$work/$case/stty.before")" ] ||
    fail "$case: stopped by SIG$signal, the terminal is not in its own modes: $(stty -F "$tty" -a | head -5)"
  [ "$(cursor_shown "$case")" = 1 ] || fail "$case: stopped by SIG$signal, the cursor is hidden"
  [ "$(autowrap "$case")" = 1 ] || fail "$case: stopped by SIG$signal, autowrap is off"
  sizes=$(stat -c '%n %s' "$run"/* | sort)
  sleep 0.3
  [ "$sizes" = "$(stat -c '%n %s' "$run"/* | sort)" ] || fail "$case: the files grow while stopped"
  printf '\033[H\033[2Jwritten while stopped' >"$tty"
  wait_for "$case" "written while stopped"
  kill -CONT "$pid"
  wait_gone "$case" "written while stopped"
  # The rows from before the stop are back (those of a listing have moved on).
  local first_row
  first_row=$(head -1 <<<"$before")
  [ -z "$first_row" ] || [ "$moving" = listing ] || wait_for "$case" "$first_row"
  stty -F "$tty" -a | grep -q -- '-icanon' || fail "$case: continued, the terminal is not in raw mode"
}

# at_pause CASE [PREFIX...]: a run started and taken to the pause after
# radix 2.
at_pause() {
  local case=$1
  shift
  launch "$case" "$run" "$@"
  wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
  to_listing "$case" "$denominator"
  wait_for "$case" "στο αρχείο με όνομα 0097_02.txt"
}

# finish_run CASE ENTERS: the rest of the pauses answered; the run ends with
# status 0, the same nine files as an uninterrupted run, the terminal back.
finish_run() {
  local case=$1 i
  for ((i = 0; i < $2; i++)); do keys "$case" Enter; done
  local status
  status=$(wait_end "$case" 120)
  [ "$status" = 0 ] || fail "$case: exit status $status, not 0"
  same_files "$run" "$reference" "$case"
  terminal_restored "$case"
  [ "$(autowrap "$case")" = 1 ] || fail "$case: autowrap is off after the program"
}

# --- A stop signal at the pause after radix 2, and during radix 3. -----------
for signal in TSTP TTIN TTOU; do
  case=prompt-$signal
  run=$work/$case.run
  at_pause "$case" perl "$work/job.pl"
  stop_and_continue "$case" "$signal"
  [ "$(cursor_shown "$case")" = 1 ] || fail "$case: continued at the prompt, the cursor is hidden"
  finish_run "$case" 9
  echo "$case: stopped and continued at the prompt, files unchanged"
  release "$case"
done

case=listing-TSTP
run=$work/$case.run
paced_env 2000
launch "$case" "$run" perl "$work/job.pl" env "${paced[@]}"
wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
to_listing "$case" "$denominator"
keys "$case" Enter # typed ahead: answers the pause after radix 2
wait_file "$run/0097_03.TXT.PART" 60 2000
stop_and_continue "$case" TSTP listing
wait_for "$case" " / 97 =..." # the listing goes on
finish_run "$case" 8
echo "$case: stopped and continued during the listing, files unchanged"
release "$case"

# --- A stop signal where the system discards it: the program goes on. -------
case=orphaned-TSTP
run=$work/$case.run
at_pause "$case"
kill -TSTP "$(pid_of "$case")"
deadline=$((SECONDS + 15))
until stty -F "$(pane_tty "$case")" -a | grep -q -- '-icanon' || ((SECONDS >= deadline)); do
  sleep 0.05
done
[[ "$(state_of "$(pid_of "$case")")" != [Tt] ]] || fail "$case: the program is stopped"
stty -F "$(pane_tty "$case")" -a | grep -q -- '-icanon' || fail "$case: the terminal is not in raw mode"
wait_for "$case" "στο αρχείο με όνομα 0097_02.txt"
finish_run "$case" 9
echo "$case: the stop discarded, the run went on in raw mode, files unchanged"
release "$case"

# --- Signals that end the process, at the pause after radix 2. ---------------
for signal in USR1 ALRM PROF HUP; do
  case=end-$signal
  run=$work/$case.run
  at_pause "$case"
  kill "-$signal" "$(pid_of "$case")"
  # The hangup signal is a break: status 0.
  expected=$((128 + $(kill -l "$signal")))
  [ "$signal" = HUP ] && expected=0
  status=$(wait_end "$case")
  [ "$status" = "$expected" ] || fail "$case: exit status $status, not $expected"
  terminal_restored "$case"
  [ "$(autowrap "$case")" = 1 ] || fail "$case: autowrap is off after the program"
  echo "$case: status $status, the terminal given back"
  release "$case"
done
