#!/usr/bin/env python3
"""Files of one long line for bench/run, after a datum and a unit record.

Usage: long_line.py KIND SIZE FILE

KIND is one of:
  description  a waypoint record whose description is about SIZE bytes: its
               fields lie at its start, so the description streams through
  field        a waypoint record whose name is about SIZE bytes: the name goes
               out as it stands, and only the fields after it are held until
               the seventh ends
  other        a line of about SIZE bytes that is no waypoint record: it is
               copied in pieces
"""

import sys

HEADER = b"G  WGS 84\r\nU  1\r\n"
FIELDS = b" A 46.5000000000\xba" b"N 11.2500000000\xba" b"E 27-MAR-62 00:00:00 1400.000000"
WORDS = b"Gipfelkreuz am Sattel "
PIECE = 1 << 20


def write_repeated(out, pattern: bytes, size: int) -> None:
    block = pattern * (PIECE // len(pattern) + 1)
    while size > 0:
        out.write(block[:min(size, PIECE)])
        size -= PIECE


def main(argv) -> int:
    if len(argv) != 4 or argv[1] not in ("description", "field", "other"):
        print(__doc__, file=sys.stderr)
        return 2
    kind, size, path = argv[1], int(argv[2]), argv[3]
    with open(path, "wb") as out:
        out.write(HEADER)
        if kind == "description":
            out.write(b"W  LANG" + FIELDS + b" ")
            write_repeated(out, WORDS, size)
        elif kind == "field":
            out.write(b"W  ")
            write_repeated(out, b"LANGERNAME", size)
            out.write(FIELDS + b" Gipfel")
        else:
            out.write(b"x ")
            write_repeated(out, WORDS, size)
        out.write(b"\r\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
