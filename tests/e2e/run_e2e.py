#!/usr/bin/env python3
"""End-to-end tests of the shortener: each case runs the program in a scratch
folder and compares standard output, exit status and files byte for byte.

Usage: run_e2e.py [--windows] [--preload LIBRARY]... [--sanitized] [--emulated]
                  COMMAND [ARG...]

COMMAND [ARG...] starts the program: the built binary, a Windows build behind
its runner (wine64 dravnik.exe), or the binary behind an emulator
(qemu-x86_64 -cpu qemu64 dravnik). --windows leaves out the cases that need
POSIX facilities (/dev/full, named pipes, links, signals, raw byte file names)
and adds those that only hold on Windows (names in any letter case, the ANSI
code page, wide names). --preload names a library that makes calls fail on
request (fail_io.cc: reads and closes; fail_allocation.cc: allocations), given
once for each; the cases that need them are left out without them. --sanitized
and --emulated leave out the cases that limit the address space, which neither
a sanitizer's shadow memory nor an emulator's reserved guest memory fits in;
--sanitized also makes a sanitizer's report end with status 86 or 87.
"""

import os
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time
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


def input_not_read(name: bytes) -> bytes:
    return about_file(b"WPT-OrginalDatei", name, b"konnte nicht gelesen werden")


def output_not_written(name: bytes) -> bytes:
    return about_file(b"WPT-AusgabeDatei", name, b"konnte nicht geschrieben werden")


def compressed(percent: int) -> bytes:
    return b"\r\nDatei auf %d%% komprimiert\r\n\r\n" % percent


@dataclass
class Case:
    name: str
    args: list
    stdout: Optional[bytes]  # None: not looked at (standard output goes elsewhere)
    status: int  # exit status; -N: ended by signal N
    files: dict = field(default_factory=dict)  # created before the run
    expect: dict = field(default_factory=dict)  # compared after the run
    posix_only: bool = False
    windows_only: bool = False
    # Runs in the scratch folder before the program; may return a thread to join afterwards.
    setup: Optional[Callable[[Path], Optional[threading.Thread]]] = None
    # Runs in the program's process just before it starts (limits, signals).
    preexec: Optional[Callable[[], None]] = None
    # Runs while the program runs, given the folder, the process and the file
    # standard output goes to; returns the differences it found.
    during: Optional[Callable[[Path, subprocess.Popen, Path], list]] = None
    # Looks at the folder after the run; returns the differences it found.
    check: Optional[Callable[[Path], list]] = None
    # Where standard output goes instead of a file of its own: a file in the
    # folder or a device, opened with stdout_mode; or "pipe".
    stdout_to: Optional[str] = None
    stdout_mode: str = "wb"
    env: dict = field(default_factory=dict)
    needs_preload: bool = False  # the --preload libraries
    limits_address_space: bool = False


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
WAYPOINT_MAXIMAL = b"W  P1 A 46.5\xb0N 11\xb0E D T 1400 Gipfel\r\n"
SYMBOL = b"w Waypoint,0,0.0\r\n"
LONG_NAME_IN = b"W  " + b"x" * 100_000_000 + b" A 1.0\xbaN 2.0\xbaE d t 3.0\r\n"
LONG_NAME_OUT = b"W  " + b"x" * 100_000_000 + b" A 1\xb0N 2\xb0E D T 3.0\r\n"
# Longer than the reading's two blocks, and all of it one value.
LONG_UNIT = b"U  " + b"0" * 600_000 + b"1\r\n"
LONG_LINE = b"W  LANG A 1.50\xbaN 2.0\xbaE d t 3.0 " + b"w " * 5_000_000 + b"\r\n"
LONG_INPUT_NAME = "wegpunkte-" + "x" * 113 + ".wpt"  # 127 characters


def usage_case(name, args, **kw):
    return Case(name, args, BANNER + USAGE, FAILED, **kw)


def make_fifo_reader_that_leaves(folder: Path) -> threading.Thread:
    os.mkfifo(folder / "pipe")

    def read_a_little():
        with open(folder / "pipe", "rb") as pipe:
            pipe.read(10)

    # A daemon: should the program never open the pipe, the reader would wait for ever.
    reader = threading.Thread(target=read_a_little, daemon=True)
    reader.start()
    return reader


def limit(kind: int, value: int):
    """Lowers one resource limit of the program. With RLIMIT_FSIZE a write beyond
    the limit raises SIGXFSZ, which the program must ignore to see the write fail;
    with RLIMIT_AS an allocation beyond it fails."""
    def preexec():
        resource.setrlimit(kind, (value, resource.RLIM_INFINITY))
    return preexec


def link_to_input(kind: str):
    def setup(folder: Path):
        if kind == "hard":
            os.link(folder / "in.wpt", folder / "link.wpt")
        else:
            os.symlink("in.wpt", folder / "link.wpt")
    return setup


def percent(before: bytes, after: bytes) -> int:
    """The closing ratio: characters with a CR LF counted as one."""
    read = len(before) - before.count(b"\r\n")
    written = len(after) - after.count(b"\r\n")
    return written * 100 // read if read else 100


def rewrite_case(name, options, before: bytes, after: bytes, **kw):
    return Case(name, options + ["in.wpt", "out.wpt"], BANNER + compressed(percent(before, after)),
                COMPLETED, files={"in.wpt": before}, expect={"out.wpt": after}, **kw)


def wait_for(condition, seconds: float = 20) -> bool:
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


def fifo_input(folder: Path):
    os.mkfifo(folder / "in.wpt")


def open_fifo_input(folder: Path, process):
    """Opens the named pipe in.wpt for writing, which waits until the program
    opens it for reading; None when the program ended without opening it.
    The open itself waits: Wine opens the pipe without waiting for a writer,
    and would read an empty input from a pipe not opened yet."""
    path = folder / "in.wpt"
    opened = []
    opener = threading.Thread(target=lambda: opened.append(open(path, "wb")))
    opener.start()
    while opener.is_alive():
        if process.poll() is not None:
            # A reader of this side's own ends the waiting.
            reader = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
            opener.join()
            os.close(reader)
            opened.pop().close()
            return None
        opener.join(0.01)
    return opened.pop()


def banner_before_input(folder: Path, process, stdout_path: Path) -> list:
    """Writes the input only once the banner is out: the program, blocked
    opening a pipe with no writer yet, must have printed it already."""
    shown = wait_for(lambda: stdout_path.read_bytes() == BANNER, 10)
    pipe = open_fifo_input(folder, process)
    if pipe is None:
        return ["the program ended without opening its input"]
    with pipe:
        if shown:
            pipe.write(SAMPLE)
    return [] if shown else ["no banner while the program waited for its input"]


def interrupt_mid_run(signal_number: int, replace_output: bool = False, ignored: bool = False):
    """Feeds a pipe input until the output has data, then interrupts the run
    while it waits for more. With replace_output another file is first moved
    over the output name, and must survive. With ignored the program ignores
    the signal and ends its run when the input ends."""
    def during(folder: Path, process, _stdout_path: Path) -> list:
        pipe = open_fifo_input(folder, process)
        if pipe is None:
            return ["the program ended without opening its input"]
        try:
            with pipe:
                pipe.write(WAYPOINT * 50_000)
                output = folder / "out.wpt"
                if not wait_for(lambda: output.exists() and output.stat().st_size > 0):
                    return ["no output written"]
                if replace_output:
                    os.replace(folder / "other.wpt", folder / "out.wpt")
                process.send_signal(signal_number)
                if not ignored:
                    process.wait(timeout=60)
        except BrokenPipeError:
            return ["the program stopped reading its input before the signal"]
        return []
    return during


def ignore_hangup():
    signal.signal(signal.SIGHUP, signal.SIG_IGN)


def fifo_kept(folder: Path) -> list:
    return [] if (folder / "pipe").is_fifo() else ["the named pipe is gone"]


def output_link(folder: Path):
    os.symlink("target.wpt", folder / "out.wpt")


def link_kept(folder: Path) -> list:
    link = folder / "out.wpt"
    return [] if link.is_symlink() and os.readlink(link) == "target.wpt" else ["the link out.wpt is gone"]


def with_umask(mask: int):
    return lambda: os.umask(mask)


def mode_is(mode: int):
    def check(folder: Path) -> list:
        if not (folder / "out.wpt").exists():
            return ["no out.wpt"]
        actual = stat.S_IMODE((folder / "out.wpt").stat().st_mode)
        return [] if actual == mode else [f"out.wpt mode {actual:o}, expected {mode:o}"]
    return check


def long_folder(folder: Path):
    """A folder whose path, relative to the scratch folder, is longer than the
    260 characters of a usual Windows path, holding the input."""
    deep = folder / LONG_FOLDER
    deep.mkdir(parents=True)
    (deep / "in.wpt").write_bytes(SAMPLE)


LONG_FOLDER = "/".join(["ordner-mit-einem-recht-langen-namen-%d" % i for i in range(8)])


CASES = [
    # The command line.
    usage_case("no arguments", []),
    usage_case("one file name", ["in.wpt"], files={"in.wpt": SAMPLE}),
    usage_case("options and one file name", ["-m", "-c", "in.wpt"], files={"in.wpt": SAMPLE}),
    usage_case("three file names", ["-n", "in.wpt", "out.wpt", "x.wpt"],
               files={"in.wpt": SAMPLE}, expect={"out.wpt": ABSENT}),
    usage_case("the same option twice", ["+w", "+w", "in.wpt", "out.wpt"], files={"in.wpt": SAMPLE}),
    # -m sets what -n, -d and -t set: any of them with -m is one too many.
    *[usage_case(f"{first} before {second}", [first, "in.wpt", second, "out.wpt"],
                 files={"in.wpt": SAMPLE}, expect={"out.wpt": ABSENT})
      for option in ("-n", "-d", "-t") for first, second in ((option, "-m"), ("-m", option))],
    usage_case("unknown option is a file name", ["-x", "in.wpt", "out.wpt"], files={"in.wpt": SAMPLE}),

    # Runs on the shipped example.
    Case("maximal without descriptions", ["-m", "-c", "in.wpt", "out.wpt"],
         BANNER + compressed(31), COMPLETED, files={"in.wpt": SAMPLE},
         expect={"in.wpt": SAMPLE, "out.wpt": SAMPLE_MAXIMAL}),
    # The usual call, six arguments. The arguments' strings move as their
    # vectors grow, to eight places here, and the storage they leave is soon
    # reused: by the vector of pointers to the printed forms, and by the copy
    # of an input name of 121 to 136 bytes. An option read where its string
    # lay before would be other bytes, with no sanitizer needed to tell.
    Case("four options and two names", ["-n", "-d", "-t", "-c", LONG_INPUT_NAME, "out.wpt"],
         BANNER + compressed(31), COMPLETED, files={LONG_INPUT_NAME: SAMPLE},
         expect={"out.wpt": SAMPLE_MAXIMAL}),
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
    rewrite_case("-d alone replaces only the date", ["-d"], WAYPOINT,
                 b"W  P1 A 46.50\xbaN 11.0\xbaE D 00:00:00 1400.000000 Gipfel\r\n"),
    rewrite_case("-t alone replaces only the time", ["-t"], WAYPOINT,
                 b"W  P1 A 46.50\xbaN 11.0\xbaE 27-MAR-62 T 1400.000000 Gipfel\r\n"),
    rewrite_case("a symbol record of only its letter and a space goes", [], b"w ", b""),
    rewrite_case("a waypoint record of six fields is copied, the next line apart", ["-m", "-c"],
                 b"W a b c d e f\r\nx\r\n", b"W a b c d e f\r\nx\r\n"),
    Case("new output: mode 0666 less the umask", ["in.wpt", "out.wpt"], BANNER + compressed(71),
         COMPLETED, files={"in.wpt": SAMPLE}, preexec=with_umask(0o007), check=mode_is(0o660),
         posix_only=True),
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
    # A lone CR last in the input is a byte of the last field, in a short
    # record as in one longer than the read block, which goes through in pieces.
    *[rewrite_case(f"a lone CR ending the input belongs to the altitude ({size}, {options[0]})",
                   options, b"W  " + name + b" A 1.0\xbaN 2.0\xbaE d t 3.0\r", b"W  " + name + after)
      for size, name in (("short record", b"N"), ("record longer than a block", b"N" * 300_000))
      for options, after in ((["-n"], b" A 1\xb0N 2\xb0E d t 3.0\r"),
                             (["-c"], b" A 1.0\xbaN 2.0\xbaE d t 3.0\r\r\n"))],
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
    Case("output is standard output (>)", ["in.wpt", "out.wpt"], None, FAILED,
         files={"in.wpt": SAMPLE}, stdout_to="out.wpt",
         expect={"in.wpt": SAMPLE, "out.wpt": BANNER + output_not_opened(b"out.wpt")}, posix_only=True),
    Case("output is standard output (>>): the log keeps its content", ["in.wpt", "out.wpt"], None,
         FAILED, files={"in.wpt": SAMPLE, "out.wpt": b"Protokoll\r\n"}, stdout_to="out.wpt",
         stdout_mode="ab",
         expect={"out.wpt": b"Protokoll\r\n" + BANNER + output_not_opened(b"out.wpt")}, posix_only=True),
    Case("output /dev/stdout, a file", ["in.wpt", "/dev/stdout"],
         BANNER + output_not_opened(b"/dev/stdout"), FAILED, files={"in.wpt": SAMPLE}, posix_only=True),
    Case("output /dev/stdout, a pipe", ["-m", "-c", "in.wpt", "/dev/stdout"],
         BANNER + SAMPLE_MAXIMAL + compressed(31), COMPLETED, files={"in.wpt": SAMPLE},
         stdout_to="pipe", posix_only=True),
    Case("output and standard output the same device", ["in.wpt", "/dev/null"], None, COMPLETED,
         files={"in.wpt": SAMPLE}, stdout_to="/dev/null", posix_only=True),
    Case("a device as input and output", ["/dev/null", "/dev/null"], BANNER + compressed(100),
         COMPLETED, posix_only=True),
    Case("a device as input and output (NUL)", ["NUL", "NUL"], BANNER + compressed(100), COMPLETED,
         windows_only=True),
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
         preexec=limit(resource.RLIMIT_FSIZE, 64 * 1024), expect={"in.wpt": SAMPLE * 200, "out.wpt": ABSENT},
         posix_only=True),
    Case("cut-short output through a link: the target goes, the link stays", ["+w", "in.wpt", "out.wpt"],
         BANNER + output_not_written(b"out.wpt"), FAILED, files={"in.wpt": SAMPLE * 200},
         setup=output_link, preexec=limit(resource.RLIMIT_FSIZE, 64 * 1024),
         expect={"target.wpt": ABSENT}, check=link_kept, posix_only=True),
    Case("read failure after opening: the output is removed", ["in.wpt", "out.wpt"],
         BANNER + input_not_read(b"in.wpt"), FAILED, files={"in.wpt": SAMPLE * 2000},
         env={"DRAVNIK_FAIL_READ": "in.wpt:3"}, expect={"out.wpt": ABSENT}, needs_preload=True),
    Case("failure at closing the output: the output is removed", ["in.wpt", "out.wpt"],
         BANNER + output_not_written(b"out.wpt"), FAILED, files={"in.wpt": SAMPLE},
         env={"DRAVNIK_FAIL_CLOSE": "out.wpt"}, expect={"out.wpt": ABSENT}, needs_preload=True),
    Case("out of memory on a line: a read failure, the output removed", ["-m", "in.wpt", "out.wpt"],
         BANNER + input_not_read(b"in.wpt"), FAILED,
         # A latitude this long is held: whether it loses zeros is known only
         # at its end.
         files={"in.wpt": WAYPOINT * 10 + b"W  P A 1." + b"0" * 100_000_000
                + b"\xbaN 2.0\xbaE d t 3.0\r\n"},
         preexec=limit(resource.RLIMIT_AS, 64 << 20), expect={"out.wpt": ABSENT}, posix_only=True,
         limits_address_space=True),
    # A name goes out as it stands, so a record of a long name streams through
    # in the memory of a block, as a long description does.
    Case("a record of a 100 MB name goes through in 64 MiB", ["-m", "in.wpt", "out.wpt"],
         # Characters: a CR LF counts as one.
         BANNER + compressed((10 * 36 + len(LONG_NAME_OUT) - 1) * 100
                             // (10 * 61 + len(LONG_NAME_IN) - 1)), COMPLETED,
         files={"in.wpt": WAYPOINT * 10 + LONG_NAME_IN},
         preexec=limit(resource.RLIMIT_AS, 64 << 20),
         expect={"out.wpt": WAYPOINT_MAXIMAL * 10 + LONG_NAME_OUT},
         posix_only=True, limits_address_space=True),
    # A unit record is held whole while its value is open; the records after
    # it are read as before, so a long one still streams.
    rewrite_case("a record of a 100 MB name after a unit record held whole, in 64 MiB", ["-m"],
                 LONG_UNIT + WAYPOINT + LONG_NAME_IN, LONG_UNIT + WAYPOINT_MAXIMAL + LONG_NAME_OUT,
                 preexec=limit(resource.RLIMIT_AS, 64 << 20), posix_only=True,
                 limits_address_space=True),
    # Before the run: the C++ library's own strings hold the arguments, and a
    # name this long is copied into memory of its own.
    Case("out of memory while the arguments are copied: a failure, nothing printed",
         ["in.wpt", "o" * 100_000], b"", FAILED, files={"in.wpt": SAMPLE},
         env={"DRAVNIK_FAIL_ALLOCATION": "100000"}, needs_preload=True),
    # The reading's buffer of two 256 KiB blocks cannot be had, the output's
    # one block can: nothing may be read, not even an empty input.
    *[Case(f"out of memory for the read buffer: a read failure ({what})", ["in.wpt", "out.wpt"],
           BANNER + input_not_read(b"in.wpt"), FAILED, files={"in.wpt": content},
           env={"DRAVNIK_FAIL_ALLOCATION": "500000"}, expect={"out.wpt": ABSENT},
           needs_preload=True)
      for what, content in (("empty input", b""), ("the example", SAMPLE))],
    # Within the run: the arguments fit, but the printed form of the message
    # naming the missing input is an eighth longer than the name.
    Case("out of memory for a message: a failure after the banner", ["n" * 60_000, "out.wpt"],
         BANNER, FAILED, env={"DRAVNIK_FAIL_ALLOCATION": "65000"}, expect={"out.wpt": ABSENT},
         needs_preload=True),
    Case("the banner comes before the program waits for its input", ["+w", "in.wpt", "out.wpt"],
         BANNER + compressed(100), COMPLETED, setup=fifo_input, during=banner_before_input,
         expect={"out.wpt": SAMPLE}, posix_only=True),
    *[Case(f"interrupted by {sig.name}: the output is removed", ["in.wpt", "out.wpt"], BANNER, -sig,
           setup=fifo_input, during=interrupt_mid_run(sig), expect={"out.wpt": ABSENT}, posix_only=True)
      for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)],
    Case("a hang-up ignored at the start stays ignored (nohup)", ["in.wpt", "out.wpt"],
         BANNER + compressed(100), COMPLETED, setup=fifo_input, preexec=ignore_hangup,
         during=interrupt_mid_run(signal.SIGHUP, ignored=True), expect={"out.wpt": WAYPOINT * 50_000},
         posix_only=True),
    # Wine turns SIGINT into Ctrl+C for the console handler, and then ends
    # the process with status 0.
    Case("Ctrl+C: the output is removed", ["in.wpt", "out.wpt"], BANNER, 0, setup=fifo_input,
         during=interrupt_mid_run(signal.SIGINT), expect={"out.wpt": ABSENT}, windows_only=True),
    Case("Ctrl+C: a file moved over the output name stays", ["in.wpt", "out.wpt"], BANNER, 0,
         files={"other.wpt": b"anderes"}, setup=fifo_input,
         during=interrupt_mid_run(signal.SIGINT, replace_output=True),
         expect={"out.wpt": b"anderes"}, windows_only=True),
    Case("interrupted: a file moved over the output name stays", ["in.wpt", "out.wpt"], BANNER,
         -signal.SIGTERM, files={"other.wpt": b"anderes"}, setup=fifo_input,
         during=interrupt_mid_run(signal.SIGTERM, replace_output=True),
         expect={"out.wpt": b"anderes"}, posix_only=True),
    Case("reader of the output pipe goes away", ["+w", "in.wpt", "pipe"],
         BANNER + output_not_written(b"pipe"), FAILED, files={"in.wpt": SAMPLE * 20000},
         setup=make_fifo_reader_that_leaves, check=fifo_kept, posix_only=True),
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
    # Names outside the ANSI code page: the file named is the file opened.
    Case("output named outside the ANSI code page", ["-m", "-c", "in.wpt", "Brnč.wpt"],
         BANNER + compressed(31), COMPLETED, files={"in.wpt": SAMPLE, "Brnc.wpt": b"bleibt"},
         expect={"Brnc.wpt": b"bleibt", "Brnč.wpt": SAMPLE_MAXIMAL}, windows_only=True),
    Case("input named outside the ANSI code page", ["-m", "-c", "Ωmega.wpt", "out.wpt"],
         BANNER + compressed(31), COMPLETED, files={"Ωmega.wpt": SAMPLE},
         expect={"out.wpt": SAMPLE_MAXIMAL}, windows_only=True),
    Case("a missing name outside the ANSI code page prints '?'", ["Ωmega.wpt", "out.wpt"],
         BANNER + input_not_opened(b"?mega.wpt"), FAILED, files={"Omega.wpt": SAMPLE},
         expect={"out.wpt": ABSENT}, windows_only=True),
    Case("paths longer than 260 characters", ["-m", "-c", LONG_FOLDER + "/in.wpt", LONG_FOLDER + "/out.wpt"],
         BANNER + compressed(31), COMPLETED, setup=long_folder,
         expect={LONG_FOLDER + "/out.wpt": SAMPLE_MAXIMAL}),
]


def as_bytes(text) -> bytes:
    return text if isinstance(text, bytes) else text.encode()


def program_environment(case: Case, preload: list) -> dict:
    env = dict(os.environ)
    for key, value in case.env.items():
        env[key] = value
    if case.needs_preload:
        env["LD_PRELOAD"] = ":".join(preload)
        # A sanitized program wants its runtime first among the libraries.
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
    return env


def start_program(command: list, case: Case, folder: Path, stdout, stderr, preload: list):
    return subprocess.Popen(command + case.args, cwd=folder, stdin=subprocess.DEVNULL,
                            stdout=stdout, stderr=stderr, preexec_fn=case.preexec,
                            env=program_environment(case, preload))


def run_program(command: list, case: Case, folder: Path, preload: list):
    """Returns the exit status, what the program printed (None when standard
    output went elsewhere), the differences found while it ran and its
    standard error: the program writes none, but a sanitizer or an emulator
    reports there."""
    stdout_path = folder.parent / (folder.name + ".stdout")
    stderr_path = folder.parent / (folder.name + ".stderr")
    if case.stdout_to == "pipe":
        stdout = subprocess.PIPE
    else:
        # A file, not a pipe: Wine's background processes inherit the pipe
        # and would hold it open for seconds.
        stdout = open(folder / case.stdout_to if case.stdout_to else stdout_path, case.stdout_mode)
    stderr = open(stderr_path, "wb")
    try:
        process = start_program(command, case, folder, stdout, stderr, preload)
        problems = []
        if case.during:
            problems += case.during(folder, process, stdout_path)
        if case.stdout_to == "pipe":
            printed = process.communicate(timeout=300)[0]
        else:
            process.wait(timeout=300)
            printed = None if case.stdout_to else stdout_path.read_bytes()
        return process.returncode, printed, problems, stderr_path.read_bytes()
    finally:
        if stdout is not subprocess.PIPE:
            stdout.close()
        stderr.close()
        stdout_path.unlink(missing_ok=True)
        stderr_path.unlink(missing_ok=True)


def run_case(command: list, case: Case, preload: list) -> list:
    """Returns the differences found, empty when the case passes."""
    folder = Path(tempfile.mkdtemp(prefix="dravnik-e2e-"))
    try:
        for name, content in case.files.items():
            (folder / name).write_bytes(content)
        waiter = case.setup(folder) if case.setup else None
        status, printed, problems, errors = run_program(command, case, folder, preload)
        if waiter:
            waiter.join(timeout=60)
        shown = (lambda b: b if b is None or len(b) < 300 else b[:100] + b"..." + b[-200:])
        if case.stdout is not None and printed != case.stdout:
            problems.append(f"stdout {shown(printed)!r}\n   expected {shown(case.stdout)!r}")
        if status != case.status:
            problems.append(f"exit status {status}, expected {case.status}")
        for name, expected in case.expect.items():
            path = folder / name
            actual = path.read_bytes() if path.exists() else ABSENT
            if actual != expected:
                problems.append(f"{name}: {shown(actual)!r}\n   expected {shown(expected)!r}")
        if case.check:
            problems += case.check(folder)
        if problems and errors:
            problems.append("standard error:\n" + errors[:3000].decode(errors="replace"))
        return problems
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def option_values(args: list, option: str) -> list:
    """Takes every "option VALUE" out of args; returns the values."""
    values = []
    while option in args:
        at = args.index(option)
        values.append(args[at + 1])
        del args[at:at + 2]
    return values


def wine_server(emulator: str) -> str:
    """The wineserver that belongs to the emulator running the program."""
    beside = Path(emulator).with_name("wineserver")
    return str(beside) if beside.exists() else "wineserver"


def run_cases(command: list, preload: list, windows: bool, address_space_fixed: bool) -> int:
    passed = failed = skipped = 0
    for case in CASES:
        if ((windows and case.posix_only) or (not windows and case.windows_only)
                or (case.needs_preload and not preload)
                or (case.limits_address_space and address_space_fixed)):
            skipped += 1
            continue
        problems = run_case(command, case, preload)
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


def main() -> int:
    args = sys.argv[1:]
    windows = "--windows" in args
    # Neither a sanitizer's shadow memory nor an emulator fits in a limited address space.
    address_space_fixed = "--sanitized" in args or "--emulated" in args
    if "--sanitized" in args:
        # The sanitizers' own exit status, 1, is this program's success: a
        # report must end with a status no case expects, however the run was
        # started. Options given later in the variables still win.
        for variable, status in (("ASAN_OPTIONS", 86), ("UBSAN_OPTIONS", 87)):
            os.environ[variable] = f"exitcode={status}:" + os.environ.get(variable, "")
    args = [a for a in args if a not in ("--windows", "--sanitized", "--emulated")]
    preload = [os.path.abspath(library) for library in option_values(args, "--preload")]
    if windows:
        # Wine derives the ANSI code page from the locale: 1252 under C.UTF-8.
        os.environ["LC_ALL"] = "C.UTF-8"
    command = [os.path.abspath(a) if os.path.exists(a) else a for a in args]
    if not command:
        print(__doc__)
        return 2
    if not windows:
        return run_cases(command, preload, windows, address_space_fixed)
    # A wineserver ends a few seconds after its last program; a program started
    # just then reaches a server on its way out and dies with "wine client
    # error". One server kept for the whole run leaves no such moment.
    server = wine_server(command[0])
    if "WINEPREFIX" in os.environ:
        # The server starts in the prefix; Wine fills an empty one itself.
        os.makedirs(os.environ["WINEPREFIX"], exist_ok=True)
    subprocess.run([server, "--persistent"], check=True)
    try:
        return run_cases(command, preload, windows, address_space_fixed)
    finally:
        subprocess.run([server, "--kill"], check=False)


if __name__ == "__main__":
    sys.exit(main())
