#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Contact sheet of the built asset tree: every picture of the manifest as a labelled thumbnail
on a checkerboard (so transparency shows), the help sheet's frames, and a line in each font.

    /usr/bin/python3 docs/contact_sheet.py [BUILD/assets] [OUT.png]

Defaults: build/release/assets and docs/contact_sheet.png (not committed: it is generated)."""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CELL_W, CELL_H, THUMB = 220, 240, 200
COLS = 8


def checker(w, h, s=10):
    img = Image.new("RGBA", (w, h), (60, 60, 66, 255))
    d = ImageDraw.Draw(img)
    for y in range(0, h, s):
        for x in range(0, w, s):
            if (x // s + y // s) % 2:
                d.rectangle([x, y, x + s - 1, y + s - 1], fill=(90, 90, 98, 255))
    return img


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "release", "assets")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "contact_sheet.png")
    rows = []
    with open(os.path.join(ROOT, "assets", "manifest.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                rows.append(line.rstrip("\n").split("\t"))
    items = []
    for kind, folder, name, w, h, scale in rows:
        if kind in ("picture", "frame"):
            items.append((os.path.join(assets, folder, name), name, "%s  x%s" % (folder.replace("img/", ""), scale)))
    label_font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12)
    fonts_dir = os.path.join(assets, "fonts")
    font_names = sorted(n for n in os.listdir(fonts_dir) if n.endswith(".ttf"))
    n_rows = (len(items) + COLS - 1) // COLS
    sheet_h = n_rows * CELL_H + 60 * len(font_names) + 40
    sheet = Image.new("RGBA", (COLS * CELL_W, sheet_h), (24, 24, 28, 255))
    d = ImageDraw.Draw(sheet)
    for i, (path, name, info) in enumerate(items):
        x, y = (i % COLS) * CELL_W, (i // COLS) * CELL_H
        cell = checker(THUMB, THUMB)
        if os.path.exists(path):
            img = Image.open(path).convert("RGBA")
            img.thumbnail((THUMB, THUMB), Image.LANCZOS)
            cell.alpha_composite(img, ((THUMB - img.size[0]) // 2, (THUMB - img.size[1]) // 2))
            size = "%dx%d" % Image.open(path).size
        else:
            ImageDraw.Draw(cell).text((10, 90), "MISSING", fill=(255, 0, 0, 255), font=label_font)
            size = "?"
        sheet.alpha_composite(cell, (x + 10, y + 6))
        d.text((x + 10, y + THUMB + 8), name, fill=(240, 240, 240, 255), font=label_font)
        d.text((x + 10, y + THUMB + 22), "%s  %s" % (size, info), fill=(160, 160, 170, 255), font=label_font)
    y = n_rows * CELL_H + 20
    for n in font_names:
        sample = "%s  0123456789  Mode : 1/98304  現在のモード 引くのです" % n
        if n.startswith("DigitalCNT"):
            sample = "188888  88888888  0123456789"
        f = ImageFont.truetype(os.path.join(fonts_dir, n), 36)
        d.text((20, y), sample, fill=(255, 230, 160, 255), font=f)
        y += 60
    sheet.convert("RGB").save(out)
    print(out)


if __name__ == "__main__":
    main()
