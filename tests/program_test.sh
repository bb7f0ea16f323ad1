#!/usr/bin/env bash
# The program in a real terminal (tmux, 80 x 25): the three opening screens
# cell for cell, one whole run of B = 7 with its nine files, and the exit
# status after the normal end, a break and a run-time error; and the refusal
# when it is not started on a terminal. Each run has a tmux server of its
# own, through the harness of the real-terminal tests.
# Usage: program_test.sh BUILD_FOLDER
# Time limit: 60 s
source "$(dirname "$0")/support/harness.sh" "$1"

# --- Not on a terminal: the refusal and a line end on standard output, one
# line on standard error saying what the program needs. ----------------------
# Each case: its name | where standard input and output go (a prefix the
# program is started through in the pane, or "outside"; standard error goes
# to OUT.err) | where the refusal shows (out: the file OUT, pane: the
# terminal) | what standard error starts with (a regular expression), one
# line each. With no terminal at
# all the program runs outside tmux. On a terminal that moves no cursor
# (TERM=dumb) the refusal is the first thing on it: no byte that clears it
# or moves the cursor came first.
needs_terminal='klasmata needs a terminal for its input and output: .*klasmata'
dumb_words='klasmata: το τερματικό \(TERM=dumb\) δεν μπορεί να δείξει την οθόνη του προγράμματος: ξεκινήστε το σε ένα παράθυρο τερματικού
klasmata: the terminal \(TERM=dumb\) cannot show the program'"'"'s screen: start it in a terminal window'
refusal_cases=(
  "no-terminal|outside|out|$needs_terminal"
  "output-to-a-file|bash -c 'exec \"\$@\" >\"\$0\" 2>\"\$0.err\"' OUT|out|$needs_terminal"
  "input-from-nothing|bash -c 'exec \"\$@\" </dev/null 2>\"\$0.err\"' OUT|pane|$needs_terminal"
  "dumb-terminal|env TERM=dumb bash -c 'exec \"\$@\" 2>\"\$0.err\"' OUT|pane|${dumb_words//$'\n'/\\n}"
)
for row in "${refusal_cases[@]}"; do
  IFS='|' read -r case prefix shown words <<<"$row"
  words=${words//\\n/$'\n'}
  run=$work/$case.run
  out=$work/$case.out
  prefix=${prefix//OUT/$out}
  if [ "$prefix" = outside ]; then
    mkdir "$run"
    status=0
    (cd "$run" && "$program" </dev/null >"$out" 2>"$out.err") || status=$?
  else
    eval "launch \"\$case\" \"\$run\" $prefix"
    status=$(wait_end "$case" 20)
    terminal_restored "$case"
  fi
  [ "$status" = 1 ] || fail "$case: exit status $status, not 1"
  if [ "$shown" = out ]; then
    [ "$(cat "$out")" = "Requires DOS #2.XX/3.XX" ] || fail "$case: '$(cat -v "$out")'"
    [ "$(wc -c <"$out")" -eq 24 ] || fail "$case: not exactly the 23 bytes and a line end"
  else
    [ "$(screen "$case" | sed -n 1p)" = "Requires DOS #2.XX/3.XX" ] ||
      { fail "$case: the first row of the pane is not the refusal:"; screen "$case" >&2; }
  fi
  [ "$(wc -l <"$out.err")" -eq "$(wc -l <<<"$words")" ] && [ "$(tail -c 1 "$out.err")" = "" ] ||
    fail "$case: standard error is not $(wc -l <<<"$words") line(s): '$(cat "$out.err")'"
  [[ "$(cat "$out.err")" =~ ^$words ]] || fail "$case: standard error says '$(cat "$out.err")'"
  [ "$prefix" = outside ] || release "$case"
  expect_files "$run" "" "$case"
done

# --- The real terminal. ------------------------------------------------------
credit=$(sed -n 's/^KLASMATA_CREDIT_LINE:STRING=//p' "$build/CMakeCache.txt")
contact=$(sed -n 's/^KLASMATA_CONTACT_LINE:STRING=//p' "$build/CMakeCache.txt")

# expect_screen CASE NAME ROWS...: the pane's rows are these (trailing spaces
# and trailing empty rows aside).
expect_screen() {
  local case=$1 name=$2
  shift 2
  local expected actual
  expected=$(for row in "$@"; do printf '%s\n' "$row"; done | sed 's/ *$//')
  actual=$(screen "$case" | sed 's/ *$//')
  expected=$(printf '%s\n' "$expected" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')
  actual=$(printf '%s\n' "$actual" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')
  if [ "$expected" != "$actual" ]; then
    fail "$name differs"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") >&2 || true
  fi
}
# The cursor, counted from 0: row, then column.
cursor() { tmx "$1" display-message -p -t run '#{cursor_y} #{cursor_x}'; }
spaces() { printf '%*s' "$1" ''; }
# The pane's rows with the trailing spaces and trailing empty rows left off,
# and the lines the program writes on standard error once it has given the
# terminal back (from the first "klasmata: " on; end_note_test.sh checks them).
shown_rows() { screen "$1" | sed '/^klasmata: /,$d' | sed 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }

case=whole-run
run=$work/$case.run
launch "$case" "$run"
wide=$(spaces 48)
wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
expect_screen "$case" "title screen" "" "" "" "" "" \
  "        ΜΕΤΑΤΡΟΠΗ ΚΛΑΣΜΑΤΟΣ ΜΕ ΟΡΟΥΣ ΦΥΣΙΚΟΥΣ ΣΕ" \
  "${wide}ΔΥΑΔΙΚΗ," "${wide}ΤΡΙΑΔΙΚΗ," "${wide}ΤΕΤΡΑΔΙΚΗ," \
  "${wide}..." "${wide}..." "${wide}..." "${wide}ΔΕΚΑΔΙΚΗ ΣΕΙΡΑ" \
  "" "" "" "" "$(spaces 24)$credit" "$(spaces 25)$contact" "" \
  "$(spaces 24)Πατήστε <ΕΝΤΕΡ> για συνέχιση "
# tmux counts from 0: row 21, column 54.
[ "$(cursor "$case")" = "20 53" ] || fail "title prompt: cursor at $(cursor "$case")"

keys "$case" Enter
wait_for "$case" "Πάτησε ΕΝΤΕΡ για συνέχιση ?"
expect_screen "$case" "theory screen" \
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
[ "$(cursor "$case")" = "22 28" ] || fail "theory prompt: cursor at $(cursor "$case")"

keys "$case" Enter
wait_for "$case" "Δώσε τον παρονομαστή"
expect_screen "$case" "information screen" \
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
[ "$(cursor "$case")" = "19 42" ] || fail "denominator prompt: cursor at $(cursor "$case")"

# --- B = 7, every radix, each pause answered. -------------------------------
keys "$case" 7 Enter
for radix in 02 03 04 05 06 07 08 09 10; do
  wait_for "$case" "στο αρχείο με όνομα 0007_$radix.txt" || break
  keys "$case" Enter
done
status=$(wait_end "$case")
[ "$status" = 0 ] || fail "exit status $status after the normal end"
terminal_restored "$case"

# The last rows: the line of 6/7, the message, the pause, "Τέλος".
tail_expected=$(printf '%s\n' \
  " 6 / 7 =...  Πλήθος ψηφίων περιόδου 6" "" "" \
  "Τα αποτελέσματα έχουν βρεθεί και βρίσκονται" \
  "στο αρχείο με όνομα 0007_10.txt" "" "" \
  "Πάτησε ΕΝΤΕΡ για συνέχιση ?" "Τέλος")
tail_actual=$(shown_rows "$case" | tail -n 9)
[ "$tail_expected" = "$tail_actual" ] || {
  fail "the end of the run differs"
  diff <(printf '%s\n' "$tail_expected") <(printf '%s\n' "$tail_actual") >&2 || true
}
release "$case"

# The nine files, under their names in capitals, no partial file left.
expect_files "$run" "$(echo 0007_{02,03,04,05,06,07,08,09,10}.TXT)" "the whole run"

# 0007_10.TXT byte for byte.
expected_file="$work/expected-0007_10.TXT"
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
cmp -s "$expected_file" "$run/0007_10.TXT" || fail "0007_10.TXT differs"
for r in 02 03 04 05 06 07 08 09; do
  [ -s "$run/0007_$r.TXT" ] || fail "0007_$r.TXT is empty"
done

# --- A break at the title pause: no message, exit status 0. -----------------
case=break
launch "$case" "$work/$case.run"
wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
keys "$case" 'C-\'
status=$(wait_end "$case")
[ "$status" = 0 ] || fail "exit status $status after a break"
terminal_restored "$case"
last=$(shown_rows "$case" | grep -v '^$' | tail -n 1)
[ "$last" = "$(spaces 24)Πατήστε <ΕΝΤΕΡ> για συνέχιση" ] || fail "after a break the screen ends with: $last"
release "$case"
expect_files "$work/$case.run" "" "$case"

# --- A results file that cannot be opened: the report, exit status 1. -------
case=error
run=$work/$case.run
mkdir -p "$run/0007_02.TXT"
launch "$case" "$run"
wait_for "$case" "Πατήστε <ΕΝΤΕΡ> για συνέχιση"
keys "$case" Enter
wait_for "$case" "Πάτησε ΕΝΤΕΡ για συνέχιση ?"
keys "$case" Enter 7 Enter
status=$(wait_end "$case")
[ "$status" = 1 ] || fail "exit status $status after a run-time error"
terminal_restored "$case"
rows=$(shown_rows "$case")
printf '%s\n' "$rows" | tail -n 1 | grep -E '^Error 75  at pgm-ctr: [0-9]+$' >/dev/null ||
  fail "no error report: $(printf '%s\n' "$rows" | tail -n 1)"
[ "$(printf '%s\n' "$rows" | tail -n 3 | head -n 2 | tr -d '\n')" = "Δώσε τον παρονομαστή (από 3 μέχρι 9999) ? 7" ] ||
  fail "the report does not follow the entry line after one empty row"
release "$case"
[ "$failures" -eq 0 ] && echo "program in a real terminal: all checks passed"
