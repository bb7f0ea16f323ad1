#!/usr/bin/env bash
# The lines on standard error once the terminal is given back. A run in a
# folder it may not write (read-only, and the run as a user other than root,
# who could write anywhere: nobody, through runuser, when this test runs as
# root) reports error 75 on its screen, which stays as it was, and then
# writes one line in Greek and one in English with the error's meaning and
# the folder. A whole run of B = 7 ends with one line naming the folder that
# holds its files.
# Usage: end_note_test.sh BUILD_FOLDER
# Time limit: 60 s
source "$(dirname "$0")/support/harness.sh" "$1"

# --- Error 75 in a read-only folder. -----------------------------------------
case=read-only
run=$work/$case.run
mkdir "$run"
chmod 555 "$run"
chmod 711 "$work"
as_user=()
as_program=$program
if [ "$(id -u)" = 0 ]; then
  need runuser
  as_user=(runuser -u nobody --)
  # A copy the other user can reach wherever the build lies (a checkout in
  # a folder of mode 700 keeps them from the build's own).
  as_program=$work/klasmata
  cp "$program" "$as_program"
  chmod 755 "$as_program"
fi
launch_command "$case" "$run" sh -c 'exec 2>"$0" && exec "$@"' "$work/$case.err" "${as_user[@]}" "$as_program"
wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
to_listing "$case" 7
status=$(wait_end "$case")
[ "$status" = 1 ] || fail "$case: exit status $status, not 1"
expect_report "$case" 75
! screen "$case" | grep -q 'klasmata:' || fail "$case: the note is on the program's screen"
expected="
klasmata: σφάλμα 75: ο φάκελος ή το αρχείο δεν επιτρέπει εγγραφή (φάκελος: $run)
klasmata: error 75: the folder or the file may not be written (folder: $run)"
[ "$(cat "$work/$case.err")" = "$expected" ] ||
  fail "$case: standard error holds '$(cat "$work/$case.err")', not '$expected'"
[ -z "$(ls -A "$run")" ] || fail "$case: the read-only folder holds $(ls -A "$run")"
release "$case"
echo "$case: error 75 on the screen, then in words on standard error"

# --- The normal end of B = 7. -------------------------------------------------
case=finished
run=$work/$case.run
mkdir "$run"
launch_command "$case" "$run" sh -c 'exec 2>"$0" && exec "$@"' "$work/$case.err" "$program"
type_ahead "$case" 7
status=$(wait_end "$case")
[ "$status" = 0 ] || fail "$case: exit status $status, not 0"
screen "$case" | grep -q '^Τέλος' || fail "$case: no Τέλος on the screen"
expected="klasmata: τα αρχεία είναι στον φάκελο / the files are in $run"
[ "$(cat "$work/$case.err")" = "$expected" ] ||
  fail "$case: standard error holds '$(cat "$work/$case.err")', not '$expected'"
[ "$(ls "$run" | wc -l)" = 9 ] || fail "$case: the folder holds $(ls "$run")"
release "$case"
echo "$case: the folder named on standard error"

# --- The folder removed during the run. ----------------------------------------
# Radix 2 of B = 7 written, the folder removed at the pause after it: the next
# radix ends with error 76, and the note names the folder as '?', since it
# has no name any more.
case=folder-removed
run=$work/$case.run
mkdir "$run"
launch_command "$case" "$run" sh -c 'exec 2>"$0" && exec "$@"' "$work/$case.err" "$program"
wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
to_listing "$case" 7
wait_for "$case" "στο αρχείο με όνομα 0007_02.txt"
rm -rf "$run"
keys "$case" Enter
status=$(wait_end "$case")
[ "$status" = 1 ] || fail "$case: exit status $status, not 1"
expect_report "$case" 76
note=$(cat "$work/$case.err")
[ "$(sed -n 2p <<<"$note")" = "klasmata: σφάλμα 76: ο φάκελος δεν υπάρχει (φάκελος: ?)" ] &&
  [ "$(sed -n 3p <<<"$note")" = "klasmata: error 76: the folder does not exist (folder: ?)" ] &&
  [ "$(wc -l <<<"$note")" = 3 ] ||
  fail "$case: standard error holds '$note', not the folder named '?'"
release "$case"
echo "$case: error 76, the folder named '?' on standard error"
