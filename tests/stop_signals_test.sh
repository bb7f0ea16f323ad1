#!/usr/bin/env bash
# Signals from outside in a real terminal, other than the break: a stop
# signal gives the terminal back while the program is stopped (its modes,
# the cursor shown, autowrap on) and, once continued, the program takes raw
# mode back, redraws its whole screen and goes on with the same files; a
# signal that ends the process gives the terminal back first and ends it
# with the signal's own status; a hangup signal with the terminal still there
# is a break that leaves the cursor shown and autowrap on. The terminal is
# given back with the cursor where the program had it, so that the shell's
# prompt comes there. Every signal whose default action would end the
# program, as the system lists and acts on them, is caught or ignored by the
# running program.
#
# The pane's shell has no job control and its process group is orphaned,
# where the system discards stop signals; the stopped runs go through a
# small job starter, as an interactive shell starts a job: its own process
# group, given the terminal, not taken back while it is stopped.
# A job in the background, stopped or ended by a signal, leaves the
# foreground job's terminal alone.
# Usage: stop_signals_test.sh BUILD_FOLDER
# Time limit: 120 s
source "$(dirname "$0")/support/harness.sh" "$1"
need strace perl

# With JOB_FOREGROUND set, the job starter also hands the terminal to
# another job once that file appears: a process group of its own, which sets
# modes of its own (canonical, no echo), notes them in JOB_FOREGROUND.ready
# and then waits; the program's job is in the background from then on.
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
my $request = $ENV{JOB_FOREGROUND};
my $other;
while (waitpid($pid, WNOHANG) == 0) {
  if (defined $request && !defined $other && -e $request) {
    $other = fork;
    if ($other == 0) {
      setpgid(0, 0);
      tcsetpgrp(0, getpgrp());
      my $modes = POSIX::Termios->new;
      $modes->getattr(0);
      $modes->setlflag(($modes->getlflag | ICANON) & ~ECHO);
      $modes->setattr(0, TCSANOW);
      system("stty -g >'$request.new' && mv '$request.new' '$request.ready'");
      sleep 600;
      exit 0;
    }
    setpgid($other, $other);
  }
  select(undef, undef, undef, 0.05);
}
my $status = $?;
kill 'TERM', $other if defined $other;
tcsetpgrp(0, getpgrp());
exit(($status & 127) ? 128 + ($status & 127) : $status >> 8);
EOF

denominator=97
reference=$work/reference
reference_run "$denominator" "$reference"

# The signals whose default action ends a process, as the system acts on
# them: each tried on a child process of a group of its own; those that no
# program may handle (SIGKILL, and those the C library keeps) are left out.
perl -e '
use POSIX;
for my $n (1 .. 64) {
  my $pid = fork;
  if ($pid == 0) {
    setpgid(0, 0);
    sigaction($n, POSIX::SigAction->new("DEFAULT")) or POSIX::_exit(3);
    sigprocmask(SIG_UNBLOCK, POSIX::SigSet->new($n));
    kill $n, $$;
    POSIX::_exit(0);
  }
  waitpid($pid, WUNTRACED);
  if (WIFSTOPPED($?)) { kill "KILL", $pid; waitpid($pid, 0); next }
  print "$n\n" if WIFSIGNALED($?);
}' >"$work/ending-signals"
grep -qx "$(kill -l USR2)" "$work/ending-signals" ||
  fail "the system's ending signals lack SIGUSR2: $(paste -sd ' ' "$work/ending-signals")"

pane_tty() { tmx "$1" display-message -p -t run '#{pane_tty}'; }
cursor_place() { tmx "$1" display-message -p -t run '#{cursor_x} #{cursor_y}'; }

# prompt_place CASE: where the cursor waits at the pause's prompt (the row
# that ends in "συνέχιση ? ", the column after it), as "X Y" from 0.
prompt_place() {
  local row
  row=$(screen "$1" | grep -n 'Πάτησε ΕΝΤΕΡ για συνέχιση ?' | tail -1 | cut -d: -f1)
  echo "28 $((row - 1))"
}

# handled_signals CASE: every signal of $work/ending-signals is caught or
# ignored by the case's running program (its masks in /proc).
handled_signals() {
  local pid caught ignored number missing=()
  pid=$(pid_of "$1")
  caught=$((16#$(sed -n 's/^SigCgt:\s*//p' "/proc/$pid/status")))
  ignored=$((16#$(sed -n 's/^SigIgn:\s*//p' "/proc/$pid/status")))
  while read -r number; do
    (((caught | ignored) >> (number - 1) & 1)) || missing+=("$(kill -l "$number")")
  done <"$work/ending-signals"
  ((${#missing[@]} == 0)) || fail "$1: signals that end the program, not handled: ${missing[*]}"
}
autowrap() { tmx "$1" display-message -p -t run '#{wrap_flag}'; }
state_of() { ps -o stat= -p "$1" 2>/dev/null | cut -c1 || true; }

# stop_and_continue CASE SIGNAL [listing]: the program stopped by SIGNAL: the
# terminal in its modes from before the program, the cursor shown, autowrap
# on, the files left alone; another program then writes on the terminal.
# Continued, the program is in raw mode again and has redrawn its screen.
stop_and_continue() {
  local case=$1 signal=$2 moving=${3:-} pid tty sizes deadline
  pid=$(pid_of "$case")
  tty=$(pane_tty "$case")
  local before place
  before=$(screen "$case")
  place=$(cursor_place "$case")
  kill "-$signal" "$pid"
  deadline=$((SECONDS + 15))
  until [[ "$(state_of "$pid")" == [Tt] ]] || ((SECONDS >= deadline)); do sleep 0.02; done
  [[ "$(state_of "$pid")" == [Tt] ]] || fail "$case: SIG$signal did not stop the program"
  # Stopped, the program writes nothing more: the terminal is judged once it
  # has drawn every byte the program wrote before it stopped.
  all_drawn "$case"
  [ "$(stty -F "$tty" -g)" = "$(cat "$work/$case/stty.before")" ] ||
    fail "$case: stopped by SIG$signal, the terminal is not in its own modes: $(stty -F "$tty" -a | head -5)"
  [ "$(cursor_shown "$case")" = 1 ] || fail "$case: stopped by SIG$signal, the cursor is hidden"
  [ "$(autowrap "$case")" = 1 ] || fail "$case: stopped by SIG$signal, autowrap is off"
  # At a prompt the cursor is where the program had it (in a listing it
  # moves on until the signal comes).
  [ "$moving" = listing ] || [ "$(cursor_place "$case")" = "$place" ] ||
    fail "$case: stopped by SIG$signal, the cursor at $(cursor_place "$case"), not $place"
  sizes=$(stat -c '%n %s' "$run"/* | sort)
  printf '\033[H\033[2Jwritten while stopped' >"$tty"
  wait_for "$case" "written while stopped"
  # The other program's words drawn, the program still stopped: its files
  # are as they were when it stopped.
  [[ "$(state_of "$pid")" == [Tt] ]] || fail "$case: the program ran on while stopped"
  [ "$sizes" = "$(stat -c '%n %s' "$run"/* | sort)" ] || fail "$case: the files grow while stopped"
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
  # The cursor shown at the prompt: the frame that waits for its key is out.
  local deadline=$((SECONDS + 15))
  until [ "$(cursor_shown "$case")" = 1 ] && [ "$(cursor_place "$case")" = "$(prompt_place "$case")" ] ||
    ((SECONDS >= deadline)); do sleep 0.02; done
  [ "$(cursor_place "$case")" = "$(prompt_place "$case")" ] ||
    fail "$case: the cursor at $(cursor_place "$case"), not after the prompt at $(prompt_place "$case")"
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
for signal in USR1 USR2 ALRM PROF RTMIN+3 HUP; do
  case=end-$signal
  run=$work/$case.run
  at_pause "$case"
  handled_signals "$case"
  place=$(cursor_place "$case")
  kill "-$signal" "$(pid_of "$case")"
  # The hangup signal is a break: status 0.
  expected=$((128 + $(kill -l "$signal")))
  [ "$signal" = HUP ] && expected=0
  status=$(wait_end "$case")
  [ "$status" = "$expected" ] || fail "$case: exit status $status, not $expected"
  terminal_restored "$case"
  [ "$(autowrap "$case")" = 1 ] || fail "$case: autowrap is off after the program"
  # The shell goes on at the start of the line below the one where the
  # program had the cursor: after a break it rests there; after a signal
  # that ended the program, the shell's word of it starts there, on the
  # line after the prompt's.
  if [ "$signal" = HUP ]; then
    y=${place#* }
    [ "$(cursor_place "$case")" = "0 $((y < 24 ? y + 1 : 24))" ] ||
      fail "$case: the cursor at $(cursor_place "$case") after the program, not at the start of the line below $place"
  else
    screen "$case" | grep -A1 -F "Πάτησε ΕΝΤΕΡ για συνέχιση ?" | tail -n 1 | grep -q "^$work/pane.sh: " ||
      fail "$case: the shell's words do not start the line after the prompt: $(screen "$case" | tail -5)"
  fi
  echo "$case: status $status, the terminal given back"
  release "$case"
done

# --- In the background: stopped or ended, the terminal left to the job in
# the foreground (its modes kept). ----------------------------------------------
for signal in TSTP USR1; do
  case=background-$signal
  run=$work/$case.run
  request=$work/$case.foreground
  at_pause "$case" env JOB_FOREGROUND="$request" perl "$work/job.pl"
  touch "$request"
  wait_file "$request.ready" || continue
  modes=$(cat "$request.ready")
  [ "$(stty -F "$(pane_tty "$case")" -g)" = "$modes" ] || fail "$case: the other job did not take the terminal"
  pid=$(pid_of "$case")
  kill "-$signal" "$pid"
  deadline=$((SECONDS + 15))
  until [[ "$(state_of "$pid")" == [Tt] || ! -e /proc/$pid ]] || ((SECONDS >= deadline)); do
    sleep 0.02
  done
  if [ "$signal" = TSTP ]; then
    [[ "$(state_of "$pid")" == [Tt] ]] || fail "$case: the program is not stopped"
  else
    [ ! -e "/proc/$pid" ] || fail "$case: the program still runs"
  fi
  # Stopped or gone, the program changes nothing more: the modes are judged
  # now.
  [ "$(stty -F "$(pane_tty "$case")" -g)" = "$modes" ] ||
    fail "$case: the foreground job's modes were changed: $(stty -F "$(pane_tty "$case")" -a | head -5)"
  kill -KILL "$pid" 2>/dev/null || true
  status=$(wait_end "$case")
  expected=$((128 + $(kill -l "$signal")))
  [ "$signal" = TSTP ] && expected=$((128 + 9))
  [ "$status" = "$expected" ] || fail "$case: exit status $status, not $expected"
  echo "$case: the foreground job's terminal modes kept"
  release "$case"
done
