#!/usr/bin/env python3
"""Writes the byte strings of the SDK's tests as seed files for the fuzz targets.

Usage: make_seeds.py TESTS_DIR OUT_DIR

Takes every quoted hex text ("06 10 05 30 ...", two or more bytes) and every
brace list of 0x bytes ({0x11, 0x00, ...}) from the test sources, one seed
file per distinct byte string (named by its hash), and prints the count.
"""
import hashlib
import pathlib
import re
import sys

HEX_TEXT = re.compile(r'"((?:[0-9A-Fa-f]{2}[ ]?){2,})"')
BRACE_LIST = re.compile(r'\{\s*((?:0x[0-9A-Fa-f]{1,2}\s*,\s*)+0x[0-9A-Fa-f]{1,2})\s*,?\s*\}')


def byte_strings(text):
    for match in HEX_TEXT.finditer(text):
        digits = match.group(1).replace(" ", "")
        if len(digits) % 2 == 0:
            yield bytes.fromhex(digits)
    for match in BRACE_LIST.finditer(text):
        yield bytes(int(value, 16) for value in re.findall(r"0x([0-9A-Fa-f]{1,2})", match.group(1)))


def main():
    tests, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    seeds = set()
    for source in sorted(tests.rglob("*.cpp")) + sorted(tests.rglob("*.h")):
        seeds.update(byte_strings(source.read_text(errors="replace")))
    for seed in seeds:
        (out / hashlib.sha1(seed).hexdigest()).write_bytes(seed)
    print(f"{len(seeds)} seeds from {tests}")


if __name__ == "__main__":
    main()
