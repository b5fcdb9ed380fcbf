#!/usr/bin/env python3
"""Writes the players' documents as the release zip and the install carry them.

usage: player_docs.py SOURCE_DIR OUT_DIR VERSION NAME=SOURCE:bom|plain...

Each SOURCE (a path in SOURCE_DIR) becomes OUT_DIR/NAME: "@VERSION@" filled
in, every line ending in CR LF, and a UTF-8 BOM in front where "bom" says so.
"""
import os
import sys


def convert(data, version, bom):
    data = data.replace(b"\r\n", b"\n").replace(b"@VERSION@", version.encode())
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    return (b"\xef\xbb\xbf" if bom else b"") + data.replace(b"\n", b"\r\n")


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    source_dir, out_dir, version = argv[1:4]
    os.makedirs(out_dir, exist_ok=True)
    for entry in argv[4:]:
        name, _, rest = entry.partition("=")
        source, _, kind = rest.rpartition(":")
        if not name or not source or kind not in ("bom", "plain"):
            sys.exit(f"player_docs.py: bad entry {entry!r}")
        with open(os.path.join(source_dir, source), "rb") as f:
            data = convert(f.read(), version, kind == "bom")
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv)
