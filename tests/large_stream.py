#!/usr/bin/env python3
"""The large-stream test: more than 4 GiB of waypoint records, written into a
named pipe that `dravnik -m -c` reads, output to /dev/null. The closing ratio
must be exact, which 32-bit counts cannot give, and the program's memory must
stay flat from the first gigabyte to the last.

Usage: large_stream.py DRAVNIK

The expected ratio comes from the generator's own shortened form of the
records, not from the program: the stream is one header and then the same
block of records over and over, so its characters in and out are the block's
counts times the number of blocks.
"""

import os
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "bench"))
from waypoint_generator import WaypointFile  # noqa: E402

STREAM_BYTES = 4 * 2**30 + 300 * 2**20
BLOCK_RECORDS = 30000  # about 4 MB
EARLY_BLOCK = 100  # after about 400 MB the program has all the memory it needs
FLAT_KIB = 1024


def characters(file_bytes: bytes) -> int:
    """Characters in the program's counting: a CR LF is one."""
    return len(file_bytes) - file_bytes.count(b"\r\n")


def peak_rss_kib(pid: int) -> int:
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM in /proc/%d/status" % pid)


def main(argv) -> int:
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    source = WaypointFile()
    header, header_out = source.header()
    block, block_out = source.records(BLOCK_RECORDS)
    blocks = (STREAM_BYTES - len(header)) // len(block) + 1

    chars_read = characters(header) + blocks * characters(block)
    chars_written = characters(header_out) + blocks * characters(block_out)
    expected = chars_written * 100 // chars_read
    # What counters of 32 bits would report, so that the test shows the difference.
    wrapped = (chars_written % 2**32 * 100 % 2**32) // (chars_read % 2**32)
    assert chars_read > 2**32 and wrapped != expected, "the stream does not test 64-bit counts"

    folder = Path(tempfile.mkdtemp(prefix="dravnik-large-"))
    pipe = folder / "stream.wpt"
    os.mkfifo(pipe)
    program = subprocess.Popen([argv[1], "-m", "-c", str(pipe), "/dev/null"],
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
    peaks = {}
    failure = []

    def write_stream():
        try:
            with open(pipe, "wb", buffering=0) as stream:
                stream.write(header)
                for number in range(blocks):
                    stream.write(block)
                    if number == EARLY_BLOCK:
                        peaks["early"] = peak_rss_kib(program.pid)
                # Everything but what the pipe holds has been read by now.
                peaks["late"] = peak_rss_kib(program.pid)
        except Exception as error:  # reported by the main thread
            failure.append(error)

    writer = threading.Thread(target=write_stream)
    writer.start()
    output, _ = program.communicate()
    writer.join()
    pipe.unlink()
    folder.rmdir()

    print(f"{blocks * len(block) + len(header)} bytes in, {chars_read} characters, "
          f"{chars_written} out: {expected}% (32-bit counters would give {wrapped}%)")
    print(f"peak resident memory: {peaks.get('early')} KiB after {EARLY_BLOCK + 1} blocks, "
          f"{peaks.get('late')} KiB after {blocks}")
    problems = []
    if failure:
        problems.append(f"writing the stream failed: {failure[0]!r}")
    if program.returncode != 1:
        problems.append(f"exit status {program.returncode}, expected 1")
    ratio = b"\r\nDatei auf %d%% komprimiert\r\n\r\n" % expected
    if not output.endswith(ratio):
        problems.append(f"output ends {output[-40:]!r}, expected {ratio!r}")
    if "early" in peaks and "late" in peaks and peaks["late"] - peaks["early"] > FLAT_KIB:
        problems.append(f"memory grew by {peaks['late'] - peaks['early']} KiB")
    for problem in problems:
        print("FAILED:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
