#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Writes the changelog into OUT as changelog.gz, compressed as Debian wants it (gzip -9, no
name or time), for an install without the package.

    debian_docs.py --changelog debian/changelog --out DIR"""

import argparse
import gzip
import os


def main():
    ap = argparse.ArgumentParser()
    for opt in ("--changelog", "--out"):
        ap.add_argument(opt, required=True)
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    with open(a.changelog, "rb") as f:
        data = gzip.compress(f.read(), compresslevel=9, mtime=0)
    path = os.path.join(a.out, "changelog.gz")
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
