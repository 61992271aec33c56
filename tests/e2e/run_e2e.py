#!/usr/bin/env python3
"""End-to-end tests of the shortener: each case runs the program in a scratch
folder and compares standard output, exit status and files byte for byte.

Usage: run_e2e.py [--windows] COMMAND [ARG...]

COMMAND [ARG...] starts the program: the built binary, or a Windows build
behind its runner (wine64 dravnik.exe). --windows leaves out the cases that
need POSIX facilities (/dev/full, named pipes, links, raw byte file names) and
adds those that only hold on Windows (names in any letter case, the ANSI code
page).
"""

import os
import resource
import shutil
import subprocess
import sys
import tempfile
import threading
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable, Optional

REPO = Path(__file__).resolve().parents[2]
SAMPLE = (REPO / "examples" / "sample.wpt").read_bytes()

BANNER = b"\r\nDravnik - Version 1.0 vom 24.05.2013\r\nEin Werkzeug des Dravnik-Projekts\r\n"
USAGE = (
    b"\r\nFalsche Aufruf von Dravnik !\r\n\r\n"
    b"Aufruf: Dravnik <Flag1> <Flag2,...> WPT-OrginalDatei WPT-AusgabeDatei\r\n"
    b"Mit den\r\n"
    b" Flags: -n -> folgende Nullen und / oder Punkt bei Zahlen loeschen\r\n"
    b"        -d -> Datum loeschen (wird durch 'D' ersetzt)\r\n"
    b"        -t -> Zeit loeschen (wird durch 'T' ersetzt)\r\n"
    b"        -c -> Kommentar loeschen\r\n"
    b"        +w -> Signaturinfo NICHT loeschen\r\n"
    b"        -m -> Maximales loeschen / Kompression; entspricht -n -d -t\r\n\r\n"
)
COMPLETED, FAILED = 1, 0
ABSENT = None  # an expected file that must not exist


def about_file(role: bytes, name: bytes, problem: bytes) -> bytes:
    return b"\r\n" + role + b" '" + name + b"'\r\n" + problem + b" !\r\n\r\n"


def input_not_opened(name: bytes) -> bytes:
    return about_file(b"WPT-OrginalDatei", name, b"konnte nicht geoeffnet werden")


def output_not_opened(name: bytes) -> bytes:
    return about_file(b"WPT-AusgabeDatei", name, b"konnte nicht geoeffnet werden")


def output_is_input(name: bytes) -> bytes:
    return about_file(b"WPT-AusgabeDatei", name, b"ist dieselbe Datei wie die WPT-OrginalDatei")


def output_not_written(name: bytes) -> bytes:
    return about_file(b"WPT-AusgabeDatei", name, b"konnte nicht geschrieben werden")


def compressed(percent: int) -> bytes:
    return b"\r\nDatei auf %d%% komprimiert\r\n\r\n" % percent


@dataclass
class Case:
    name: str
    args: list
    stdout: bytes
    status: int
    files: dict = field(default_factory=dict)  # created before the run
    expect: dict = field(default_factory=dict)  # compared after the run
    posix_only: bool = False
    windows_only: bool = False
    # Runs in the scratch folder before the program; may return a thread to join afterwards.
    setup: Optional[Callable[[Path], Optional[threading.Thread]]] = None
    # Runs in the program's process just before it starts (limits, signals).
    preexec: Optional[Callable[[], None]] = None


SAMPLE_MAXIMAL = (
    b"G  WGS 84\r\nU  1\r\n"
    b"W  STARTPL A 47.26145\xb0N 11.394917\xb0E D T 1260\r\n"
    b"W  LANDEPL A 47.248\xb0N 11.405\xb0E D T 581.5\r\n"
    b"W  WENDE1 A 47.3012345\xb0N 11.2\xb0E D T 2100\r\n"
    b"W  HUETTE A 47.19\xb0N 11.51001\xb0E D T 1843.25\r\n"
    b"W  GIPFEL A 47\xb0N 11\xb0E D T 3000\r\n"
)
SAMPLE_WITHOUT_SYMBOLS = b"".join(
    line for line in SAMPLE.splitlines(keepends=True) if not line.startswith(b"w ")
)
WAYPOINT = b"W  P1 A 46.50\xbaN 11.0\xbaE 27-MAR-62 00:00:00 1400.000000 Gipfel\r\n"
SYMBOL = b"w Waypoint,0,0.0\r\n"
LONG_LINE = b"W  LANG A 1.50\xbaN 2.0\xbaE d t 3.0 " + b"w " * 5_000_000 + b"\r\n"


def usage_case(name, args, **kw):
    return Case(name, args, BANNER + USAGE, FAILED, **kw)


def make_fifo_reader_that_leaves(folder: Path) -> threading.Thread:
    os.mkfifo(folder / "pipe")

    def read_a_little():
        with open(folder / "pipe", "rb") as pipe:
            pipe.read(10)

    reader = threading.Thread(target=read_a_little)
    reader.start()
    return reader


def limit_file_size(limit: int):
    """Files larger than limit cannot be written: a write beyond it raises SIGXFSZ,
    which the program must ignore to see the write fail."""
    def preexec():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.RLIM_INFINITY))
    return preexec


def link_to_input(kind: str):
    def setup(folder: Path):
        if kind == "hard":
            os.link(folder / "in.wpt", folder / "link.wpt")
        else:
            os.symlink("in.wpt", folder / "link.wpt")
    return setup


CASES = [
    # The command line.
    usage_case("no arguments", []),
    usage_case("one file name", ["in.wpt"], files={"in.wpt": SAMPLE}),
    usage_case("options and one file name", ["-m", "-c", "in.wpt"], files={"in.wpt": SAMPLE}),
    usage_case("three file names", ["-n", "in.wpt", "out.wpt", "x.wpt"],
               files={"in.wpt": SAMPLE}, expect={"out.wpt": ABSENT}),
    usage_case("the same option twice", ["+w", "+w", "in.wpt", "out.wpt"], files={"in.wpt": SAMPLE}),
    usage_case("-m with -t", ["-t", "in.wpt", "-m", "out.wpt"], files={"in.wpt": SAMPLE},
               expect={"out.wpt": ABSENT}),
    usage_case("unknown option is a file name", ["-x", "in.wpt", "out.wpt"], files={"in.wpt": SAMPLE}),

    # Runs on the shipped example.
    Case("maximal without descriptions", ["-m", "-c", "in.wpt", "out.wpt"],
         BANNER + compressed(31), COMPLETED, files={"in.wpt": SAMPLE},
         expect={"in.wpt": SAMPLE, "out.wpt": SAMPLE_MAXIMAL}),
    Case("options in any case and order", ["in.wpt", "-C", "out.wpt", "-M"],
         BANNER + compressed(31), COMPLETED, files={"in.wpt": SAMPLE},
         expect={"out.wpt": SAMPLE_MAXIMAL}),
    Case("without options only symbols go", ["in.wpt", "out.wpt"],
         BANNER + compressed(71), COMPLETED, files={"in.wpt": SAMPLE},
         expect={"out.wpt": SAMPLE_WITHOUT_SYMBOLS}),
    Case("+w keeps everything", ["+w", "in.wpt", "out.wpt"],
         BANNER + compressed(100), COMPLETED, files={"in.wpt": SAMPLE}, expect={"out.wpt": SAMPLE}),
    Case("lone line feeds read as CR LF", ["+w", "in.wpt", "out.wpt"],
         BANNER + compressed(100), COMPLETED, files={"in.wpt": SAMPLE.replace(b"\r\n", b"\n")},
         expect={"out.wpt": SAMPLE}),
    Case("existing output is replaced", ["-m", "-c", "in.wpt", "out.wpt"],
         BANNER + compressed(31), COMPLETED, files={"in.wpt": SAMPLE, "out.wpt": b"x" * 10000},
         expect={"out.wpt": SAMPLE_MAXIMAL}),

    # The closing ratio and the file conventions.
    Case("ratio 75: 200 characters in, 150 out",
         ["in.wpt", "out.wpt"], BANNER + compressed(75), COMPLETED,
         files={"in.wpt": b"a" * 149 + b"\r\n" + b"w " + b"b" * 47 + b"\r\n"},
         expect={"out.wpt": b"a" * 149 + b"\r\n"}),
    Case("empty input", ["-m", "in.wpt", "out.wpt"], BANNER + compressed(100), COMPLETED,
         files={"in.wpt": b""}, expect={"out.wpt": b""}),
    Case("only the end mark", ["in.wpt", "out.wpt"], BANNER + compressed(100), COMPLETED,
         files={"in.wpt": b"\x1a"}, expect={"out.wpt": b""}),
    Case("nothing after the end mark", ["+w", "in.wpt", "out.wpt"], BANNER + compressed(100), COMPLETED,
         files={"in.wpt": SYMBOL + b"\x1a" + WAYPOINT}, expect={"out.wpt": SYMBOL}),
    Case("no final line end", ["-m", "-c", "in.wpt", "out.wpt"], BANNER + compressed(81), COMPLETED,
         files={"in.wpt": b"G  WGS 84\r\nW  a b 1.0\xbaN 2.0\xbaE d t 3.0 x"},
         expect={"out.wpt": b"G  WGS 84\r\nW  a b 1\xb0N 2\xb0E D T 3\r\n"}),
    Case("unit record other than 1 stops rewriting", ["-m", "in.wpt", "out.wpt"],
         BANNER + compressed(100), COMPLETED, files={"in.wpt": b"U  0\r\n" + WAYPOINT + SYMBOL},
         expect={"out.wpt": b"U  0\r\n" + WAYPOINT + SYMBOL}),
    Case("NUL bytes are copied", ["in.wpt", "out.wpt"], BANNER + compressed(100), COMPLETED,
         files={"in.wpt": b"\0\0\0\r\n\0\r\n" + b"\0" * 1000}, expect={"out.wpt": b"\0\0\0\r\n\0\r\n" + b"\0" * 1000}),
    Case("a file of only NUL bytes, longer than a block", ["-m", "-c", "in.wpt", "out.wpt"],
         BANNER + compressed(100), COMPLETED, files={"in.wpt": b"\0" * 300_000},
         expect={"out.wpt": b"\0" * 300_000}),
    Case("a 10 MB line is one record", ["-m", "-c", "in.wpt", "out.wpt"], BANNER + compressed(0), COMPLETED,
         files={"in.wpt": LONG_LINE}, expect={"out.wpt": b"W  LANG A 1.5\xb0N 2\xb0E D T 3\r\n"}),

    # Files that cannot be used.
    Case("input does not exist", ["none.wpt", "out.wpt"], BANNER + input_not_opened(b"none.wpt"), FAILED,
         files={"out.wpt": b"keep"}, expect={"out.wpt": b"keep"}),
    Case("input does not exist, no output made", ["none.wpt", "out.wpt"],
         BANNER + input_not_opened(b"none.wpt"), FAILED, expect={"out.wpt": ABSENT}),
    Case("input is a folder", ["dir", "out.wpt"], BANNER + input_not_opened(b"dir"), FAILED,
         setup=lambda folder: (folder / "dir").mkdir(), expect={"out.wpt": ABSENT}),
    Case("output folder does not exist", ["in.wpt", "no/out.wpt"],
         BANNER + output_not_opened(b"no/out.wpt"), FAILED, files={"in.wpt": SAMPLE}),
    Case("output is a folder", ["in.wpt", "dir"], BANNER + output_not_opened(b"dir"), FAILED,
         files={"in.wpt": SAMPLE}, setup=lambda folder: (folder / "dir").mkdir()),
    Case("output is the input", ["-m", "in.wpt", "in.wpt"], BANNER + output_is_input(b"in.wpt"), FAILED,
         files={"in.wpt": SAMPLE}, expect={"in.wpt": SAMPLE}),
    Case("output is the input by another path", ["in.wpt", "./in.wpt"],
         BANNER + output_is_input(b"./in.wpt"), FAILED, files={"in.wpt": SAMPLE}, expect={"in.wpt": SAMPLE}),
    Case("output is a hard link to the input", ["in.wpt", "link.wpt"],
         BANNER + output_is_input(b"link.wpt"), FAILED, files={"in.wpt": SAMPLE},
         setup=link_to_input("hard"), expect={"in.wpt": SAMPLE}, posix_only=True),
    Case("output is a symbolic link to the input", ["in.wpt", "link.wpt"],
         BANNER + output_is_input(b"link.wpt"), FAILED, files={"in.wpt": SAMPLE},
         setup=link_to_input("symbolic"), expect={"in.wpt": SAMPLE}, posix_only=True),
    Case("disk full", ["in.wpt", "/dev/full"], BANNER + output_not_written(b"/dev/full"), FAILED,
         files={"in.wpt": SAMPLE}, posix_only=True),
    Case("file size limit: the cut-short output is removed", ["+w", "in.wpt", "out.wpt"],
         BANNER + output_not_written(b"out.wpt"), FAILED, files={"in.wpt": SAMPLE * 200},
         preexec=limit_file_size(64 * 1024), expect={"in.wpt": SAMPLE * 200, "out.wpt": ABSENT},
         posix_only=True),
    Case("reader of the output pipe goes away", ["+w", "in.wpt", "pipe"],
         BANNER + output_not_written(b"pipe"), FAILED, files={"in.wpt": SAMPLE * 20000},
         setup=make_fifo_reader_that_leaves, posix_only=True),
    Case("file names are printed byte for byte", [b"%s \xe4.wpt", "out.wpt"],
         BANNER + input_not_opened(b"%s \xe4.wpt"), FAILED, posix_only=True),
    Case("output is the input in other letter case", ["-m", "in.wpt", "IN.WPT"],
         BANNER + output_is_input(b"IN.WPT"), FAILED, files={"in.wpt": SAMPLE},
         expect={"in.wpt": SAMPLE}, windows_only=True),
    # Wine passes the UTF-8 names of this side to the program in code page 1252.
    Case("file names in the ANSI code page", ["-m", "-c", "Äpfel.wpt", "Öl.wpt"],
         BANNER + compressed(31), COMPLETED, files={"Äpfel.wpt": SAMPLE},
         expect={"Öl.wpt": SAMPLE_MAXIMAL}, windows_only=True),
    Case("a missing name is printed in the ANSI code page", ["ä.wpt", "out.wpt"],
         BANNER + input_not_opened(b"\xe4.wpt"), FAILED, windows_only=True),
]


def as_bytes(text) -> bytes:
    return text if isinstance(text, bytes) else text.encode()


def run_case(command: list, case: Case) -> list:
    """Returns the differences found, empty when the case passes."""
    folder = Path(tempfile.mkdtemp(prefix="dravnik-e2e-"))
    try:
        for name, content in case.files.items():
            (folder / name).write_bytes(content)
        waiter = case.setup(folder) if case.setup else None
        # Standard output goes to a file, not a pipe: Wine's background
        # processes inherit the pipe and would hold it open for seconds.
        with tempfile.TemporaryFile() as stdout:
            result = subprocess.run(command + case.args, cwd=folder, stdin=subprocess.DEVNULL,
                                    stdout=stdout, stderr=subprocess.DEVNULL, timeout=300,
                                    preexec_fn=case.preexec)
            stdout.seek(0)
            printed = stdout.read()
        if waiter:
            waiter.join(timeout=60)
        problems = []
        if printed != case.stdout:
            problems.append(f"stdout {printed!r}\n   expected {case.stdout!r}")
        if result.returncode != case.status:
            problems.append(f"exit status {result.returncode}, expected {case.status}")
        for name, expected in case.expect.items():
            path = folder / name
            actual = path.read_bytes() if path.exists() else ABSENT
            if actual != expected:
                shown = (lambda b: b if b is None or len(b) < 300 else b[:300] + b"...")
                problems.append(f"{name}: {shown(actual)!r}\n   expected {shown(expected)!r}")
        return problems
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main() -> int:
    args = sys.argv[1:]
    windows = "--windows" in args
    if windows:
        # Wine derives the ANSI code page from the locale: 1252 under C.UTF-8.
        os.environ["LC_ALL"] = "C.UTF-8"
    command = [os.path.abspath(a) if os.path.exists(a) else a for a in args if a != "--windows"]
    if not command:
        print(__doc__)
        return 2
    passed = failed = skipped = 0
    for case in CASES:
        if (windows and case.posix_only) or (not windows and case.windows_only):
            skipped += 1
            continue
        problems = run_case(command, case)
        if problems:
            failed += 1
            print(f"FAIL {case.name}")
            for problem in problems:
                print(f"   {problem}")
        else:
            passed += 1
            print(f"ok   {case.name}")
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
