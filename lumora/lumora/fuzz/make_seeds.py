#!/usr/bin/env python3
"""Writes seed files for the fuzz targets from the sources of the tests.

Usage: make_seeds.py [--prefix HEX] TESTS_DIR OUT_DIR
       make_seeds.py --texts OUT_DIR SOURCE...

The first form takes every quoted hex text ("06 10 05 30 ...", two or more
bytes) and every brace list of 0x bytes ({0x11, 0x00, ...}) from the test
sources below TESTS_DIR, each behind the prefix bytes when given (a target
whose first byte chooses what the rest is). The second takes every string literal of the given
C++ sources (adjacent literals joined, escapes decoded, as the compiler does)
and the whole content of every other file given (test data such as a stored
link file); a directory stands for the files in it. Either way one seed file
is written per distinct byte string (named by its hash), and the count is
printed.
"""
import hashlib
import pathlib
import re
import sys

HEX_TEXT = re.compile(r'"((?:[0-9A-Fa-f]{2}[ ]?){2,})"')
BRACE_LIST = re.compile(r'\{\s*((?:0x[0-9A-Fa-f]{1,2}\s*,\s*)+0x[0-9A-Fa-f]{1,2})\s*,?\s*\}')
# A run of string literals with only blanks and line breaks between them.
LITERAL = r'"(?:[^"\\\n]|\\.)*"'
LITERAL_RUN = re.compile(LITERAL + r'(?:\s*' + LITERAL + r')*')
ESCAPES = {"n": b"\n", "r": b"\r", "t": b"\t", "0": b"\0", "\\": b"\\", '"': b'"', "'": b"'", "?": b"?"}
CPP_SOURCES = {".cpp", ".h"}


def byte_strings(text):
    for match in HEX_TEXT.finditer(text):
        digits = match.group(1).replace(" ", "")
        if len(digits) % 2 == 0:
            yield bytes.fromhex(digits)
    for match in BRACE_LIST.finditer(text):
        yield bytes(int(value, 16) for value in re.findall(r"0x([0-9A-Fa-f]{1,2})", match.group(1)))


def decode_literal(body):
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode()
            i += 1
            continue
        escape = body[i + 1]
        if escape == "x":
            digits = re.match(r"[0-9A-Fa-f]+", body[i + 2:]).group(0)
            out.append(int(digits, 16) & 0xFF)
            i += 2 + len(digits)
        else:
            out += ESCAPES.get(escape, escape.encode())
            i += 2
    return bytes(out)


def literal_texts(text):
    # Character literals and comments would pair quotes wrongly; drop them first.
    text = re.sub(r"'(?:[^'\\\n]|\\.)'", "' '", text)
    text = re.sub(r"//[^\n]*", "", text)
    for match in LITERAL_RUN.finditer(text):
        pieces = re.findall(LITERAL, match.group(0))
        yield b"".join(decode_literal(piece[1:-1]) for piece in pieces)


def files_of(sources):
    for source in sources:
        path = pathlib.Path(source)
        if path.is_dir():
            yield from sorted(p for p in path.rglob("*") if p.is_file())
        else:
            yield path


def main():
    seeds = set()
    arguments = sys.argv[1:]
    prefix = b""
    if arguments[0] == "--prefix":
        prefix = bytes.fromhex(arguments[1])
        arguments = arguments[2:]
    if arguments[0] == "--texts":
        out = pathlib.Path(arguments[1])
        for path in files_of(arguments[2:]):
            if path.suffix in CPP_SOURCES:
                seeds.update(literal_texts(path.read_text(errors="replace")))
            else:
                seeds.add(path.read_bytes())
        origin = " ".join(arguments[2:])
    else:
        tests, out = pathlib.Path(arguments[0]), pathlib.Path(arguments[1])
        for source in sorted(tests.rglob("*.cpp")) + sorted(tests.rglob("*.h")):
            seeds.update(prefix + seed for seed in byte_strings(source.read_text(errors="replace")))
        origin = str(tests)
    out.mkdir(parents=True, exist_ok=True)
    for seed in seeds:
        (out / hashlib.sha1(seed).hexdigest()).write_bytes(seed)
    print(f"{len(seeds)} seeds from {origin}")


if __name__ == "__main__":
    main()
