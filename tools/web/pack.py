#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Makes the browser page's folder from the game's asset tree and the program emscripten built.

    pack.py --assets BUILD/assets --program DIR/NAME.js --web web/ --src . --cache DIR --out PAGE

The asset tree is made small enough to download before the first frame, keeping every file
name the game asks for:
  - pictures are palette-reduced by pngquant where that looks the same (quality floor 85, and
    only when the file gets smaller), otherwise kept as they are;
  - music is OGG Vorbis; the audio list (data/audio.json) is the one place that names
    the files, so it is rewritten to the .ogg names; short sound effects stay WAV;
  - the fonts keep only the characters the game can show (its sources and data, and ASCII).
The tree is packed by emscripten's file packager into one data file. files.json lists what
the page downloads, with sizes for its progress bar."""

import argparse
import logging
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

FOLDERS = ["img", "bgm", "sounds", "data", "fonts", "res", "lang"]
PACKAGER = "/usr/share/emscripten/tools/file_packager.py"


def digest(path, extra=""):
    h = hashlib.sha1(extra.encode())
    with open(path, "rb") as f:
        h.update(f.read())
    return h.hexdigest()


def cached(cache, kind, src, make, extra=""):
    """Runs make(src, dst) once per distinct input; the result is kept in the cache folder."""
    os.makedirs(os.path.join(cache, kind), exist_ok=True)
    dst = os.path.join(cache, kind, digest(src, extra))
    if not os.path.exists(dst):
        tmp = dst + ".tmp%d" % os.getpid()
        make(src, tmp)
        os.replace(tmp, dst)
    return dst


def small_png(src, dst):
    r = subprocess.run(["pngquant", "--quality=85-100", "--speed", "1", "--strip", "--force",
                        "--output", dst, src], capture_output=True)
    # 99: the quality floor cannot be met; the picture stays as it is.
    if r.returncode != 0 or os.path.getsize(dst) >= os.path.getsize(src):
        shutil.copyfile(src, dst)


def ogg(src, dst):
    subprocess.run(["oggenc", "--quiet", "-q", "3", "-o", dst, src], check=True)


def write_page_texts(folder, out):
    """The page's own messages in every language of the game's catalogues, for page.js: it
    shows them before the program has loaded."""
    texts = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith(".json"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                texts[name[:-5]] = {k: v for k, v in json.load(f).items() if k.startswith("page.")}
    with open(out, "w", encoding="utf-8") as f:
        f.write("// Generated from assets/text by tools/web/pack.py.\nwindow.mkTexts = ")
        json.dump(texts, f, ensure_ascii=False, indent=1, sort_keys=True)
        f.write(";\n")


def used_characters(src_root, assets):
    """Every character in the game's sources and data files, plus printable ASCII."""
    chars = set(chr(c) for c in range(0x20, 0x7F))
    texts = []
    for top in ("game", "engine"):
        for dirpath, _, files in os.walk(os.path.join(src_root, top)):
            texts += [os.path.join(dirpath, f) for f in files if f.endswith((".cpp", ".h"))]
    for dirpath, _, files in os.walk(assets):
        texts += [os.path.join(dirpath, f) for f in files if f.endswith((".json", ".plist", ".txt", ".tsv"))
                  and not f.endswith("-LICENSE.txt")]
    for dirpath, _, files in os.walk(os.path.join(src_root, "assets")):
        texts += [os.path.join(dirpath, f) for f in files if f.endswith((".json", ".tsv"))]
    for path in texts:
        with open(path, encoding="utf-8", errors="ignore") as f:
            chars.update(f.read())
    # The replacement character and the ellipsis a cut label may end in.
    chars.update("\ufffd\u2026")
    return "".join(sorted(c for c in chars if c >= " "))


def subset_font(chars):
    def make(src, dst):
        from fontTools import subset
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.name_languages = ["*"]
        options.notdef_outline = True
        options.glyph_names = False
        font = subset.load_font(src, options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(text=chars)
        subsetter.subset(font)
        subset.save_font(font, dst, options)
    return make


def icon(assets, size, dst):
    """The title's logo on its background, square, for the home screen."""
    from PIL import Image
    bg = Image.open(os.path.join(assets, "img/Title_Parts/Title_Image_Bg.png")).convert("RGBA")
    side = min(bg.size)
    bg = bg.crop(((bg.width - side) // 2, (bg.height - side) // 2,
                  (bg.width + side) // 2, (bg.height + side) // 2)).resize((size, size), Image.LANCZOS)
    logo = Image.open(os.path.join(assets, "img/Title_Parts/Image_Logo.png")).convert("RGBA")
    # Inside the safe circle of a maskable icon (80% of the side).
    w = int(size * 0.72)
    h = int(logo.height * w / logo.width)
    logo = logo.resize((w, h), Image.LANCZOS)
    bg.alpha_composite(logo, ((size - w) // 2, (size - h) // 2))
    bg.convert("RGB").save(dst, "PNG", optimize=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", required=True)
    ap.add_argument("--program", required=True)
    ap.add_argument("--web", required=True)
    ap.add_argument("--src", required=True)
    ap.add_argument("--cache", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    # The subsetter names every table it drops; none of them matter to FreeType.
    logging.getLogger("fontTools").setLevel(logging.ERROR)

    stage = os.path.join(a.cache, "stage")
    shutil.rmtree(stage, ignore_errors=True)
    chars = used_characters(a.src, a.assets)
    jobs = []
    with ThreadPoolExecutor(max_workers=min(6, os.cpu_count() or 1)) as pool:
        for folder in FOLDERS:
            for dirpath, _, files in os.walk(os.path.join(a.assets, folder)):
                for name in files:
                    if ".tmp" in name:
                        continue
                    src = os.path.join(dirpath, name)
                    rel = os.path.relpath(src, a.assets)
                    dst = os.path.join(stage, rel)
                    os.makedirs(os.path.dirname(dst), exist_ok=True)
                    if name.endswith(".png"):
                        jobs.append((pool.submit(cached, a.cache, "png", src, small_png), dst))
                    elif rel.startswith("bgm/") and name.endswith(".wav"):
                        jobs.append((pool.submit(cached, a.cache, "ogg", src, ogg), dst[:-4] + ".ogg"))
                    elif name.endswith((".ttf", ".otf")):
                        jobs.append((pool.submit(cached, a.cache, "font", src, subset_font(chars), chars), dst))
                    elif rel == os.path.join("data", "audio.json"):
                        with open(src, encoding="utf-8") as f:
                            doc = json.load(f)
                        for key, val in doc["BGM"].items():
                            if isinstance(val, list):
                                val[0] = re.sub(r"\.wav$", ".ogg", val[0])
                            else:
                                doc["BGM"][key] = re.sub(r"\.wav$", ".ogg", val)
                        with open(dst, "w", encoding="utf-8") as f:
                            json.dump(doc, f, ensure_ascii=False, indent=1)
                    else:
                        shutil.copyfile(src, dst)
        for future, dst in jobs:
            shutil.copyfile(future.result(), dst)

    os.makedirs(a.out, exist_ok=True)
    base = os.path.splitext(os.path.basename(a.program))[0]
    data = base + ".data"
    subprocess.run([sys.executable, PACKAGER, os.path.join(a.out, data), "--preload",
                    stage + "@/assets", "--js-output=" + os.path.join(a.out, data + ".js"),
                    ], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for ext in (".js", ".wasm"):
        shutil.copyfile(os.path.splitext(a.program)[0] + ext, os.path.join(a.out, base + ext))
    for name in ("index.html", "page.js", "manifest.webmanifest"):
        shutil.copyfile(os.path.join(a.web, name), os.path.join(a.out, name))
    write_page_texts(os.path.join(a.src, "assets", "text"), os.path.join(a.out, "page-texts.js"))
    for size in (192, 512):
        icon(a.assets, size, os.path.join(a.out, "icon-%d.png" % size))
    size = lambda n: os.path.getsize(os.path.join(a.out, n))
    listing = {"program": base + ".js",
               "wasm": {"name": base + ".wasm", "size": size(base + ".wasm")},
               "data": {"name": data, "size": size(data), "loader": data + ".js"}}
    with open(os.path.join(a.out, "files.json"), "w") as f:
        json.dump(listing, f, indent=1)
    total = sum(size(n) for n in os.listdir(a.out) if n != "files.json")
    print("web page: %s, %.2f MB to download (program %.2f MB, assets %.2f MB)"
          % (a.out, total / 1048576, size(base + ".wasm") / 1048576, size(data) / 1048576))


if __name__ == "__main__":
    main()
