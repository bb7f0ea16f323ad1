#!/usr/bin/env bash
# The program in a real terminal (tmux, 80 x 25): the three opening screens
# cell for cell, one whole run of B = 7 with its nine files, and the exit
# status after the normal end, a break and a run-time error; and the refusal
# when it is not started on a terminal.
# Usage: program_test.sh BUILD_FOLDER
set -euo pipefail

build=$(cd "$1" && pwd)
program="$build/klasmata"
[ -x "$program" ] || { echo "no program at $program"; exit 1; }
export LC_ALL=C.UTF-8 TERM=${TERM:-xterm}
[ "$TERM" = dumb ] && TERM=xterm

# The program runs in a fresh folder of its own; the tmux server's socket and
# the expected file lie beside it.
base=$(mktemp -d)
work="$base/run"
mkdir "$work"
tmx() { tmux -u -S "$base/tmux.socket" -f /dev/null "$@"; }
cleanup() {
  tmx kill-server 2>/dev/null || true
  rm -rf "$base"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# --- Not on a terminal: the refusal, on standard output, no line end. -------
cd "$work"
set +e
"$program" </dev/null >refusal.out 2>/dev/null
status=$?
set -e
[ "$status" -eq 1 ] || fail "refusal: exit status $status, not 1"
[ "$(cat refusal.out)" = "Requires DOS #2.XX/3.XX" ] || fail "refusal: '$(cat refusal.out)'"
[ "$(wc -c <refusal.out)" -eq 23 ] || fail "refusal: the message is not exactly 23 bytes"
[ -z "$(ls "$work" | grep -v refusal.out || true)" ] || fail "refusal: files were written"
rm -f refusal.out

# --- The real terminal. ------------------------------------------------------
credit=$(sed -n 's/^KLASMATA_CREDIT_LINE:STRING=//p' "$build/CMakeCache.txt")
contact=$(sed -n 's/^KLASMATA_CONTACT_LINE:STRING=//p' "$build/CMakeCache.txt")

screen() { tmx capture-pane -p -t run; }
# Waits until the screen shows the text (up to 30 s).
wait_for() {
  local i
  for i in $(seq 300); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "the screen never showed: $1"
  screen
  return 1
}
# Compares the 25 screen rows with the expected ones (trailing spaces aside).
expect_screen() {
  local name=$1
  shift
  local expected actual
  expected=$(for row in "$@"; do printf '%s\n' "$row"; done | sed 's/ *$//')
  actual=$(screen | sed 's/ *$//')
  # capture-pane drops trailing empty rows; compare what both have.
  expected=$(printf '%s\n' "$expected" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')
  actual=$(printf '%s\n' "$actual" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')
  if [ "$expected" != "$actual" ]; then
    fail "$name differs"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") || true
  fi
}
cursor() { tmx display-message -p -t run '#{cursor_y} #{cursor_x}'; }
spaces() { printf '%*s' "$1" ''; }
# Starts the program in a fresh session; its exit status goes to a file.
start_program() {
  rm -f "$base/status"
  tmx kill-session -t run 2>/dev/null || true
  tmx new-session -d -s run -x 80 -y 25 -c "$work" "'$program'; echo \$? >'$base/status'"
  tmx set-option -t run remain-on-exit on
}
# Waits until the program has ended and its exit status is known (30 s).
wait_dead() {
  local i
  for i in $(seq 300); do
    if [ -s "$base/status" ] && [ "$(tmx display-message -p -t run '#{pane_dead}')" = 1 ]; then
      return 0
    fi
    sleep 0.1
  done
  fail "the program did not end ($1)"
  screen
  return 1
}

start_program

wide=$(spaces 48)
wait_for "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
expect_screen "title screen" "" "" "" "" "" \
  "        ΜΕΤΑΤΡΟΠΗ ΚΛΑΣΜΑΤΟΣ ΜΕ ΟΡΟΥΣ ΦΥΣΙΚΟΥΣ ΣΕ" \
  "${wide}ΔΥΑΔΙΚΗ," "${wide}ΤΡΙΑΔΙΚΗ," "${wide}ΤΕΤΡΑΔΙΚΗ," \
  "${wide}..." "${wide}..." "${wide}..." "${wide}ΔΕΚΑΔΙΚΗ ΣΕΙΡΑ" \
  "" "" "" "" "$(spaces 24)$credit" "$(spaces 25)$contact" "" \
  "$(spaces 24)Πατήστε <ΕΝΤΕΡ> για συνέχιση "
# tmux counts from 0: row 21, column 54.
[ "$(cursor)" = "20 53" ] || fail "title prompt: cursor at $(cursor)"

tmx send-keys -t run Enter
wait_for "Πάτησε ΕΝΤΕΡ για συνέχιση ?"
expect_screen "theory screen" \
  "Κάθε κλάσμα μετατρέπεται μονοσήμαντα σε σειρά (περιοδικό αριθμό)." \
  "" \
  "Λίγα λόγια από τη θεωρία..." \
  "" \
  "1. ΔΕΚΑΔΙΚΟ ΣΥΣΤΗΜΑ ΑΡΙΘΜΗΣΗΣ:" \
  "Το κλάσμα 1/2 ισούται με 5/10." \
  "Το κλάσμα, λοιπόν, 1/2 το παριστάνουμε με 0,5 (τερματιζόμενος αριθμός)." \
  "Το κλάσμα 1/3 ισούται με το άθροισμα 3/10 + 3/100 + 3/1000 + ..." \
  "Γι' αυτό το κλάσμα 1/3 το γράφουμε 0,3333... (περιοδικός αριθμός με περίοδο 3)." \
  "Το κλάσμα 1/11 ισούται με 0/10 + 9/100 + 0/1000 + 9/10000 + ..." \
  "Επομένως 1/11 = 0,090909... (περιοδικός αριθμός με περίοδο 09)." \
  "Κάθε τερματιζόμενος αριθμός μπορεί να θεωρηθεί περιοδικός με περίοδο 0" \
  "" \
  "2. ΕΞΑΔΙΚΟ ΣΥΣΤΗΜΑ ΑΡΙΘΜΗΣΗΣ:" \
  "Το κλάσμα 1/2 ισούται με 3/6." \
  "Το κλάσμα, λοιπόν, 1/2 το παριστάνουμε με 0,3 (τερματιζόμενος αριθμός)." \
  "Το κλάσμα 1/3 ισούται με 2/6" \
  "Γι' αυτό το κλάσμα 1/3 το γράφουμε 0,2" \
  "Το κλάσμα 1/5 ισούται με το άθροισμα 1/6 + 1/36 + 1/216 + ..." \
  "Επομένως 1/5 = 0,111... (περιοδικός αριθμός με περίοδο 1)." \
  "" "" \
  "Πάτησε ΕΝΤΕΡ για συνέχιση ? "
[ "$(cursor)" = "22 28" ] || fail "theory prompt: cursor at $(cursor)"

tmx send-keys -t run Enter
wait_for "Δώσε τον παρονομαστή"
expect_screen "information screen" \
  "ΤΡΟΠΗ ΤΩΝ ΚΛΑΣΜΑΤΩΝ ν/Β, όπου ν=1,2,3,... ΣΕ ΠΕΡΙΟΔΙΚΟ ΑΡΙΘΜΟ." \
  "" \
  "ΤΟ ΠΡΟΓΡΑΜΜΑ ΔΟΥΛΕΥΕΙ ΣΕ ΟΛΑ ΤΑ ΣΥΣΤΗΜΑΤΑ ΑΡΙΘΜΗΣΗΣ ΜΕ ΒΑΣΗ 2,3,...,9,10" \
  "" \
  "ΟΛΟΙ ΟΙ ΑΡΙΘΜΟΙ ΕΙΣΑΓΟΝΤΑΙ ΜΕ ΤΗ ΔΕΚΑΔΙΚΗ ΤΟΥΣ ΜΟΡΦΗ." \
  "" \
  "ΑΝ ΔΩΣΟΥΜΕ ΓΙΑ ΠΑΡΑΔΕΙΓΜΑ Β=941 ΚΑΙ ΒΑΣΗ=7 ΤΑ ΕΞΑΓΟΜΕΝΑ ΘΑ ΒΡΙΣΚΟΝΤΑΙ" \
  "ΣΤΟ ΑΡΧΕΙΟ ΜΕ ΟΝΟΜΑ 0941_07.txt" \
  "" \
  "ΑΝ ΔΩΣΟΥΜΕ Β=941 ΚΑΙ ΒΑΣΗ=10 ΤΑ ΕΞΑΓΟΜΕΝΑ ΘΑ ΒΡΙΣΚΟΝΤΑΙ" \
  "ΣΤΟ ΑΡΧΕΙΟ ΜΕ ΟΝΟΜΑ 0941_10.txt" \
  "" \
  "Επειδή το πρόγραμμα δεν έχει ελεγχθεί πλήρως ίσως να βγάζει κάποια" \
  "εσφαλμένα αποτελέσματα σε μερικές περιπτώσεις." \
  "Αν με κάποιους αριθμούς που θα δώσετε διαπιστώσετε εσφαλμένα αποτελέσματα" \
  "παρακαλώ να μου στείλετε με email το αρχείο αποτελεσμάτων." \
  "$(spaces 59)Ευχαριστώ" \
  "" "" \
  "Δώσε τον παρονομαστή (από 3 μέχρι 9999) ? "
[ "$(cursor)" = "19 42" ] || fail "denominator prompt: cursor at $(cursor)"

# --- B = 7, every radix, each pause answered. -------------------------------
tmx send-keys -t run 7 Enter
for radix in 02 03 04 05 06 07 08 09 10; do
  wait_for "στο αρχείο με όνομα 0007_$radix.txt" || break
  tmx send-keys -t run Enter
done
wait_dead "normal end"
status=$(cat "$base/status")
[ "$status" = 0 ] || fail "exit status $status after the normal end"

# The last rows: the line of 6/7, the message, the pause, "Τέλος".
tail_expected=$(printf '%s\n' \
  " 6 / 7 =...  Πλήθος ψηφίων περιόδου 6" "" "" \
  "Τα αποτελέσματα έχουν βρεθεί και βρίσκονται" \
  "στο αρχείο με όνομα 0007_10.txt" "" "" \
  "Πάτησε ΕΝΤΕΡ για συνέχιση ?" "Τέλος")
tail_actual=$(screen | sed 's/ *$//' | grep -v '^Pane is dead' |
  sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' | tail -n 9)
[ "$tail_expected" = "$tail_actual" ] || {
  fail "the end of the run differs"
  diff <(printf '%s\n' "$tail_expected") <(printf '%s\n' "$tail_actual") || true
}

# The nine files, under their names in capitals, no partial file left.
expected_names=$(for r in 02 03 04 05 06 07 08 09 10; do echo "0007_$r.TXT"; done)
[ "$(ls "$work")" = "$expected_names" ] || fail "files: $(ls "$work" | tr '\n' ' ')"

# 0007_10.TXT byte for byte.
expected_file="$base/expected-0007_10.TXT"
{
  printf 'ΒΑΣΗ ΑΡΙΘΜΗΣΗΣ: 10 \r\n'
  n=1
  for entry in 142857: 285714:3 428571:2 571428:5 714285:6 857142:4; do
    digits=${entry%%:*}
    position=${entry##*:}
    printf '\r\nΚΛΑΣΜΑ =    %d/   7\r\n' "$n"
    printf 'Πλήθος ψηφίων περιόδου    6\r\n'
    printf 'ΑΚΟΛΟΥΘΟΥΝ ΤΑ ΜΕΤΑ ΤΗΝ ΥΠΟΔΙΑΣΤΟΛΗ ΨΗΦΙΑ :\r\n%s\r\n' "$digits"
    if [ -n "$position" ]; then
      printf 'Η περίοδος αυτού του κλάσματος αρχίζει από τη θέση %s \r\n' "$position"
      printf 'της περιόδου του 1ου κλάσματος\r\n'
    fi
    n=$((n + 1))
  done
} | iconv -f UTF-8 -t CP737 >"$expected_file"
[ "$(wc -c <"$expected_file")" -eq 1074 ] || fail "expected file is not 1074 bytes"
cmp -s "$expected_file" "$work/0007_10.TXT" || fail "0007_10.TXT differs"
rm -f "$expected_file"
for r in 02 03 04 05 06 07 08 09; do
  [ -s "$work/0007_$r.TXT" ] || fail "0007_$r.TXT is empty"
done

# --- A break at the title pause: no message, exit status 0. -----------------
rm -rf "$work" && mkdir "$work"
start_program
wait_for "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
tmx send-keys -t run 'C-\'
wait_dead break
status=$(cat "$base/status")
[ "$status" = 0 ] || fail "exit status $status after a break"
last=$(screen | grep -v '^Pane is dead' | sed 's/ *$//' | grep -v '^$' | tail -n 1)
[ "$last" = "$(spaces 24)Πατήστε <ΕΝΤΕΡ> για συνέχιση" ] || fail "after a break the screen ends with: $last"

# --- A results file that cannot be opened: the report, exit status 1. -------
rm -rf "$work" && mkdir "$work" && mkdir "$work/0007_02.TXT"
start_program
wait_for "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
tmx send-keys -t run Enter
wait_for "Πάτησε ΕΝΤΕΡ για συνέχιση ?"
tmx send-keys -t run Enter 7 Enter
wait_dead error
status=$(cat "$base/status")
[ "$status" = 1 ] || fail "exit status $status after a run-time error"
rows=$(screen | grep -v '^Pane is dead' | sed 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')
printf '%s\n' "$rows" | tail -n 1 | grep -qE '^Error 75  at pgm-ctr: [0-9]+$' ||
  fail "no error report: $(printf '%s\n' "$rows" | tail -n 1)"
[ "$(printf '%s\n' "$rows" | tail -n 3 | head -n 2 | tr -d '\n')" = "Δώσε τον παρονομαστή (από 3 μέχρι 9999) ? 7" ] ||
  fail "the report does not follow the entry line after one empty row"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "program in a real terminal: all checks passed"
