#!/usr/bin/env python3
"""Gives the page's files one build name: a hash of their content. It writes
the name into the scripts that carry the marker (the page's run, the worker,
the service worker) and the list of the page's files into the service worker,
whose cache is named after the build. Any change to any of the files gives a
new name, so the browser takes the service worker for a new one and fills a
new cache, and a page asks for the worker and core of its own build only.

Usage: stamp_build.py WEB_FOLDER SITE_FOLDER FILE...
  Each FILE is one of the page's files, a path inside SITE_FOLDER; those
  that carry the marker are read from WEB_FOLDER and written, named, into
  SITE_FOLDER, and so is WEB_FOLDER/sw.js.
"""

import hashlib
import json
import sys
from pathlib import Path

BUILD_MARKER = "'@BUILD@'"
FILES_MARKER = "['@FILES@']"
HASH_DIGITS = 16
SERVICE_WORKER = "sw.js"


def carries_marker(web: Path, name: str) -> bool:
    template = web / name
    return template.is_file() and BUILD_MARKER.encode() in template.read_bytes()


def content(web: Path, site: Path, name: str) -> bytes:
    return (web / name if carries_marker(web, name) else site / name).read_bytes()


def content_hash(web: Path, site: Path, files: list[str]) -> str:
    digest = hashlib.sha256()
    for name in files:
        data = content(web, site, name)
        # The name and the length go in too: moving bytes from one file to
        # the next is a new build as well.
        digest.update(f"{name}\0{len(data)}\0".encode())
        digest.update(data)
    return digest.hexdigest()[:HASH_DIGITS]


def replace_once(text: str, old: str, new: str, name: str) -> str:
    if text.count(old) != 1:
        sys.exit(f"stamp_build.py: expected one {old} in {name}")
    return text.replace(old, new)


def main() -> None:
    web, site, files = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3:]
    if not files or len(set(files)) != len(files) or SERVICE_WORKER in files:
        sys.exit(f"stamp_build.py: give each of the page's files once, not {SERVICE_WORKER}")
    build = json.dumps(content_hash(web, site, files))
    for name in filter(lambda name: carries_marker(web, name), files):
        text = replace_once((web / name).read_text(encoding="utf-8"), BUILD_MARKER, build, name)
        (site / name).write_text(text, encoding="utf-8")
    worker = (web / SERVICE_WORKER).read_text(encoding="utf-8")
    worker = replace_once(worker, BUILD_MARKER, build, SERVICE_WORKER)
    worker = replace_once(worker, FILES_MARKER, json.dumps(files), SERVICE_WORKER)
    (site / SERVICE_WORKER).write_text(worker, encoding="utf-8")


if __name__ == "__main__":
    main()
