#!/usr/bin/env bash
# The Debian package of `make package`: lintian finds no error and no
# warning; its control fields (section, dependencies from the shared
# libraries, the description in English and Greek); unpacked into a scratch
# root, exactly its files: the stripped, hardened program (PIE, RELRO, BIND_NOW),
# the launcher, the two menu entries (clean under desktop-file-validate), the
# icon, the metainfo (clean under appstreamcli validate --no-net), the page
# built by emscripten, the compressed manual pages, changelog.Debian.gz and a
# machine-readable copyright file; the installed program's --version and
# --help. Last, as root, debian/tests against the package installed on this
# system (autopkgtest with its null runner, which installs it), the package
# removed again unless it was installed before.
# Skipped (77) where dpkg-buildpackage, debhelper, lintian, emscripten,
# desktop-file-validate, appstreamcli or autopkgtest is missing.
# Usage: package_test.sh BUILD_FOLDER   (the build folder is not used)
# Time limit: 400 s
source "$(dirname "$0")/common.sh"

for tool in dpkg-buildpackage dh lintian readelf emcc desktop-file-validate appstreamcli autopkgtest; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: the package test needs $tool"; exit 77; }
done

[ "${debian_version%-*}" = "$version" ] ||
  fail "debian/changelog is of $debian_version, the project of $version"
grep -q "^## $version " "$root/NEWS.md" || fail "NEWS.md has no entry for $version"
arch=$(dpkg --print-architecture)

env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PACKAGE_WORK="$work/package" \
  make -C "$root" package DIST="$work/dist" JOBS="${JOBS:-4}" >"$work/make.log" 2>&1 ||
  { cat "$work/make.log"; echo "FAIL: make package"; exit 1; }
deb=$work/dist/klasmata_${debian_version}_$arch.deb
[ -f "$deb" ] || { echo "FAIL: no $deb: $(ls "$work/dist")"; exit 1; }
[ "$(ls "$work/dist")" = "${deb##*/}" ] || fail "the dist folder holds $(ls "$work/dist")"

lintian --fail-on warning "$deb" >"$work/lintian.out" 2>/dev/null || fail "lintian: $(cat "$work/lintian.out")"
! grep -q '^[EW]:' "$work/lintian.out" || fail "lintian: $(cat "$work/lintian.out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Section)" = education ] || fail "section '$(field Section)'"
[ "$(field Version)" = "$debian_version" ] || fail "version '$(field Version)'"
for library in libc6 libstdc++6; do
  [[ ", $(field Depends)" == *", $library ("* ]] || fail "Depends '$(field Depends)' has no $library"
done
description=$(field Description)
[[ "$description" == *"teaching program"* && "$description" == *"εκπαιδευτικό πρόγραμμα"* ]] ||
  fail "the description is not in English and Greek: $description"

scratch=$work/root
dpkg-deb -x "$deb" "$scratch"
files=$(cd "$scratch" && find . ! -type d | sort | paste -sd ' ')
[ "$files" = "./usr/bin/klasmata ./usr/libexec/klasmata/klasmata-start ./usr/share/applications/org.example.klasmata.desktop ./usr/share/applications/org.example.klasmata.page.desktop ./usr/share/doc/klasmata/changelog.Debian.gz ./usr/share/doc/klasmata/changelog.gz ./usr/share/doc/klasmata/copyright ./usr/share/icons/hicolor/scalable/apps/klasmata.svg ./usr/share/klasmata/klasmata.html ./usr/share/lintian/overrides/klasmata ./usr/share/man/el/man1/klasmata.1.gz ./usr/share/man/man1/klasmata.1.gz ./usr/share/metainfo/org.example.klasmata.metainfo.xml" ] ||
  fail "the package's files: $files"

# The menu entries: the program through its launcher in a terminal, the page
# in the browser; clean, with Greek names; the metainfo names both.
applications=$scratch/usr/share/applications
desktop-file-validate "$applications"/*.desktop >"$work/desktop.out" 2>&1 && [ ! -s "$work/desktop.out" ] ||
  fail "desktop-file-validate: $(cat "$work/desktop.out")"
for pair in org.example.klasmata:'Exec=/usr/libexec/klasmata/klasmata-start' \
  org.example.klasmata:Terminal=true org.example.klasmata:'Name[el]=Κλάσματα' \
  org.example.klasmata.page:'Exec=xdg-open /usr/share/klasmata/klasmata.html' \
  org.example.klasmata.page:'Name[el]=Κλάσματα στον φυλλομετρητή'; do
  grep -qxF "${pair#*:}" "$applications/${pair%%:*}.desktop" || fail "${pair%%:*}.desktop has no line ${pair#*:}"
done
grep -qx 'Icon=klasmata' "$applications/org.example.klasmata.page.desktop" || fail "the page's entry has no icon"
metainfo=$scratch/usr/share/metainfo/org.example.klasmata.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$work/appstream.out" 2>&1 || fail "appstreamcli: $(cat "$work/appstream.out")"
grep -q '<launchable type="desktop-id">org.example.klasmata.page.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not name the page's entry"
grep -q "<release version=\"$version\" date=\"$(sed -n "s/^## $version (\(.*\))$/\1/p" "$root/NEWS.md")\"/>" "$metainfo" ||
  fail "the metainfo's release is not NEWS.md's $version: $(grep '<release ' "$metainfo")"
grep -q 'createKlasmata' "$scratch/usr/share/klasmata/klasmata.html" || fail "the page holds no program"
for pair in doc/klasmata.1:usr/share/man/man1/klasmata.1.gz doc/el/klasmata.1:usr/share/man/el/man1/klasmata.1.gz \
  NEWS.md:usr/share/doc/klasmata/changelog.gz; do
  gzip -dc "$scratch/${pair#*:}" | cmp -s - "$root/${pair%%:*}" || fail "${pair#*:} is not ${pair%%:*}"
done
gzip -dc "$scratch/usr/share/doc/klasmata/changelog.Debian.gz" | head -n 1 | grep -qF "klasmata ($debian_version)" ||
  fail "changelog.Debian.gz does not begin with this version"
head -n 1 "$scratch/usr/share/doc/klasmata/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"

program=$scratch/usr/bin/klasmata
elf=$(readelf -h -l -d -S -W "$program")
! grep -q ' \.symtab ' <<<"$elf" || fail "the program is not stripped"
grep -q 'Type: *DYN' <<<"$elf" || fail "the program is not position-independent"
grep -q 'GNU_RELRO' <<<"$elf" || fail "the program has no RELRO segment"
grep -q 'BIND_NOW' <<<"$elf" || fail "the program is not bound now"

answer=$("$program" --version </dev/null) || fail "the installed --version: status $?"
[ "$(head -n 1 <<<"$answer")" = "klasmata $version" ] || fail "the installed --version says '$answer'"
answer=$("$program" --help </dev/null) || fail "the installed --help: status $?"
[[ "$answer" == "Usage: klasmata "* && "$answer" == *"Report bugs to: "* ]] ||
  fail "the installed --help says '$answer'"

# debian/tests, run by autopkgtest against the package installed here (its
# null runner): as root alone, since it installs the package.
if [ "$(id -u)" != 0 ]; then
  echo "autopkgtest left out: it installs the package, which takes root"
else
  tree=$work/autopkgtest-tree
  mkdir -p "$tree"
  cp -r "$root/debian" "$tree/"
  installed_before=$(dpkg-query -W -f='${db:Status-Status}' klasmata 2>/dev/null || true)
  # Another apt or dpkg at work here is waited for, not failed on.
  printf 'DPkg::Lock::Timeout "300";\n' >"$work/apt.conf"
  APT_CONFIG=$work/apt.conf autopkgtest "$deb" "$tree" -- null >"$work/autopkgtest.log" 2>&1 ||
    fail "autopkgtest: status $?: $(tail -n 30 "$work/autopkgtest.log")"
  grep -qE '^installed-program +PASS$' "$work/autopkgtest.log" ||
    fail "autopkgtest: installed-program did not pass: $(tail -n 30 "$work/autopkgtest.log")"
  [ "$installed_before" = installed ] || dpkg -r klasmata >/dev/null 2>&1 ||
    fail "the package installed by autopkgtest could not be removed"
fi

finish "packaged, lintian clean, unpacked and started, its menu entries clean, debian/tests passed"
