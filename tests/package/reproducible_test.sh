#!/usr/bin/env bash
# The package builds the same twice: `tools/dist package` from this tree, at
# once in two build folders of different names (and different lengths), with
# one SOURCE_DATE_EPOCH, gives two .debs equal byte for byte; where they
# differ, diffoscope (when it is installed) says how. Every date in the .deb
# is that SOURCE_DATE_EPOCH: its ar members' and every file's in its two
# tar members.
# Skipped (77) where dpkg-buildpackage, debhelper or emscripten is missing.
# Usage: reproducible_test.sh BUILD_FOLDER   (the build folder is not used)
# (Two package builds side by side: about 70 s on a loaded machine.)
# Time limit: 600 s
source "$(dirname "$0")/common.sh"

for tool in dpkg-buildpackage dh emcc python3; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: the reproducibility test needs $tool"; exit 77; }
done
# A date of its own, not the changelog's, so that it shows where it is used.
export SOURCE_DATE_EPOCH=1767268800
jobs=${JOBS:-4}
folders=(one a-second-build-folder)
pids=()
for folder in "${folders[@]}"; do
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PACKAGE_WORK="$work/$folder" JOBS=$(((jobs + 1) / 2)) \
    "$root/tools/dist" package "$work/dist-$folder" >"$work/$folder.log" 2>&1 &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { tail -n 40 "$work/${folders[$i]}.log"; echo "FAIL: the build in ${folders[$i]}"; exit 1; }
done
debs=()
for folder in "${folders[@]}"; do
  deb=("$work/dist-$folder"/klasmata_*.deb)
  [ -f "${deb[0]}" ] || { echo "FAIL: no .deb from $folder: $(ls "$work/dist-$folder")"; exit 1; }
  debs+=("${deb[0]}")
done

if ! cmp -s "${debs[0]}" "${debs[1]}"; then
  if command -v diffoscope >/dev/null; then
    timeout 300 diffoscope --text "$work/diffoscope.txt" "${debs[@]}" >/dev/null 2>&1 || true
    fail "the two .debs differ: $(head -c 4000 "$work/diffoscope.txt")"
  else
    fail "the two .debs differ (diffoscope, not installed, would say how): $(cmp "${debs[@]}")"
  fi
fi

# Every date: the ar members' headers, then each tar member's files.
dates=$(python3 - "${debs[0]}" <<'PYTHON'
import io, lzma, sys, tarfile
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"!<arch>\n"
offset = 8
while offset < len(data):
    header = data[offset:offset + 60]
    name = header[:16].decode().strip()
    size = int(header[48:58])
    body = data[offset + 60:offset + 60 + size]
    print(f"{int(header[16:28])} ar:{name}")
    if name.endswith(".tar.xz"):
        with tarfile.open(fileobj=io.BytesIO(lzma.decompress(body))) as tar:
            for member in tar:
                print(f"{member.mtime} {name}:{member.name}")
    offset += 60 + size + (size & 1)
PYTHON
) || fail "the .deb could not be read"
others=$(awk -v epoch="$SOURCE_DATE_EPOCH" '$1 != epoch' <<<"$dates")
[ -z "$others" ] || fail "dates other than SOURCE_DATE_EPOCH ($SOURCE_DATE_EPOCH): $others"
grep -q ' data.tar.xz:./usr/share/klasmata/klasmata.html$' <<<"$dates" || fail "the .deb has no page: $dates"

finish "the package, built in two folders, is the same byte for byte, its dates SOURCE_DATE_EPOCH"
