#!/usr/bin/env python3
"""Writes the page's service worker for one build: web/sw.js with the list of
the page's files and a hash of their content, which names the worker's cache.
Any change to any of the files gives a new hash, so the browser takes the
worker for a new one and fills a new cache.

Usage: make_service_worker.py SW_TEMPLATE SITE_FOLDER FILE...
  writes SITE_FOLDER/sw.js; each FILE is a path inside SITE_FOLDER.
"""

import hashlib
import json
import sys
from pathlib import Path

BUILD_MARKER = "'@BUILD@'"
FILES_MARKER = "['@FILES@']"
HASH_DIGITS = 16


def content_hash(site: Path, files: list[str]) -> str:
    digest = hashlib.sha256()
    for name in files:
        content = (site / name).read_bytes()
        # The name and the length go in too: moving bytes from one file to
        # the next is a new build as well.
        digest.update(f"{name}\0{len(content)}\0".encode())
        digest.update(content)
    return digest.hexdigest()[:HASH_DIGITS]


def replace_once(text: str, old: str, new: str) -> str:
    if text.count(old) != 1:
        sys.exit(f"make_service_worker.py: expected one {old} in the template")
    return text.replace(old, new)


def main() -> None:
    template, site, files = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3:]
    if not files or len(set(files)) != len(files) or "sw.js" in files:
        sys.exit("make_service_worker.py: give each of the page's files once, not sw.js")
    worker = template.read_text(encoding="utf-8")
    worker = replace_once(worker, BUILD_MARKER, json.dumps(content_hash(site, files)))
    worker = replace_once(worker, FILES_MARKER, json.dumps(files))
    (site / "sw.js").write_text(worker, encoding="utf-8")


if __name__ == "__main__":
    main()
