#!/usr/bin/env bash
# The installation: `cmake --install` into a scratch DESTDIR puts the program,
# both manual pages, the licence, the menu entry with its launcher, the icon
# and the metainfo in their places, and the installed program answers
# --version with the project's version. The launcher, over a table of homes
# (HOME set, unset or empty with the user database's home, unknown, /, a
# folder that cannot be made), starts the program in ~/klasmata, never in
# the folder it was started from, or says why not and exits 1. `make install` does
# the same from the build it is given, neither building nor installing a
# package, into /usr/local unless PREFIX says otherwise, and `make uninstall`
# then leaves no file behind; without a build `make install` says to run make
# first. Plain `make` configures and builds the program and does nothing
# more: it installs no package and runs nothing it built. The manual pages pass `groff -ww`
# and `mandoc -Tlint` without a single message and name that version.
# Usage: install_test.sh BUILD_FOLDER
# Time limit: 60 s
source "$(dirname "$0")/support/harness.sh" "$1"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log" ||
  { cat "$work/install.log"; fail "cmake --install failed"; exit 1; }
stage="$work/stage/usr"
[ -x "$stage/bin/klasmata" ] || fail "no program at bin/klasmata"
for pair in doc/klasmata.1:share/man/man1/klasmata.1 doc/el/klasmata.1:share/man/el/man1/klasmata.1 \
  LICENSE:share/doc/klasmata/LICENSE; do
  cmp -s "$root/${pair%%:*}" "$stage/${pair#*:}" || fail "${pair#*:} is not ${pair%%:*}"
done
installed=$(find "$work/stage" -type f | sed "s|^$stage/||" | sort | paste -sd ' ')
[ "$installed" = "bin/klasmata libexec/klasmata/klasmata-start share/applications/org.example.klasmata.desktop share/doc/klasmata/LICENSE share/icons/hicolor/scalable/apps/klasmata.svg share/man/el/man1/klasmata.1 share/man/man1/klasmata.1 share/metainfo/org.example.klasmata.metainfo.xml" ] ||
  fail "installed: $installed"

# The menu entry starts the launcher, which starts the program of the prefix
# in ~/klasmata, made when missing; its window waits for Enter at the end.
entry=$stage/share/applications/org.example.klasmata.desktop
grep -qx 'Exec=/usr/libexec/klasmata/klasmata-start' "$entry" || fail "the menu entry starts $(grep ^Exec= "$entry")"
grep -qx 'Terminal=true' "$entry" || fail "the menu entry does not ask for a terminal"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" >"$work/validate.out" 2>&1 && [ ! -s "$work/validate.out" ] ||
    fail "desktop-file-validate: $(cat "$work/validate.out")"
fi
launcher=$stage/libexec/klasmata/klasmata-start
grep -q '^ *\/usr\/bin\/klasmata "\$@"$' "$launcher" || fail "the launcher starts: $(grep klasmata "$launcher")"

# The launcher, started from the desktop's starting folder with a program
# that says where it ran, with what, and ends with status 3: a table of
# homes. Each row: its name, the user it runs as (self; pupil, a user made
# for the test whose home in the user database is $work/pupil; unknown, a
# user number the database does not know), the exit status, the folder the
# program ran in (- for none: then the launcher says why, in the words
# given), and the environment beside PATH.
chmod 711 "$work"
mkdir -p "$work/bin" "$work/desktop" "$work/home" "$work/pupil"
printf '#!/bin/sh\necho "ran in $(pwd) with $*"\nexit 3\n' >"$work/bin/program"
sed 's|/usr/bin/klasmata|'"$work"'/bin/program|' "$launcher" >"$work/bin/launcher"
chmod 755 "$work/bin" "$work/bin/program" "$work/bin/launcher"
: >"$work/a-file"
as_root=$([ "$(id -u)" = 0 ] && echo yes || echo no)
if [ "$as_root" = yes ]; then
  source "$root/tests/support/users.sh"
  pupil=klasmata-pupil-$$
  made_user "$pupil" "$work/pupil"
  chown "$pupil" "$work/pupil"
  unknown=$(unknown_uid)
fi
root_had_klasmata=$([ -e /klasmata ] && echo yes || echo no)
launcher_case() {
  local name=$1 user=$2 status=$3 ran=$4 words=$5
  shift 5
  local as=()
  case $user in
    self) ;;
    pupil) as=(setpriv --reuid="$pupil" --regid="$(id -g "$pupil")" --init-groups) ;;
    unknown) as=(setpriv --reuid="$unknown" --regid="$unknown" --clear-groups) ;;
  esac
  if [ "$user" != self ] && [ "$as_root" = no ]; then
    echo "$name: skipped, as it needs root to run as another user"
    return
  fi
  local got=0
  (cd "$work/desktop" && "${as[@]}" env -i PATH="$PATH" "$@" sh "$work/bin/launcher" 'a b' c \
    </dev/null >"$work/$name.out" 2>"$work/$name.err") || got=$?
  [ "$got" = "$status" ] || fail "launcher, $name: exit status $got, not $status"
  if [ "$ran" = - ]; then
    [ ! -s "$work/$name.out" ] || fail "launcher, $name: the program ran: $(cat "$work/$name.out")"
    grep -qF "$words" "$work/$name.err" || fail "launcher, $name: it says '$(cat "$work/$name.err")', not '$words'"
  else
    [ "$(cat "$work/$name.out")" = "ran in $ran with a b c" ] ||
      fail "launcher, $name: '$(cat "$work/$name.out")', not 'ran in $ran with a b c'"
  fi
  grep -q 'Enter: κλείσιμο του παραθύρου / close this window' "$work/$name.err" ||
    fail "launcher, $name: no Enter at the end: $(cat "$work/$name.err")"
  [ -z "$(ls -A "$work/desktop")" ] || fail "launcher, $name: the starting folder holds $(ls -A "$work/desktop")"
}
launcher_case home self 3 "$work/home/klasmata" '' HOME="$work/home"
launcher_case home-again self 3 "$work/home/klasmata" '' HOME="$work/home/"
launcher_case chosen-folder self 3 "$work/chosen/deep" '' HOME="$work/home" KLASMATA_FOLDER="$work/chosen/deep"
launcher_case home-unset pupil 3 "$work/pupil/klasmata" ''
launcher_case home-empty pupil 3 "$work/pupil/klasmata" '' HOME=
launcher_case home-unknown unknown 1 - 'HOME is unset, and the user database gives no home folder'
launcher_case home-slash self 1 - 'the home folder is /, where no folder is made' HOME=/
launcher_case home-slashes self 1 - 'the home folder is /, where no folder is made' HOME=//
launcher_case home-missing self 1 - "the folder $work/gone/klasmata cannot be made" HOME="$work/gone"
launcher_case cannot-make self 1 - "the folder $work/a-file/klasmata cannot be made" HOME="$work/a-file"
launcher_case chosen-cannot-make self 1 - "the folder $work/a-file/x cannot be made" KLASMATA_FOLDER="$work/a-file/x"
[ ! -e "$work/gone" ] || fail "launcher: a missing home folder was made"
if [ "$root_had_klasmata" = no ] && [ -e /klasmata ]; then
  fail "launcher: it made /klasmata"
  rmdir /klasmata
fi

# The real program, off a terminal: its own refusal and status.
sed 's|/usr/bin/klasmata|'"$stage"'/bin/klasmata|' "$launcher" >"$work/launcher"
status=0
HOME=$work/home sh "$work/launcher" </dev/null >"$work/launcher.out" 2>&1 || status=$?
[ "$status" = 1 ] && grep -q 'Requires DOS' "$work/launcher.out" && grep -q 'Enter' "$work/launcher.out" ||
  fail "the launcher off a terminal: status $status: $(cat "$work/launcher.out")"

answer=$("$stage/bin/klasmata" --version </dev/null) || fail "the installed program: status $?"
[ "$(head -n 1 <<<"$answer")" = "klasmata $version" ] || fail "the installed program says '$answer'"

# installed_under PREFIX: the files `make install` puts under PREFIX, sorted.
installed_under() {
  local file
  for file in bin/klasmata libexec/klasmata/klasmata-start share/applications/org.example.klasmata.desktop share/doc/klasmata/LICENSE share/icons/hicolor/scalable/apps/klasmata.svg share/man/el/man1/klasmata.1 share/man/man1/klasmata.1 share/metainfo/org.example.klasmata.metainfo.xml; do printf '%s/%s\n' "$1" "$file"; done | sort | paste -sd ' '
}

# `make install` and `make uninstall`, with every cmake call logged and an
# apt-get, sudo and dpkg-query that log any call (tests/install_deps_fixture).
shims=$work/shims
mkdir "$shims"
for fake in apt-get sudo dpkg-query; do ln -s "$root/tests/install_deps_fixture/$fake" "$shims/$fake"; done
printf '#!/bin/sh\necho "cmake $*" >>"%s"\nexec "%s" "$@"\n' "$work/cmake.log" "$(command -v cmake)" >"$shims/cmake"
chmod +x "$shims/cmake"
: >"$work/installed"
: >"$work/apt.log"
: >"$work/cmake.log"
make_() {
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u PREFIX PATH="$shims:$PATH" FAKE_LOG="$work/apt.log" \
    FAKE_INSTALLED="$work/installed" FAKE_UID=0 make -C "$root" "$@"
}
# install_then_uninstall STAGE PREFIX [MAKE ARGUMENTS]: make install into
# STAGE lands exactly the program's files under PREFIX, and make uninstall
# takes every one of them away again, with their folders.
install_then_uninstall() {
  local destdir=$work/$1 prefix=$2 installed left
  shift 2
  make_ install RUN_BUILD="$build" DESTDIR="$destdir" "$@" >"$work/make.log" 2>&1 ||
    { cat "$work/make.log"; fail "make install $* failed"; }
  installed=$(cd "$destdir" 2>/dev/null && find . -type f | sort | paste -sd ' ')
  [ "$installed" = "$(installed_under ".$prefix")" ] || fail "make install $* installed: $installed"
  make_ uninstall RUN_BUILD="$build" DESTDIR="$destdir" >"$work/make.log" 2>&1 ||
    { cat "$work/make.log"; fail "make uninstall after make install $* failed"; }
  left=$(cd "$destdir" && find . ! -type d | sort | paste -sd ' ')
  [ -z "$left" ] || fail "make uninstall after make install $* left: $left"
  [ ! -e "$destdir$prefix/share/doc/klasmata" ] || fail "make uninstall left the doc folder"
  [ ! -e "$destdir$prefix/libexec/klasmata" ] || fail "make uninstall left the launcher's folder"
  [ ! -e "$build/install_manifest.txt" ] || fail "make uninstall left its manifest"
}
install_then_uninstall make-stage /usr PREFIX=/usr
# Without PREFIX: /usr/local, away from the package manager's /usr.
install_then_uninstall default-stage /usr/local

if make_ uninstall RUN_BUILD="$build" >"$work/make.log" 2>&1; then fail "a second make uninstall succeeded"; fi
grep -q 'nothing was installed' "$work/make.log" || fail "a second make uninstall says: $(cat "$work/make.log")"
if make_ install RUN_BUILD="$work/no-build" DESTDIR="$work/none" >"$work/make.log" 2>&1; then
  fail "make install without a build succeeded"
fi
grep -q 'run make first' "$work/make.log" || fail "make install without a build says: $(cat "$work/make.log")"
[ ! -e "$work/none" ] || fail "make install without a build installed something"
[ ! -s "$work/apt.log" ] || fail "make install or uninstall ran: $(cat "$work/apt.log")"
! grep -q -- '--build' "$work/cmake.log" || fail "make install built: $(cat "$work/cmake.log")"

# Plain `make`, with a cmake that only notes its calls and whose build leaves
# a program that notes any run of it.
fake=$work/fake-cmake
mkdir "$fake"
cat >"$fake/cmake" <<'EOF'
#!/bin/sh
echo "cmake $*" >>"$FAKE_CMAKE_LOG"
if [ "$1" = --build ]; then
  printf '#!/bin/sh\necho "klasmata $*" >>"%s"\n' "$FAKE_RAN_LOG" >"$2/klasmata"
  chmod +x "$2/klasmata"
fi
EOF
chmod +x "$fake/cmake"
# RUN_BUILD as make is told it by a user: relative to the checkout.
plain=$work/plain-build
mkdir "$plain"
plain_relative=$(realpath --relative-to="$root" "$plain")
: >"$work/apt.log"
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PATH="$fake:$shims:$PATH" FAKE_LOG="$work/apt.log" \
  FAKE_INSTALLED="$work/installed" FAKE_UID=1000 FAKE_CMAKE_LOG="$work/plain-cmake.log" \
  FAKE_RAN_LOG="$work/ran.log" make -C "$root" RUN_BUILD="$plain_relative" </dev/null >"$work/make.log" 2>&1 ||
  { cat "$work/make.log"; fail "plain make failed"; }
grep -q -- "-B $plain_relative -DCMAKE_BUILD_TYPE=Release" "$work/plain-cmake.log" &&
  grep -q -- "--build $plain_relative .*--target klasmata" "$work/plain-cmake.log" ||
  fail "plain make did not configure and build the program: $(cat "$work/plain-cmake.log")"
[ -x "$plain/klasmata" ] || fail "plain make left no program"
[ ! -e "$work/ran.log" ] || fail "plain make ran the program: $(cat "$work/ran.log")"
[ ! -s "$work/apt.log" ] || fail "plain make installed packages: $(cat "$work/apt.log")"

for page in doc/klasmata.1 doc/el/klasmata.1; do
  groff -k -man -Tutf8 -ww -z "$root/$page" >"$work/groff.out" 2>&1 || fail "$page: groff failed"
  [ ! -s "$work/groff.out" ] || fail "$page: $(cat "$work/groff.out")"
  mandoc -Tlint "$root/$page" >"$work/mandoc.out" 2>&1 || fail "$page: mandoc -Tlint: status $?"
  [ ! -s "$work/mandoc.out" ] || fail "$page: $(cat "$work/mandoc.out")"
  grep -q "^\.TH KLASMATA 1 [0-9]\{4\}-[0-9][0-9]-[0-9][0-9] \"klasmata $version\"" "$root/$page" ||
    fail "$page: no full date, or not of version $version"
done

((failures == 0)) && echo "installed, started, uninstalled; both pages clean"
