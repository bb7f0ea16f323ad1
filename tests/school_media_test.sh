#!/usr/bin/env bash
# Results files on the media of a school, each case a real run on a terminal:
#
# - A run killed between its two renames left radix 2's complete temporary
#   file, the probe's empty file at the aside name (0097_02.TXT.PROBE) and
#   no final name: the next run takes the aside name back and ends with the
#   nine files of an uninterrupted run. A .PROBE that holds data, is a link
#   or is a folder is someone else's: error 75, and it stays as it was.
# - An exFAT stick mounted by root (exfat-fuse, every file root's, folders
#   of mode 777) and the program run by another user: the run's own new
#   files show as root's there, and the nine files are written. A run
#   killed between its two renames left radix 2's temporary file and the
#   probe's empty file at the aside name there: the aside name is taken
#   back before the owner of new files is learnt at it.
# - FAT through FUSE (fusefat), where a file no one holds gets another
#   inode number once the kernel drops it: the caches dropped while radix 2
#   is written, and the nine files are written. Neither volume can rename
#   only to a free name: an empty file left at radix 3's aside name is taken
#   back all the same. (fusefat cannot cut a file that holds data, so no
#   temporary file is left for the run to take over there.)
# - A tmpfs of 512 KiB that fills in radix 2 of 941: error 61, and the
#   screen that carries the report shows no fraction whose record did not
#   reach the file.
#
# The cases on a FUSE volume need /dev/fuse, a loop device, root and the
# tools of tools/install-deps (tests); without them the test says so and
# reports itself skipped, once every other case has run.
# Usage: school_media_test.sh BUILD_FOLDER
# Time limit: 240 s
source "$(dirname "$0")/support/harness.sh" "$1"

skipped=()
# passed SINCE MESSAGE: the message, when no check failed since SINCE.
passed() { [ "$failures" != "$1" ] || echo "$2"; }
denominator=97
reference=$work/reference
reference_run "$denominator" "$reference"

# complete_run CASE RUN [PREFIX...]: a whole run of 97, every key typed
# ahead, that ends normally with the files of an uninterrupted run.
complete_run() {
  local case=$1 run=$2 status
  shift 2
  status=$(run_typed_ahead "$case" "$run" "$denominator" 120 "$@")
  [ "$status" = 0 ] || {
    fail "$case: exit status $status"
    screen "$case" >&2
  }
  release "$case"
  same_files "$run" "$reference" "$case"
}

# --- A run killed between its two renames. ---------------------------------
run=$work/killed-between-renames.run
mkdir -p "$run"
cp "$reference/0097_02.TXT" "$run/0097_02.TXT.PART"
: >"$run/0097_02.TXT.PROBE"
since=$failures
complete_run taken-back "$run"
passed "$since" "taken-back: the empty 0097_02.TXT.PROBE was taken back, the nine files are whole"

# What is someone else's at the aside name stays, and radix 2 ends with 75.
others_probe_cases=(
  "probe-with-data|echo the teacher\'s >0097_02.TXT.PROBE"
  "probe-a-link|ln -s ../target 0097_02.TXT.PROBE"
  "probe-a-folder|mkdir 0097_02.TXT.PROBE"
)
for row in "${others_probe_cases[@]}"; do
  IFS='|' read -r case plant <<<"$row"
  base=$work/$case.base
  run=$base/run
  mkdir -p "$run"
  echo "the user's own file" >"$base/target"
  (cd "$run" && eval "$plant")
  since=$failures
  before=$(cd "$run" && ls -l --time-style=+ 0097_02.TXT.PROBE && md5sum 0097_02.TXT.PROBE 2>/dev/null || true)
  launch "$case" "$run"
  type_ahead "$case" "$denominator"
  status=$(wait_end "$case" 60)
  [ "$status" = 1 ] || fail "$case: exit status $status, not 1"
  expect_report "$case" 75
  release "$case"
  after=$(cd "$run" && ls -l --time-style=+ 0097_02.TXT.PROBE && md5sum 0097_02.TXT.PROBE 2>/dev/null || true)
  [ "$after" = "$before" ] || fail "$case: the .PROBE changed: [$before] -> [$after]"
  cmp -s "$run/0097_02.TXT.PART" "$reference/0097_02.TXT" || fail "$case: the results are not whole under .PART"
  [ "$(size_of "$run/0097_02.TXT")" = 0 ] || fail "$case: the final name holds $(size_of "$run/0097_02.TXT") bytes"
  passed "$since" "$case: error 75, the .PROBE untouched, the results whole under .PART"
done

# --- A tmpfs of 512 KiB that fills in radix 2 of 941. -----------------------
# Run at full speed, the disk fills when the gathered items fill (before any
# frame of the listing); paced, at a frame. Either way the report comes on a
# row of its own (right below the entry line when no frame of the listing
# was shown) and no fraction on the screen lacks its heading in the file
# (the screen line of a fraction follows its heading).
for way in at-full-speed paced; do
  case=tmpfs-512k-$way
  disk=$work/$case.disk
  mkdir -p "$disk"
  if ! mount -t tmpfs -o size=512k,mode=0755 klasmata-test "$disk" 2>/dev/null; then
    skipped+=("$case: this user may not mount a tmpfs")
    continue
  fi
  cleanup_commands+=("umount '$disk'")
  since=$failures
  if [ "$way" = paced ]; then launch_paced "$case" "$disk" 1000; else launch "$case" "$disk"; fi
  type_ahead "$case" 941
  status=$(wait_end "$case" 120)
  [ "$status" = 1 ] || fail "$case: exit status $status, not 1"
  expect_report_row "$case" 61
  read -r shown headings < <(shown_within_file "$case" 941 "$disk/0941_02.TXT.PART")
  terminal_restored "$case"
  release "$case"
  [ "$way" = at-full-speed ] || [ "$shown" != none ] || fail "$case: no frame of the listing was shown"
  passed "$since" "$case: error 61; the last fraction on the screen $shown, headings in the file $headings"
done

# --- FUSE volumes from images on loop devices. -------------------------------
# fuse_skip: why the FUSE cases cannot run here, or nothing.
fuse_skip() {
  [ "$(id -u)" = 0 ] || { echo "not root"; return; }
  [ -c /dev/fuse ] || { echo "no /dev/fuse"; return; }
  local tool
  for tool in mkfs.exfat mount.exfat-fuse mkfs.vfat fusefat runuser losetup fusermount; do
    command -v "$tool" >/dev/null || { echo "no $tool (tools/install-deps tests)"; return; }
  done
  [ -w /proc/sys/vm/drop_caches ] || { echo "the kernel's caches may not be dropped"; return; }
}
why=$(fuse_skip)
if [ -n "$why" ]; then
  skipped+=("exfat-other-user, fat-cache-drop: $why")
else
  # An exFAT stick: every file root's, folders of mode 777, used by another
  # user, who needs to reach the program and the folder.
  case=exfat-other-user
  image=$work/stick.img
  stick=$work/stick
  truncate -s 32M "$image"
  mkfs.exfat "$image" >/dev/null
  mkdir -p "$stick"
  if loop=$(losetup -f --show "$image" 2>/dev/null); then
    cleanup_commands+=("losetup -d '$loop'")
    mount.exfat-fuse -o allow_other,umask=0 "$loop" "$stick" >/dev/null
    cleanup_commands=("fusermount -u '$stick'" "${cleanup_commands[@]}")
    # The program, where the other user may run it, behind a script that
    # runs it as that user (the pane's own notes stay root's).
    user=nobody
    chmod 755 "$work"
    mkdir -p "$work/bin"
    cp "$program" "$work/bin/klasmata"
    printf '#!/bin/sh\nexec runuser -u %s -- %s "$@"\n' "$user" "$work/bin/klasmata" >"$work/bin/as-user"
    chmod 755 "$work/bin" "$work/bin/klasmata" "$work/bin/as-user"
    saved_program=$program
    program=$work/bin/as-user
    cp "$reference/0097_02.TXT" "$stick/0097_02.TXT.PART"
    : >"$stick/0097_02.TXT.PROBE"
    since=$failures
    complete_run "$case" "$stick"
    program=$saved_program
    owner=$(stat -c %u "$stick/0097_02.TXT")
    [ "$owner" != "$(id -u "$user")" ] ||
      fail "$case: the volume gives the files their real owner: the case shows nothing"
    passed "$since" "$case: the nine files written by $user, shown as uid $owner's, the killed run's 0097_02.TXT.PROBE taken back"
  else
    skipped+=("$case: no loop device")
  fi

  # FAT through FUSE: the kernel's caches dropped while radix 2 is written.
  case=fat-cache-drop
  image=$work/fat.img
  fat=$work/fat
  truncate -s 32M "$image"
  mkfs.vfat "$image" >/dev/null
  mkdir -p "$fat"
  fusefat -o rw+ "$image" "$fat" >"$work/fusefat.log" 2>&1
  cleanup_commands=("fusermount -u '$fat'" "${cleanup_commands[@]}")
  : >"$fat/0097_03.TXT.PROBE"
  since=$failures
  launch_paced "$case" "$fat" 2000
  type_ahead "$case" "$denominator"
  wait_file "$fat/0097_02.TXT.PART" 60 $(($(stat -c %s "$reference/0097_02.TXT") / 3))
  probe_inode=$(stat -c %i "$fat/0097_02.TXT")
  echo 2 >/proc/sys/vm/drop_caches
  status=$(wait_end "$case" 120)
  [ "$status" = 0 ] || {
    fail "$case: exit status $status"
    screen "$case" >&2
  }
  release "$case"
  same_files "$fat" "$reference" "$case"
  passed "$since" "$case: caches dropped with 0097_02.TXT at inode $probe_inode, the nine files whole, the empty 0097_03.TXT.PROBE taken back"
fi

if [ "${#skipped[@]}" -gt 0 ]; then
  printf 'SKIPPED: %s\n' "${skipped[@]}" >&2
  [ "$failures" -ne 0 ] || exit 77
fi
