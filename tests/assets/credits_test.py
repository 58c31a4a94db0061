#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The credits page names every font the game ships (assets/fonts.tsv) or paints its pictures
with (tools/assets/paint.py), and every library the program links (the pkg-config modules of
CMakeLists.txt) or the page builds (tools/web/libs.sh), each with its licence, and reads as
credits: no note meant for developers.

    credits_test.py SOURCE_DIR"""

import os
import re
import subprocess
import sys

src = sys.argv[1]
sys.path.insert(0, os.path.join(src, "tools", "assets"))
import help as helppages  # noqa: E402

LICENCE = re.compile(r"(License|OFL|CC BY)")
# pkg-config module -> the Debian source package it comes from.
MODULES = {"sdl2": "libsdl2", "SDL2_image": "libsdl2-image", "SDL2_ttf": "libsdl2-ttf",
           "SDL2_mixer": "libsdl2-mixer", "pugixml": "pugixml", "libpng": "libpng1.6"}

import texts  # noqa: E402

faults = []
credited = {}
# The page is painted in every language of the catalogues: each one must read as credits.
texts.load(os.path.join(src, "assets", "text"))
for code in texts.languages():
    texts.use(code)
    for _, _, lines in helppages.credit_blocks():
        for text, packages in lines:
            if not LICENCE.search(text):
                faults.append("the %s line %r names no licence" % (code, text))
            if re.search(r"folder|フォルダ|TODO|see the", text):
                faults.append("the %s line %r is a note, not a credit" % (code, text))
            for p in packages:
                credited[p] = text

wanted = set()
with open(os.path.join(src, "assets", "fonts.tsv"), encoding="utf-8") as f:
    wanted |= {l.rstrip("\n").split("\t")[2] for l in f if l.strip() and not l.startswith("#")}
import paint  # noqa: E402
for path in paint.FONT_FILES.values():
    owner = subprocess.run(["dpkg-query", "-S", path], capture_output=True, text=True).stdout
    if owner:
        wanted.add(owner.split(":")[0])
with open(os.path.join(src, "CMakeLists.txt"), encoding="utf-8") as f:
    for line in f:
        if "pkg_check_modules" in line:
            for word in line.split():
                if word in MODULES:
                    wanted.add(MODULES[word])
with open(os.path.join(src, "tools", "web", "libs.sh"), encoding="utf-8") as f:
    m = re.search(r"^sources=\((.*?)\)", f.read(), re.S | re.M)
    wanted |= {w.split("=")[0] for w in m.group(1).split()} if m else set()
wanted.add("emscripten")

for p in sorted(wanted - set(credited)):
    faults.append("nothing on the credits page credits %s" % p)
for f in faults:
    print("credits: " + f, file=sys.stderr)
sys.exit(1 if faults else 0)
