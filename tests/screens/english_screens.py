#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Every screen of the contact sheet (docs/screens.py), played in English on a 390 x 844 phone:
no text the game shows may be Japanese, and none may run out of its box (the button it titles,
or the screen). The words inside pictures come from the catalogue too: the painters hold no
Japanese of their own.

    english_screens.py BUILD_DIR [OUT_DIR]

OUT_DIR (default: a temporary folder) keeps each screen's dump and picture to look at."""

import json
import os
import re
import shutil
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "docs"))
import screens  # noqa: E402

SIZE = (390, 844)
JAPANESE = re.compile("[\u3000-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uff00-\uffef]")
SLACK = 0.5  # points: text measured to the pixel may touch its box's edge


def texts_of(node, shown=True, box=None, out=None, path=""):
    """(path, text, bbox, box) of every shown text; `box` is the button a title belongs to."""
    out = [] if out is None else out
    # Hidden hides the subtree; the opacity dumped is the one drawn (cascading included).
    shown = shown and node.get("visible", True)
    here = path + "/" + (node.get("name") or node["type"])
    if node["type"] == "Button":
        box = node["bbox"]
    if shown and node.get("text") and node.get("opacity", 255) > 0:
        out.append((here, node["text"], node["bbox"], box if node["type"] != "Button" else None))
    for child in node.get("children", []):
        texts_of(child, shown, box, out, here)
    return out


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return x >= ox - SLACK and y >= oy - SLACK and x + w <= ox + ow + SLACK and y + h <= oy + oh + SLACK


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def painters_hold_no_japanese():
    faults = []
    folder = os.path.join(ROOT, "tools", "assets")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".py"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            for n, line in enumerate(f, 1):
                code = line.split("#", 1)[0]
                if JAPANESE.search(code):
                    faults.append("tools/assets/%s:%d: words of their own: %s" % (name, n, line.strip()))
    return faults


def main():
    build = sys.argv[1]
    keep = sys.argv[2] if len(sys.argv) > 2 else None
    out = keep or tempfile.mkdtemp(prefix="mk-english-")
    os.makedirs(out, exist_ok=True)
    game = os.path.join(build, "game", "movrik-kota")
    assets = os.path.join(build, "assets")
    seed_dir = tempfile.mkdtemp(prefix="mk-english-")
    try:
        template = screens.fresh_save(game, assets, seed_dir)
    finally:
        shutil.rmtree(seed_dir, ignore_errors=True)
    template["data_19"]["言語"] = "en"

    faults = painters_hold_no_japanese()
    screen = [0, 0, 576, 1024]  # the column that a phone's width shows whole
    seen = 0
    for state in screens.STATES:
        name, edits, script = state[:3]
        # Each picture the sheet takes is also dumped, and the dump is what is checked.
        dumped = "".join("dump %s\n%s\n" % (os.path.join(out, "%s-%s.json" % (name, ln.split()[1])), ln)
                         if ln.startswith("shot ") else ln + "\n" for ln in script.splitlines())
        screens.run_state(game, assets, template, (name, edits, dumped) + tuple(state[3:]), SIZE, out)
        for ln in dumped.splitlines():
            if not ln.startswith("dump "):
                continue
            path = ln.split()[1]
            if not os.path.exists(path):
                faults.append("%s: no dump %s" % (name, path))
                continue
            with open(path, encoding="utf-8") as f:
                tree = json.load(f)
            shot = os.path.basename(path)[:-5]
            for where, text, bbox, box in texts_of(tree):
                seen += 1
                if JAPANESE.search(text):
                    faults.append("%s: %s shows Japanese: %r" % (shot, where, text))
                if not overlaps(bbox, screen):
                    continue  # wholly off the screen (a page view's other pages): not shown
                if bbox[2] > 0 and not inside(bbox, box or screen):
                    faults.append("%s: %s %r at %s runs out of %s" % (shot, where, text, bbox,
                                                                       "its button " + str(box) if box else "the screen"))
    if seen == 0:
        faults.append("no text was checked: the states did not run")
    for f in faults:
        print(f)
    if not keep:
        shutil.rmtree(out, ignore_errors=True)
    print("%d texts on %d states checked, %d faults" % (seen, len(screens.STATES), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
