#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes a property list shaped like a save that has grown without bound: the 21 records, the
# last one holding KEYS entries (3,000,000 by default, about 140 MB), to measure what the
# readers hold for a file far beyond anything the game writes (docs/FUZZING.md).
#   fuzz/big-plist.py OUT [KEYS]
import sys


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: fuzz/big-plist.py OUT [KEYS]")
    keys = int(sys.argv[2]) if len(sys.argv) == 3 else 3_000_000
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n')
        for record in range(20):
            out.write(f"\t<key>data_{record}</key>\n\t<dict>\n"
                      "\t\t<key>ゲーム数</key>\n\t\t<integer>12</integer>\n\t</dict>\n")
        out.write("\t<key>data_20</key>\n\t<dict>\n")
        # Written in slices: a list of three million lines at once would cost the generator
        # more memory than the file.
        step = 100_000
        for first in range(0, keys, step):
            out.write("".join(f"\t\t<key>k{k:07d}</key>\n\t\t<integer>{k % 100}</integer>\n"
                              for k in range(first, min(keys, first + step))))
        out.write("\t</dict>\n</dict>\n</plist>\n")


if __name__ == "__main__":
    main()
