#!/usr/bin/env bash
# klasmata --divide N/B [--radix R] [--csv] of the real program, away from
# any terminal: the long division step by step, or its CSV, on standard
# output with status 0 and no file written; the longest division comes out
# whole; a bad part is refused with one line in Greek and one in English on
# standard error, nothing on standard output and status 2.
# Usage: divide_test.sh BUILD_FOLDER
# Time limit: 15 s
source "$(dirname "$0")/support/harness.sh" "$1"
cd "$work"

expect_answer() {
  [ "$status" -eq 0 ] || fail "$*: status $status: $(cat "$work/err")"
  [ ! -s "$work/err" ] || fail "$*: wrote on standard error: $(cat "$work/err")"
  [ "$(tail -c 1 "$work/out" | od -An -c | tr -d ' ')" = '\n' ] || fail "$*: no final line end"
  iconv -f UTF-8 -t UTF-8 "$work/out" >/dev/null 2>&1 || fail "$*: not UTF-8"
  ! LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' <"$work/out") || fail "$*: a control byte"
}

# The CSV of 1/12 in radix 10, whole: 10, 100 and 40 divided by 12, the
# remainder 4 of step 3 coming back after it.
run_detached --divide 1/12 --csv
expect_answer --divide 1/12 --csv
expected='numerator,denominator,radix,step,remainder,product,digit,next_remainder,repeats_step
1,12,10,1,1,10,0,10,
1,12,10,2,10,100,8,4,
1,12,10,3,4,40,3,4,3'
[ "$(cat "$work/out")" = "$expected" ] || fail "--divide 1/12 --csv: $(cat "$work/out")"

# The text form of each kind: its last step marked, the closing expansion.
for row in '1/7|10|6: 5 × 10 = 50 = 7 × 7 + 1  όπως στο βήμα 1 / as in step 1|1/7 = 0.(142857)' \
  '3/12|10|3:  0 × 10 =   0 = 0 × 12 +  0  όπως στο βήμα 3 / as in step 3|3/12 = 0.25' \
  '1/12|2|4:  8 × 2 = 16 = 1 × 12 +  4  όπως στο βήμα 3 / as in step 3|1/12 = 0.00(01)'; do
  IFS='|' read -r fraction radix last expansion <<<"$row"
  run_detached --divide="$fraction" --radix "$radix"
  expect_answer --divide="$fraction" --radix "$radix"
  [ "$(wc -L <"$work/out")" -le 80 ] || fail "--divide $fraction: a line wider than 80 columns"
  grep -qxF -- "$last" "$work/out" || fail "--divide $fraction --radix $radix: no line '$last'"
  grep -qxF -- "$expansion" "$work/out" || fail "--divide $fraction --radix $radix: no '$expansion'"
  grep -qF 'Long division of' "$work/out" && grep -qF 'Η διαίρεση του' "$work/out" ||
    fail "--divide $fraction: no heading"
done

# The longest division, 9966 steps: every step, and the expansion wrapped at
# 80 columns holds the steps' digits in order.
run_detached --divide 1/9967
expect_answer --divide 1/9967
[ "$(wc -L <"$work/out")" -le 80 ] || fail "--divide 1/9967: a line wider than 80 columns"
[ "$(grep -cE '^ *[0-9]+: ' "$work/out")" -eq 9966 ] || fail "--divide 1/9967: not 9966 steps"
digits=$(grep -E '^ *[0-9]+: ' "$work/out" | sed -E 's/.* = ([0-9]) × 9967 \+ .*/\1/' | tr -d '\n')
expansion=$(sed -n '/^1\/9967 = /,/^Στη βάση/p' "$work/out" | sed '$d' | tr -d '\n')
[ "$expansion" = "1/9967 = 0.($digits)" ] || fail "--divide 1/9967: the expansion is not the steps' digits"
grep -qxF 'In radix 10: pre-period 0 digits, period 9966 digits.' "$work/out" ||
  fail "--divide 1/9967: $(tail -n 1 "$work/out")"

# Refusals: nothing on standard output, status 2, a Greek line and an
# English line on standard error naming the part. Each row: what the English
# line names, then the arguments.
refusals=(
  'numerator N|--divide|0/7' 'numerator N|--divide|7/7' 'denominator B|--divide|1/2'
  'denominator B|--divide|1/10000' 'not a fraction|--divide|17' 'not a fraction|--divide|-1/7'
  'not a fraction|--divide|+1/7' 'not a fraction|--divide|1 /7' 'not a fraction|--divide=1/ 7'
  'not a fraction|--divide|１/７' 'not a fraction|--divide|١/٧' 'not a fraction|--divide|1⁄7'
  $'not a fraction|--divide|1/7\e[2J' 'radix R|--divide|1/7|--radix|11'
  'radix R|--divide|1/7|--radix=1' 'radix R|--divide|1/7|--radix|２'
  'needs one radix|--divide|1/7|--radix' 'needs one fraction|--divide'
  "unexpected argument 'x'|--divide|1/7|x" "unexpected argument '--csv'|--divide|1/7|--csv|--csv"
  'only with --divide|--radix|2' 'only with --divide|--csv|--radix=2'
)
for row in "${refusals[@]}"; do
  IFS='|' read -ra arguments <<<"$row"
  named=${arguments[0]}
  arguments=("${arguments[@]:1}")
  run_detached "${arguments[@]}"
  shown=$(printf '%q ' "${arguments[@]}")
  [ "$status" -eq 2 ] || fail "$shown: status $status, not 2"
  [ ! -s "$work/out" ] || fail "$shown: wrote on standard output"
  [ "$(wc -l <"$work/err")" -eq 2 ] || fail "$shown: standard error is not two lines: $(cat "$work/err")"
  head -n 1 "$work/err" | grep -qP '^klasmata: .*\p{Greek}' ||
    fail "$shown: the first line is not Greek: $(cat "$work/err")"
  tail -n 1 "$work/err" | grep -qF -- "$named" || fail "$shown: '$named' not named: $(cat "$work/err")"
  ! LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' <"$work/err") || fail "$shown: a control byte"
done

# --help and both manual pages show it with an example.
run_detached --help
for text in 'klasmata --divide N/B [--radix R] [--csv]' 'klasmata --divide 1/7'; do
  grep -qF -- "$text" "$work/out" || fail "--help: no '$text'"
done
for page in doc/klasmata.1 doc/el/klasmata.1; do
  for text in '.BI \-\-divide' '.BI \-\-radix' '.B klasmata \-\-divide 1/12'; do
    grep -qF -- "$text" "$root/$page" || fail "$page: no '$text'"
  done
done

# Standard output that cannot be written: a message and status 1.
output=/dev/full run_detached --divide 1/9967
[ "$status" -eq 1 ] || fail "--divide 1/9967 into a full disk: status $status, not 1"
grep -q 'standard output' "$work/err" || fail "--divide into a full disk: '$(cat "$work/err")'"

[ -z "$(ls -A "$work" | grep -vx -e out -e err || true)" ] || fail "files were written: $(ls -A "$work")"
((failures == 0)) && echo "every case held"
