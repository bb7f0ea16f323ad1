#!/usr/bin/env bash
# klasmata --summary B and --summary B --csv of the real program, away from
# any terminal: the table and the CSV on standard output, status 0, no file
# written; a denominator outside 3 .. 9999 or not whole is refused with one
# line on standard error and status 2.
# Usage: summary_test.sh BUILD_FOLDER
# Time limit: 15 s
source "$(dirname "$0")/support/harness.sh" "$1"
cd "$work"

expect_answer() {
  [ "$status" -eq 0 ] || fail "$*: status $status: $(cat "$work/err")"
  [ ! -s "$work/err" ] || fail "$*: wrote on standard error: $(cat "$work/err")"
  [ "$(tail -c 1 "$work/out" | od -An -c | tr -d ' ')" = '\n' ] || fail "$*: no final line end"
}

# The CSV of B = 7: the header, nine rows of plain integers, the denominator
# first, these five rows among them.
run_detached --summary 7 --csv
expect_answer --summary 7 --csv
[ "$(head -n 1 "$work/out")" = denominator,radix,period,preperiod,terminates,rotations,cycles ] ||
  fail "--csv: the header is '$(head -n 1 "$work/out")'"
[ "$(wc -l <"$work/out")" -eq 10 ] || fail "--csv: $(wc -l <"$work/out") lines, not 10"
[ "$(tail -n +2 "$work/out" | cut -d, -f1,2 | paste -sd' ')" = '7,2 7,3 7,4 7,5 7,6 7,7 7,8 7,9 7,10' ] ||
  fail "--csv: the denominators and radixes are $(tail -n +2 "$work/out" | cut -d, -f1,2 | paste -sd' ')"
! tail -n +2 "$work/out" | grep -qvE '^[0-9]+(,[0-9]+){6}$' || fail "--csv: a row that is not seven integers"
for row in 7,2,3,0,0,2,2 7,3,6,0,0,5,1 7,7,0,1,1,0,0 7,8,1,0,0,0,6 7,10,6,0,0,5,1; do
  grep -qx "$row" "$work/out" || fail "--csv: no row $row"
done
cp "$work/out" "$work/csv-7"
# --csv may come first.
run_detached --csv --summary 7
expect_answer --csv --summary 7
cmp -s "$work/out" "$work/csv-7" || fail "--csv --summary 7 differs from --summary 7 --csv"

# The table of B = 7: Greek and English headings, a row per radix, the line
# naming the radixes of the longest period, in valid UTF-8.
run_detached --summary 7
expect_answer --summary 7
iconv -f UTF-8 -t UTF-8 "$work/out" >/dev/null 2>&1 || fail "--summary 7: not UTF-8"
for text in 'Σύνοψη' 'Summary' 'περίοδος' 'period' 'προπερίοδος' 'preperiod' 'τερματίζει' \
  'terminates' 'μεταθέσεις' 'rotations' 'κύκλοι' 'cycles'; do
  grep -qF -- "$text" "$work/out" || fail "--summary 7: no '$text'"
done
grep -qE '^ +10 +6 +0 +όχι / no +5 +1$' "$work/out" || fail "--summary 7: no row of radix 10"
grep -qE '^ +7 +0 +1 +ναι / yes +0 +0$' "$work/out" || fail "--summary 7: no row of radix 7"
tr '\n' ' ' <"$work/out" | grep -qF 'in ternary (3), quinary (5) and decimal (10).' ||
  fail "--summary 7: the radixes of the period 6 are not named"
tr '\n' ' ' <"$work/out" | grep -qF 'στο τριαδικό (3), στο πενταδικό (5) και στο δεκαδικό (10) σύστημα.' ||
  fail "--summary 7: the radixes of the period 6 are not named in Greek"
! LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' <"$work/out") || fail "--summary 7: a control byte"

# The largest denominators, and --summary=B.
for denominator in 9999 9907; do
  run_detached "--summary=$denominator" --csv
  expect_answer "--summary=$denominator" --csv
  [ "$(wc -l <"$work/out")" -eq 10 ] || fail "--summary=$denominator --csv: $(wc -l <"$work/out") lines"
done
grep -qx 9907,10,4953,0,0,4952,2 "$work/out" ||
  fail "--summary 9907 --csv: radix 10 is $(grep '^9907,10,' "$work/out")"

# A composite B: the longest period any radix could give, λ(8) = 2, and the
# radixes that give it; every line of the table within 80 columns.
run_detached --summary 8
expect_answer --summary 8
tr '\n' ' ' <"$work/out" | grep -qF 'The longest period 1/8 can have in any radix is λ(8) = 2 digits, reached in ternary (3), quinary (5) and septenary (7).' ||
  fail "--summary 8: no sentence on λ(8): $(tail -n 5 "$work/out")"
for denominator in 8 9999; do
  run_detached --summary "$denominator"
  while IFS= read -r line; do
    ((${#line} <= 80)) || fail "--summary $denominator: a line of ${#line} columns: $line"
  done <"$work/out"
done

# Refusals: one line on standard error, nothing on standard output, status 2.
for denominator in 2 10000 0 -7 7.5 7.0 1E3 abc '' ' 7' 40000 99999999999999999999 $'7\e[2J'; do
  run_detached --summary "$denominator"
  shown=$(printf '%q' "$denominator")
  [ "$status" -eq 2 ] || fail "--summary $shown: status $status, not 2"
  [ ! -s "$work/out" ] || fail "--summary $shown: wrote on standard output"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "--summary $shown: standard error is not one line: $(cat "$work/err")"
  grep -qF '3 to 9999' "$work/err" || fail "--summary $shown: '$(cat "$work/err")'"
  ! LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' <"$work/err") || fail "--summary $shown: a control byte"
done
for arguments in '--summary' '--summary 7 8' '--summary 7 --csv --csv' '--csv' '--summary 7 --help' \
  '--summary 7 --summary 8' '--summaryx 7'; do
  # shellcheck disable=SC2086
  run_detached $arguments
  [ "$status" -eq 2 ] || fail "$arguments: status $status, not 2"
  [ ! -s "$work/out" ] || fail "$arguments: wrote on standard output"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$arguments: standard error is not one line: $(cat "$work/err")"
done

# --help and both manual pages list the option with an example.
run_detached --help
for text in 'klasmata --summary B [--csv]' 'klasmata --summary 7' 'klasmata --summary 97 --csv'; do
  grep -qF -- "$text" "$work/out" || fail "--help: no '$text'"
done
for page in doc/klasmata.1 doc/el/klasmata.1; do
  for text in '.BI \-\-summary' '.B \-\-csv' '.B klasmata \-\-summary 97 \-\-csv'; do
    grep -qF -- "$text" "$root/$page" || fail "$page: no '$text'"
  done
done

# Standard output that cannot be written: a message and status 1.
output=/dev/full run_detached --summary 97
[ "$status" -eq 1 ] || fail "--summary 97 into a full disk: status $status, not 1"
grep -q 'standard output' "$work/err" || fail "--summary 97 into a full disk: '$(cat "$work/err")'"

[ -z "$(ls -A "$work" | grep -vx -e out -e err -e csv-7 || true)" ] || fail "files were written: $(ls -A "$work")"
((failures == 0)) && echo "every case held"
