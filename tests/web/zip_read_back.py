"""Reads a zip back with Python's zipfile, every entry to its end (zipfile
checks each CRC-32 there), against what it should hold.

Usage: zip_read_back.py ZIP EXPECTED.json
  EXPECTED: [{"name", "size", "bytes"?: hex of the kept entry,
              "head"?: hex of its first bytes, "tail"?: hex of its last,
              "far"?: its local header is past 4 GiB}]
Prints the first difference and exits 1; exits 0 when all agree."""
import json
import sys
import zipfile


def main():
    archive, expected_path = sys.argv[1], sys.argv[2]
    with open(expected_path, encoding="utf-8") as stream:
        expected = json.load(stream)
    with zipfile.ZipFile(archive) as zipped:
        entries = zipped.infolist()
        names = [entry.filename for entry in entries]
        if names != [want["name"] for want in expected]:
            shown = names if len(names) < 8 else names[:3] + ["..."] + names[-3:]
            return f"the names are {shown} ({len(names)})"
        for entry, want in zip(entries, expected):
            if entry.compress_type != zipfile.ZIP_STORED or entry.file_size != want["size"]:
                return f"{entry.filename}: method {entry.compress_type}, {entry.file_size} bytes"
            if want.get("far") and entry.header_offset < 1 << 32:
                return f"{entry.filename}: its header is at {entry.header_offset}, not past 4 GiB"
            small = entry.file_size <= 1 << 20
            kept = bytearray()
            tail = b""
            with zipped.open(entry) as stream:
                while chunk := stream.read(16 << 20):
                    if small:
                        kept += chunk
                    elif not kept:
                        kept += chunk[:64]
                    tail = (tail + chunk)[-64:]
            if "bytes" in want and kept != bytes.fromhex(want["bytes"]):
                return f"{entry.filename}: its bytes are {kept.hex()}"
            if "head" in want and not kept.startswith(bytes.fromhex(want["head"])):
                return f"{entry.filename}: it begins {kept[:64].hex()}"
            if "tail" in want and not tail.endswith(bytes.fromhex(want["tail"])):
                return f"{entry.filename}: it ends {tail.hex()}"
    return None


if __name__ == "__main__":
    problem = main()
    if problem:
        print(f"zipfile: {problem}")
        sys.exit(1)
