#!/usr/bin/env bash
# The break request in a real terminal: the terminal closing (SIGHUP), SIGTERM
# and the quit key Ctrl+\, each during the listing of a radix, at a prompt and
# in the two-second pause after a refused denominator. Each ends the run at
# the next fixed point with exit status 0: the radix being written keeps its
# partial data under the temporary name and its final name stays empty, the
# radixes before it are complete, the terminal gets its modes back and shows
# the cursor, at the start of an empty line for the shell's prompt.
# Usage: break_request_test.sh BUILD_FOLDER
# Time limit: 120 s
source "$(dirname "$0")/support/harness.sh" "$1"

denominator=97
reference=$work/reference
reference_run "$denominator" "$reference"

# deliver CASE WAY: the break request, one of three ways.
deliver() {
  case $2 in
    hangup) tmx "$1" kill-server ;;
    sigterm) kill -TERM "$(pid_of "$1")" ;;
    quit-key) keys "$1" 'C-\' ;;
  esac
}

# After a break with the terminal still there: the modes and the cursor,
# left at the start of an empty line, where the shell's prompt will start.
terminal_checks() {
  [ "$2" != hangup ] || return 0
  terminal_restored "$1"
  local x y
  read -r x y < <(tmx "$1" display-message -p -t run '#{cursor_x} #{cursor_y}')
  [ "$x" = 0 ] && [ -z "$(screen "$1" | sed -n "$((y + 1))p" | tr -d ' ')" ] ||
    fail "$1: the cursor is left at column $((x + 1)) of the row '$(screen "$1" | sed -n "$((y + 1))p")', not at the start of an empty line"
}

for way in hangup sigterm quit-key; do
  # --- During the listing of radix 3, radix 2 done. --------------------------
  case=listing-$way
  run=$work/$case.run
  launch_paced "$case" "$run" 2000
  wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
  to_listing "$case" "$denominator"
  keys "$case" Enter # typed ahead: answers the pause after radix 2
  wait_file "$run/0097_03.TXT.PART" 60 2000
  deliver "$case" "$way"
  status=$(wait_end "$case")
  [ "$status" = 0 ] || fail "$case: exit status $status"
  cmp -s "$run/0097_02.TXT" "$reference/0097_02.TXT" || fail "$case: radix 2 is not complete"
  [ "$(size_of "$run/0097_03.TXT")" = 0 ] ||
    fail "$case: the final name of radix 3 holds $(size_of "$run/0097_03.TXT") bytes"
  whole_items "$run/0097_03.TXT.PART" "$reference/0097_03.TXT" ||
    fail "$case: the partial file of radix 3 ($(size_of "$run/0097_03.TXT.PART") bytes) is not whole items of the uninterrupted run"
  expect_files "$run" "0097_02.TXT 0097_03.TXT 0097_03.TXT.PART" "$case"
  terminal_checks "$case" "$way"
  echo "$case: status $status, radix 3 stopped at $(size_of "$run/0097_03.TXT.PART") of $(size_of "$reference/0097_03.TXT") bytes"
  release "$case"

  # --- At the prompt after radix 2, with a partly typed answer. ------------
  case=prompt-$way
  run=$work/$case.run
  launch "$case" "$run"
  wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
  to_listing "$case" "$denominator"
  wait_for "$case" "στο αρχείο με όνομα 0097_02.txt"
  keys "$case" 12
  wait_for "$case" "Πάτησε ΕΝΤΕΡ για συνέχιση ? 12"
  deliver "$case" "$way"
  status=$(wait_end "$case")
  [ "$status" = 0 ] || fail "$case: exit status $status"
  expect_files "$run" "0097_02.TXT" "$case"
  cmp -s "$run/0097_02.TXT" "$reference/0097_02.TXT" || fail "$case: radix 2 is not complete"
  if [ "$way" != hangup ]; then
    screen "$case" | grep -E '^Πάτησε ΕΝΤΕΡ για συνέχιση \? 12 *$' >/dev/null ||
      fail "$case: the typed answer is not left on the screen"
  fi
  terminal_checks "$case" "$way"
  echo "$case: status $status"
  release "$case"

  # --- In the pause after a refused denominator. ---------------------------
  case=pause-$way
  run=$work/$case.run
  launch "$case" "$run"
  wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
  # The pause starts after the refused entry is typed, so it cannot end
  # sooner than 35 clock ticks (1923 ms) after this moment: the first of its
  # 36 tick changes may come at once.
  typed=$(date +%s%N)
  to_listing "$case" 2
  wait_for "$case" "Ο αριθμός είναι έξω από τα επιτρεπτά όρια"
  sleep 0.3
  deliver "$case" "$way"
  status=$(wait_end "$case")
  ended=$(($(date +%s%N) - typed))
  ended=$((ended / 1000000))
  [ "$status" = 0 ] || fail "$case: exit status $status"
  ((ended >= 1900)) || fail "$case: the run ended $ended ms after the entry, within the pause"
  expect_files "$run" "" "$case"
  if [ "$way" != hangup ]; then
    # The pause runs out, the prompt comes again, and the run ends there.
    [ "$(screen "$case" | grep -c "Δώσε τον παρονομαστή (από 3 μέχρι 9999) ?")" = 2 ] ||
      fail "$case: the prompt is not shown again after the pause"
  fi
  terminal_checks "$case" "$way"
  echo "$case: status $status, ended $ended ms after the entry"
  release "$case"
done
