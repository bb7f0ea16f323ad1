#!/usr/bin/env bash
# The title screen's two lines, checked when CMake configures (fresh build
# folders, the program's build alone): a line up to its room is padded to it
# and compiles; a longer one, or one with a control character, is refused
# with its length and the limit and does not stay in the cache.
# Usage: title_lines_test.sh BUILD_FOLDER   (its compiler is used)
# Time limit: 60 s
source "$(dirname "$0")/common.sh"

build=$(cd "$1" && pwd)
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
configure() {
  cmake -S "$root" -B "$1" -DCMAKE_CXX_COMPILER="$compiler" -DKLASMATA_TESTS=OFF "${@:2}" >"$1.log" 2>&1
}
# The literal that generated/title_lines.h gives a line, quotes included.
generated() { sed -n "s/^#define $2 //p" "$1/generated/title_lines.h"; }

# Lines that fit: VARIABLE, the value, the literal it must become.
fits=(
  "KLASMATA_CONTACT_LINE|mail: a@b.|\"mail: a@b.                 \""
  "KLASMATA_CONTACT_LINE|email: klasmata@example.org|\"email: klasmata@example.org\""
  "KLASMATA_CONTACT_LINE|email: δάσκαλος@σχολείο|\"email: δάσκαλος@σχολείο    \""
  # Centred as the screen centres 18 characters: column 31, 6 spaces after 25.
  "KLASMATA_CREDIT_LINE|Σχολείο \"Α\" \\ 2026|\"      Σχολείο \\\"Α\\\" \\\\ 2026     \""
  "KLASMATA_CREDIT_LINE|Περιοδικά κλάσματα, έκδ. 2026|\"Περιοδικά κλάσματα, έκδ. 2026\""
)
case_number=0
for entry in "${fits[@]}"; do
  IFS='|' read -r variable value literal <<<"$entry"
  case_number=$((case_number + 1))
  folder=$work/fits-$case_number
  if ! configure "$folder" "-D$variable=$value"; then
    fail "'$value' (${#value} characters) refused: $(cat "$folder.log")"
    continue
  fi
  [ "$(generated "$folder" "$variable")" = "$literal" ] ||
    fail "'$value' became $(generated "$folder" "$variable"), not $literal"
done
# Each padded line compiles under the screen's length checks: the first two
# in one build, where the title screen's code is compiled.
folder=$work/fits-1
cmake --build "$folder" --target dialogue -j "${JOBS:-4}" >"$folder.build.log" 2>&1 ||
  fail "a 10-character contact line does not build: $(tail -n 20 "$folder.build.log")"
folder=$work/fits-4
cmake --build "$folder" --target dialogue -j "${JOBS:-4}" >"$folder.build.log" 2>&1 ||
  fail "an 18-character credit line with a quote and a backslash does not build: $(tail -n 20 "$folder.build.log")"

# Lines that do not fit: VARIABLE, the value, what the refusal must say.
refused=(
  "KLASMATA_CONTACT_LINE|email: someone.else@a-school.example.grr|has 40 characters and the title screen has room for 27"
  "KLASMATA_CONTACT_LINE|email: klasmata@example.orgg|has 28 characters and the title screen has room for 27"
  "KLASMATA_CREDIT_LINE|Περιοδικά κλάσματα, έκδοση 2026|has 31 characters and the title screen has room for 29"
  "KLASMATA_CONTACT_LINE|email:"$'\t'"a@b.gr|holds a control character"
  # A colour sequence: ESC lies among the control characters 0x10 ... 0x1f.
  "KLASMATA_CREDIT_LINE|"$'\e'"[1mΚλάσματα|holds a control character"
)
for entry in "${refused[@]}"; do
  IFS='|' read -r variable value message <<<"$entry"
  case_number=$((case_number + 1))
  folder=$work/refused-$case_number
  if configure "$folder" "-D$variable=$value"; then
    fail "'$value' was taken"
    continue
  fi
  tr -s ' \n' ' ' <"$folder.log" | grep -qF "$message" || fail "'$value': the refusal says $(cat "$folder.log")"
  grep -qF "at most" "$folder.log" || fail "'$value': the refusal gives no limit"
  ! LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' <"$folder.log") ||
    fail "'$value': the refusal holds a control character: $(cat -v "$folder.log")"
  ! grep -q "^$variable:" "$folder/CMakeCache.txt" || fail "'$value' stayed in the cache"
  # The next configuration, with nothing given, takes the default.
  configure "$folder" || fail "'$value': the next configuration failed: $(cat "$folder.log")"
done
default=$(sed -n 's/^KLASMATA_CONTACT_LINE:STRING=//p' "$work/refused-6/CMakeCache.txt")
[ "$default" = "email: klasmata@example.org" ] || fail "after a refusal the contact line is '$default'"

finish "every case held"
