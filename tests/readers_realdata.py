#!/usr/bin/env python3
"""What the five programs load from the real waypoint files written by other
programs (a folder of them beside the project's checkout, shared/realdata, or
the folder DRAVNIK_REALDATA names), and from the console's output of each
under the usual option sets, as the counting gives it: each figure was read
off the programs themselves, built from their own source, on these files.
Skips (exit 77) where the folder is not there.

Usage: readers_realdata.py DRAVNIK READERS_COUNT
"""

import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

PROGRAMS = ["gpsbabel", "xcsoar", "lk8000", "logfly", "go-waypoint"]
SKIPPED = 77

# Waypoints loaded by GPSBabel 1.7, XCSoar, LK8000, Logfly and go-waypoint,
# from the file and from the console's output of it under each option set.
EXPECTED = {
    "compe_geo.wpt": {
        "original": [5, 5, 2, 2, 5],
        "none": [5, 5, 2, 5, 3],
        "-n": [5, 5, 0, 5, 3],
        "-d -t": [5, 5, 2, 0, 3],
        "-m": [5, 5, 0, 0, 3],
        "-c": [5, 5, 0, 5, 4],
        "-m -c": [5, 5, 0, 0, 4],
        "-m -c +w": [5, 5, 0, 0, 5],
    },
    "compe_utm.wpt": {
        "original": [0, 5, 0, 0, 0],
        "none": [0, 5, 0, 0, 0],
        "-n": [0, 5, 0, 0, 0],
        "-d -t": [0, 5, 0, 0, 0],
        "-m": [0, 5, 0, 0, 0],
        "-c": [0, 5, 0, 0, 0],
        "-m -c": [0, 5, 0, 0, 0],
        "-m -c +w": [0, 5, 0, 0, 0],
    },
    "compegps.wpt": {
        "original": [24, 24, 24, 24, 24],
        "none": [24, 24, 24, 24, 12],
        "-n": [24, 24, 0, 24, 12],
        "-d -t": [24, 24, 24, 0, 12],
        "-m": [24, 24, 0, 0, 12],
        "-c": [24, 24, 0, 24, 12],
        "-m -c": [24, 24, 0, 0, 12],
        "-m -c +w": [24, 24, 0, 0, 24],
    },
    "compegps_time.wpt": {
        "original": [2, 0, 0, 0, 0],
        "none": [2, 0, 0, 0, 0],
        "-n": [2, 0, 0, 0, 0],
        "-d -t": [2, 0, 0, 0, 0],
        "-m": [2, 0, 0, 0, 0],
        "-c": [2, 0, 0, 0, 0],
        "-m -c": [2, 0, 0, 0, 0],
        "-m -c +w": [2, 0, 0, 0, 0],
    },
}


def realdata() -> Path:
    named = os.environ.get("DRAVNIK_REALDATA")
    if named:
        return Path(named)
    return Path(__file__).resolve().parents[2] / "shared" / "realdata"


def counts(tool: str, path: Path) -> list[int]:
    line = subprocess.run([tool, str(path)], check=True, capture_output=True, text=True).stdout
    loaded = json.loads(line)
    return [loaded[program][0] for program in PROGRAMS]


def main() -> int:
    dravnik, tool = sys.argv[1], sys.argv[2]
    folder = realdata()
    if not all((folder / name).is_file() for name in EXPECTED):
        print(f"skipped: no real files in {folder}")
        return SKIPPED
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        output = Path(scratch) / "aus.wpt"
        for name, expected in EXPECTED.items():
            for options, figures in expected.items():
                source = folder / name
                if options != "original":
                    arguments = [] if options == "none" else options.split()
                    subprocess.run([dravnik, *arguments, str(source), str(output)], check=False,
                                   capture_output=True)
                    source = output
                got = counts(tool, source)
                if got != figures:
                    failures.append(f"{name} {options}: {got}, the programs load {figures}")
    print("\n".join(failures) or f"{sum(len(e) for e in EXPECTED.values())} files as the programs read them")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
