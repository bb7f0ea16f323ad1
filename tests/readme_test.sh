#!/usr/bin/env bash
# Every command in the README's sh blocks, as written. Those that read the
# results files or ask for the summary run, with this build's klasmata, in a
# folder holding the nine files of a run of B = 7 (`less` off a terminal
# copies what it reads): each must end with status 0 and leave what it says
# (the UTF-8 copies, the CSV). Of the rest, each command must exist here
# (after `sudo`, the command it runs), each make target must be one of the
# Makefile's, and the package named must be this version's.
# Usage: readme_test.sh BUILD_FOLDER
# Time limit: 60 s
source "$(dirname "$0")/support/harness.sh" "$1"

readme=$root/README.md
files=$work/files
reference_run 7 "$files"
debian_version=$(sed -n '1s/^klasmata (\([^)]*\)).*/\1/p' "$root/debian/changelog")
targets=" $(sed -n 's/^\.PHONY: *//p' "$root/Makefile") "

# The lines of the sh blocks, each without its comment.
mapfile -t commands < <(awk '/^```sh$/ { inside = 1; next } /^```/ { inside = 0 } inside && NF' "$readme" |
  sed 's/  *# .*$//')
[ "${#commands[@]}" -ge 8 ] || fail "the README has only ${#commands[@]} commands"
ran=0
for command in "${commands[@]}"; do
  read -r -a words <<<"$command"
  case "$command" in
    "klasmata --"* | "iconv "* | "for "*)
      status=0
      (cd "$files" && PATH="$build:$PATH" bash -c "$command") >"$work/out" 2>"$work/err" </dev/null || status=$?
      [ "$status" = 0 ] || fail "'$command': status $status: $(cat "$work/err")"
      [ -s "$work/out" ] || [[ "$command" == *">"* ]] || fail "'$command' printed nothing"
      ran=$((ran + 1))
      continue
      ;;
  esac
  [ "${words[0]}" != sudo ] || words=("${words[@]:1}")
  command -v "${words[0]}" >/dev/null || fail "'$command': there is no ${words[0]} here"
  if [ "${words[0]}" = make ]; then
    for target in "${words[@]:1}"; do
      [[ "$targets" == *" $target "* ]] || fail "'$command': the Makefile has no target $target"
    done
  fi
  for word in "${words[@]}"; do
    case "$word" in
      *klasmata_*.deb)
        [ "$word" = "./build/dist/klasmata_${debian_version}_$(dpkg --print-architecture).deb" ] ||
          fail "'$command': the package of this version is klasmata_${debian_version}"
        ;;
    esac
  done
done
[ "$ran" -ge 4 ] || fail "only $ran of the README's commands ran"
[ "$(ls "$files"/*.TXT.utf8 | wc -l)" = 9 ] || fail "the loop made $(ls "$files"/*.utf8 | wc -l) UTF-8 copies, not 9"
iconv -f UTF-8 -t UTF-8 "$files/0007_10.TXT.utf8" >/dev/null 2>&1 &&
  ! cmp -s "$files/0007_10.TXT" "$files/0007_10.TXT.utf8" || fail "0007_10.TXT.utf8 is not a UTF-8 copy"
[ "$(head -n 1 "$files/0097.csv")" = denominator,radix,period,preperiod,terminates,rotations,cycles ] ||
  fail "0097.csv begins '$(head -n 1 "$files/0097.csv")'"
[ "$(head -n 1 "$files/1_7.csv")" = numerator,denominator,radix,step,remainder,product,digit,next_remainder,repeats_step ] ||
  fail "1_7.csv begins '$(head -n 1 "$files/1_7.csv")'"

# The lines the README shows after error 75 are the program's own words.
grep -qF 'klasmata: error 75: the folder or the file may not be written (folder: /)' "$readme" &&
  grep -qF '"the folder or the file may not be written"' "$root/console/error_meanings.cpp" ||
  fail "the README's lines after error 75 are not the program's"

((failures == 0)) && echo "the README's ${#commands[@]} commands: $ran ran, the rest are here"
