#!/usr/bin/env bash
# The page's zip writer under Node (zip_writer_test.js): three files written
# as they always were, byte for byte; 65 536 files; and an archive past
# 4 GiB (a file of 2^32 - 1 bytes, files whose headers start past 4 GiB),
# each read back by `unzip -t` and by Python's zipfile. The archives go to a
# scratch folder, the large one mostly as holes (16 KiB on disk), and are
# removed. Skipped (77) where node, unzip or python3 is missing.
# Usage: zip_writer_test.sh [CASE]   (CASE a part of a case's name)
# Time limit: 300 s
set -euo pipefail

for tool in node unzip python3; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: the zip writer's test needs $tool"; exit 77; }
done
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zip-writer.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
node "$here/zip_writer_test.js" "$here/../../platform/page/zip_writer.js" "$scratch" "${1:-}"
