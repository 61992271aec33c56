#!/usr/bin/env python3
"""Deterministic generator of realistic waypoint files, together with what
`dravnik -m -c` must make of them.

Usage: waypoint_generator.py SIZE INPUT [EXPECTED]

Writes a waypoint file of about SIZE bytes (at least SIZE, whole records) to
INPUT and, when EXPECTED is given, its shortened form under "-m -c" to
EXPECTED. The same SIZE always gives the same bytes, and a smaller SIZE gives
the beginning of a larger one.

The records look like those other programs write: a datum and a unit record,
then waypoint records with ten-decimal coordinates and the degree byte 0xBA,
six-decimal altitudes and short descriptions, each followed by a symbol
record; CR LF line ends. The shortened form is built from the values as they
were drawn, not by trimming the long form, so it is an independent reference.
"""

import sys

HEADER = "G  WGS 84\r\nU  1\r\n"
SYMBOL = "w Waypoint,0,-1.0,16777215,255,1,7,,0.0\r\n"
DEGREE_IN, DEGREE_OUT = "\xba", "\xb0"
NAME_PREFIXES = ["F", "TP", "STARTPL", "LANDEPL", "WENDE", "HUETTE", "GIPFEL", "ALM", "JOCH",
                 "SATTEL", "KAPELLE", "BRUECKE", "PASS", "SEE"]
WORDS = ["Startplatz", "Landeplatz", "Nord", "Sued", "Ost", "West", "Wiese", "am", "Fluss",
         "Gipfelkreuz", "Huette", "Sattel", "Kirche", "Bruecke", "Parkplatz", "Alm", "Wendepunkt",
         "Sender", "Stausee", "Kreuzung", "DECOLLO", "ATTERRAGGIO", "MONTE", "CHIESA"]
MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]
CHUNK_RECORDS = 20000


class Random:
    """A 64-bit linear congruential generator: the same numbers on every Python."""

    def __init__(self, seed: int):
        self.state = seed

    def below(self, bound: int) -> int:
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        return ((self.state >> 16) * bound) >> 48


def decimal(rng: Random, largest_whole: int, decimals: int, kept: int):
    """A number written with `decimals` decimals of which the first `kept` are
    significant; returns the long form and the shortest form of the same value."""
    whole = rng.below(largest_whole + 1)
    if kept == 0:
        return f"{whole}." + "0" * decimals, f"{whole}"
    # The last significant decimal is never 0.
    fraction = rng.below(10 ** (kept - 1)) * 10 + 1 + rng.below(9)
    digits = f"{fraction:0{kept}d}"
    return f"{whole}.{digits}" + "0" * (decimals - kept), f"{whole}.{digits}"


def coordinate_decimals(rng: Random) -> int:
    # Most coordinates come converted from other formats and use all ten
    # decimals; hand-typed ones have a few.
    return 10 if rng.below(10) < 6 else rng.below(7)


def altitude_decimals(rng: Random) -> int:
    return (0, 0, 0, 0, 0, 0, 0, 0, 1, 2)[rng.below(10)]


def waypoint(rng: Random, number: int):
    """One waypoint record and its symbol record, and the shortened waypoint record."""
    name = f"{NAME_PREFIXES[rng.below(len(NAME_PREFIXES))]}{number % 10000:03d}"
    lat_long, lat_short = decimal(rng, 89, 10, coordinate_decimals(rng))
    lon_long, lon_short = decimal(rng, 179, 10, coordinate_decimals(rng))
    north = "NS"[rng.below(2)]
    east = "EW"[rng.below(2)]
    if rng.below(2) == 0:
        date, time = "27-MAR-62", "00:00:00"
    else:
        date = f"{1 + rng.below(28):02d}-{MONTHS[rng.below(12)]}-{2005 + rng.below(20)}"
        time = f"{rng.below(24):02d}:{rng.below(60):02d}:{rng.below(60):02d}"
    alt_long, alt_short = decimal(rng, 4800, 6, altitude_decimals(rng))
    description = " ".join(WORDS[rng.below(len(WORDS))] for _ in range(1 + rng.below(3)))
    record = (f"W  {name} A {lat_long}{DEGREE_IN}{north} {lon_long}{DEGREE_IN}{east} "
              f"{date} {time} {alt_long} {description}\r\n")
    shortened = (f"W  {name} A {lat_short}{DEGREE_OUT}{north} {lon_short}{DEGREE_OUT}{east} "
                 f"D T {alt_short}\r\n")
    return record + SYMBOL, shortened


class WaypointFile:
    """The file in chunks of whole records: pairs of (input bytes, expected bytes)."""

    def __init__(self, seed: int = 20130524):
        self.rng = Random(seed)
        self.number = 0

    @staticmethod
    def header():
        return HEADER.encode("latin-1"), HEADER.encode("latin-1")

    def records(self, count: int):
        records, shortened = [], []
        for _ in range(count):
            self.number += 1
            record, short = waypoint(self.rng, self.number)
            records.append(record)
            shortened.append(short)
        return "".join(records).encode("latin-1"), "".join(shortened).encode("latin-1")


def write_file(size: int, input_path: str, expected_path: str = None) -> None:
    source = WaypointFile()
    with open(input_path, "wb") as input_file, \
            open(expected_path or "/dev/null", "wb") as expected_file:
        written = 0
        chunk = source.header()
        while True:
            input_file.write(chunk[0])
            expected_file.write(chunk[1])
            written += len(chunk[0])
            if written >= size:
                return
            # Small steps near the end keep the file close to the size asked for.
            remaining_records = (size - written) // 140 + 1
            chunk = source.records(min(CHUNK_RECORDS, remaining_records))


def main(argv) -> int:
    if len(argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    write_file(int(argv[1]), *argv[2:])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
