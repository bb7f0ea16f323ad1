#!/usr/bin/env bash
# The lines on standard error once the terminal is given back. A run in a
# folder it may not write (read-only, and the run as a user other than root,
# who could write anywhere: nobody, through runuser, when this test runs as
# root) reports error 75 on its screen, which stays as it was, and then
# writes one line in Greek and one in English with the error's meaning and
# the folder. A whole run of B = 7 ends with one line naming the folder that
# holds its files.
#
# A shared class folder (setgid, mode 2775, its group the pupils'; each
# pupil with umask 022; as root, with two users made for the test): pupil
# A runs B = 7 to the end; pupil B's run of B = 7 then ends with error 75,
# and its note names A's first file, A, and what to do. The same words
# for A's empty final name beside a complete .PART (a run of A's killed at
# the start of a radix), and for a results file its owner made read-only.
# None of them changes a file in the folder.
# Usage: end_note_test.sh BUILD_FOLDER
# Time limit: 120 s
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

# --- A shared class folder. ---------------------------------------------------
if [ "$(id -u)" != 0 ]; then
  echo "shared-class, killed-run, made-read-only: skipped, as they need root to make users"
  [ "$failures" = 0 ] || exit 1
  exit 0
fi
need setpriv useradd groupadd
source "$root/tests/support/users.sh"
class=klasmata-class-$$
pupil_a=klasmata-a-$$
pupil_b=klasmata-b-$$
made_group "$class"
made_user "$pupil_a" "$work" -g "$class"
made_user "$pupil_b" "$work" -g "$class"
folder=$work/class
mkdir "$folder"
chgrp "$class" "$folder"
chmod 2775 "$folder"
# launch_as CASE USER: the program in the class folder, as USER with umask
# 022, its standard error in the case's .err file.
launch_as() {
  launch_command "$1" "$folder" sh -c 'exec 2>"$0" && exec "$@"' "$work/$1.err" \
    setpriv --reuid="$2" --regid="$class" --init-groups sh -c 'umask 022 && exec "$0"' "$as_program"
}
# blocked_by CASE USER FILE WORDS_EL WORDS_EN: the case's run of B = 7 ends
# with error 75 and a note on FILE, in the folder's files untouched.
blocked_by() {
  local case=$1 user=$2 file=$3 greek=$4 english=$5 before status expected
  before=$(cd "$folder" && ls -l --time-style=+%s.%N && cat -- * | sha256sum)
  launch_as "$case" "$user"
  wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
  to_listing "$case" 7
  status=$(wait_end "$case")
  [ "$status" = 1 ] || fail "$case: exit status $status, not 1"
  expect_report "$case" 75
  expected="
klasmata: σφάλμα 75: ο φάκελος ή το αρχείο δεν επιτρέπει εγγραφή (φάκελος: $folder)
klasmata: το αρχείο $file $greek
klasmata: error 75: the folder or the file may not be written (folder: $folder)
klasmata: the file $file $english"
  [ "$(cat "$work/$case.err")" = "$expected" ] ||
    fail "$case: standard error holds '$(cat "$work/$case.err")', not '$expected'"
  [ "$(cd "$folder" && ls -l --time-style=+%s.%N && cat -- * | sha256sum)" = "$before" ] ||
    fail "$case: the folder changed: $(ls -l "$folder")"
  release "$case"
  echo "$case: error 75, then the file $file named on standard error"
}
others_words() {
  echo "ανήκει στον χρήστη $1: διάλεξε άλλο Β, ή ζήτησε από τον χρήστη $1 ή από τον καθηγητή να το σβήσει"
  echo "belongs to the user $1: choose another B, or ask $1 or the teacher to remove it"
}

case=shared-class
launch_as "$case-a" "$pupil_a"
type_ahead "$case-a" 7
status=$(wait_end "$case-a")
[ "$status" = 0 ] || fail "$case: pupil A's run: exit status $status, not 0"
[ "$(ls "$folder" | wc -l)" = 9 ] || fail "$case: pupil A's run left $(ls "$folder")"
[ "$(stat -c '%U %G %a' "$folder/0007_02.TXT")" = "$pupil_a $class 644" ] ||
  fail "$case: pupil A's file is $(stat -c '%U %G %a' "$folder/0007_02.TXT")"
release "$case-a"
{ read -r greek && read -r english; } < <(others_words "$pupil_a")
blocked_by "$case-b" "$pupil_b" 0007_02.TXT "$greek" "$english"

case=killed-run
rm -f "$folder"/*
setpriv --reuid="$pupil_a" --regid="$class" --init-groups sh -c \
  'umask 022 && : >"$0/0007_02.TXT" && printf "1/7\r\n" >"$0/0007_02.TXT.PART"' "$folder"
blocked_by "$case" "$pupil_b" 0007_02.TXT "$greek" "$english"

case=made-read-only
rm -f "$folder"/*
setpriv --reuid="$pupil_b" --regid="$class" --init-groups sh -c \
  'umask 022 && printf "results\r\n" >"$0/0007_02.TXT" && chmod 444 "$0/0007_02.TXT"' "$folder"
blocked_by "$case" "$pupil_b" 0007_02.TXT \
  "είναι δικό σου, αλλά δεν επιτρέπει εγγραφή: διάλεξε άλλο Β, ή σβήσε το (ή ζήτησε από τον καθηγητή να το σβήσει)" \
  "is yours, but may not be written: choose another B, or remove it (or ask the teacher to remove it)"
