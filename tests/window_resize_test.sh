#!/usr/bin/env bash
# The window shrinks below 80 x 24 during the listing and grows back, twice
# (one column short, then one row short): each time the notice, then the
# program's full screen again; at the pause after the radix the screen is the
# one an undisturbed run shows there, and the files of the whole run are
# those of an undisturbed run.
#
# A run that ends in an error while the window is too small (40 x 12, a file
# size limit that radix 2 meets): the notice, wrapped whole to the width
# (20 columns first), and after the end the report's row below it, the
# terminal given back.
# Usage: window_resize_test.sh BUILD_FOLDER
# Time limit: 60 s
source "$(dirname "$0")/support/harness.sh" "$1"

denominator=97
notice="Μεγαλώστε το παράθυρο"
done_row="στο αρχείο με όνομα 0097_02.txt"
# The prompt after it, its query mark drawn: the program waits there, so
# its frame is the last.
continue_prompt="Πάτησε ΕΝΤΕΡ για συνέχιση ?"

# The undisturbed run: its screen at the pause after radix 2, then the rest.
case=undisturbed
reference=$work/$case.run
launch "$case" "$reference"
wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
to_listing "$case" "$denominator"
wait_for "$case" "$done_row"
wait_for "$case" "$continue_prompt"
screen "$case" >"$work/undisturbed.screen"
keys "$case" Enter Enter Enter Enter Enter Enter Enter Enter Enter
status=$(wait_end "$case")
[ "$status" = 0 ] || fail "$case: exit status $status"
release "$case"

case=resized
run=$work/$case.run
# Each fraction takes a few clock reads (two screen changes and the frames):
# the first twelve hundred are slowed enough that radix 2 lasts several
# seconds.
launch_paced "$case" "$run" 10000 1200
wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
to_listing "$case" "$denominator"
wait_file "$run/0097_02.TXT.PART" 60 1000
for size in "79 25" "80 23"; do
  tmx "$case" resize-window -t run -x "${size% *}" -y "${size#* }"
  wait_for "$case" "$notice"
  wait_for "$case" "τουλάχιστον 80 x 24"
  [ -e "$run/0097_02.TXT.PART" ] || fail "$case: the listing ended before the window was $size"
  tmx "$case" resize-window -t run -x 80 -y 25
  # The full screen again: 24 rows of the listing, the notice gone.
  deadline=$((SECONDS + 30))
  while ((SECONDS < deadline)); do
    shown=$(screen "$case")
    if ! grep -qF "$notice" <<<"$shown" &&
      [ "$(grep -c -E '^ +[0-9]+ / 97 =\.\.\. ' <<<"$shown")" -ge 20 ]; then
      break
    fi
    sleep 0.05
  done
  ((SECONDS < deadline)) || {
    fail "$case: after the window was $size and grew back, the pane shows:"
    screen "$case" >&2
  }
done
[ -e "$run/0097_02.TXT.PART" ] || fail "$case: the listing ended before the window grew back"
grown=$(size_of "$run/0097_02.TXT.PART")
wait_for "$case" "$done_row" 60
wait_for "$case" "$continue_prompt"
screen "$case" >"$work/resized.screen"
cmp -s "$work/undisturbed.screen" "$work/resized.screen" || {
  fail "$case: the screen at the pause differs from the undisturbed run's"
  diff "$work/undisturbed.screen" "$work/resized.screen" >&2 || true
}
keys "$case" Enter Enter Enter Enter Enter Enter Enter Enter Enter
status=$(wait_end "$case" 120)
[ "$status" = 0 ] || fail "$case: exit status $status"
release "$case"
same_files "$run" "$reference" "the resized run"
echo "$case: the notice twice, the full screen after each, the files as undisturbed;" \
  "radix 2 at $grown of $(size_of "$reference/0097_02.TXT") bytes when the window grew back"

# --- An error in a window too small for the screen. ----------------------------
case=small-window
run=$work/$case.run
launch "$case" "$run" bash -c 'ulimit -f 8 && exec "$@"' limit
wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
for size in "20 12" "40 12"; do
  tmx "$case" resize-window -t run -x "${size% *}" -y "${size#* }"
  if [ "$size" = "20 12" ]; then notice_rows=("Μεγαλώστε το" "παράθυρο" "τουλάχιστον 80 x 24")
  else notice_rows=("Μεγαλώστε το παράθυρο" "τουλάχιστον 80 x 24"); fi
  wanted=$(printf '%s\n' "${notice_rows[@]}")
  deadline=$((SECONDS + 30))
  until [ "$(screen "$case" | head -n "${#notice_rows[@]}")" = "$wanted" ]; do
    ((SECONDS < deadline)) || {
      fail "$case: at $size the notice is not [$(tr '\n' ';' <<<"$wanted")]; the pane:"
      screen "$case" >&2
      break
    }
    sleep 0.05
  done
done
# Typed blind: the two pauses, the denominator.
keys "$case" Enter Enter "$denominator" Enter
status=$(wait_end "$case")
[ "$status" = 1 ] || fail "$case: exit status $status, not 1"
report=$(screen "$case" | grep -E "^Error 61  at pgm-ctr: [0-9]+ *$" || true)
[ -n "$report" ] || {
  fail "$case: no report row on the terminal after the end; the pane:"
  screen "$case" >&2
}
terminal_restored "$case"
release "$case"
echo "$case: the notice whole at 20 and 40 columns; after the end the terminal shows [$report]"
