#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Builds the game's asset tree from assets/ (manifest, audio list, font table) and the painters
and synthesizer beside this file.

    build_assets.py --src assets --out BUILD/assets [--stamp FILE] [--jobs 4] [--only NAME...]

Files are written through a temporary name and renamed, and a file whose bytes did not change
is left alone, so readers never see half a file and timestamps only move on real changes."""

import argparse
import inspect
import json
import os
import shutil
import sys
import time
from multiprocessing import Pool

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import texts  # noqa: E402

# The search paths the game adds at start, in its order; every one exists in the tree.
SEARCH_PATHS = [
    "img", "img/AlertView_Parts", "img/Bonus_Parts", "img/Common_Parts", "img/Config_Parts",
    "img/Game_Parts", "img/Help_Parts", "img/Login_Parts", "img/Modal_Parts", "img/Pause_Parts",
    "img/Result_Parts", "img/StepMode_Parts", "img/Title_Parts", "img/Anime_Puchuuum", "img/Anime_Stop",
    "img/Anime_PushWord", "img/Icon", "bgm", "sounds", "data", "fonts", "res", "img/Indicator_Parts",
]


# Pictures the browser page shows instead of the desktop's (painters named "web:NAME"); they
# are written under WEB_FOLDER with the same folder and name, and the page's packer takes them.
WEB = "web:"
WEB_FOLDER = "web"


def read_manifest(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cols = line.split("\t")
            if len(cols) != 6:
                raise SystemExit("%s:%d: expected 6 tab-separated columns" % (path, n))
            kind, folder, name, w, h, scale = cols
            rows.append({"kind": kind, "folder": folder, "name": name,
                         "w": None if w == "-" else int(w), "h": None if h == "-" else int(h), "scale": scale})
    return rows


def read_tsv(path):
    with open(path, encoding="utf-8") as f:
        return [l.rstrip("\n").split("\t") for l in f if l.strip() and not l.startswith("#")]


def write_bytes(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    tmp = path + ".tmp%d" % os.getpid()
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def png_bytes(img):
    import io
    buf = io.BytesIO()
    img.save(buf, "PNG", optimize=False, compress_level=9)
    return buf.getvalue()


def variant_path(out, code, path):
    """Where language `code`'s copy of the tree's file `path` goes: lang/<code>/<same place>."""
    return os.path.join(out, "lang", code, os.path.relpath(path, out))


def write_variants(out, path, paint, data_of):
    """Paints in the default language into `path`, then once more for every language whose
    words in it differ, into that language's folder; a copy no longer needed is removed."""
    texts.use(texts.DEFAULT)
    write_bytes(path, data_of(paint()))
    keys = set(texts.used)
    for code in texts.languages()[1:]:
        target = variant_path(out, code, path)
        if keys and texts.differs(keys, code):
            texts.use(code)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            write_bytes(target, data_of(paint()))
        elif os.path.exists(target):
            os.remove(target)


def job_picture(args):
    name, w, h, path, out = args
    from pictures import PAINTERS
    fn = PAINTERS[name]
    name = name.removeprefix(WEB)
    params = inspect.signature(fn).parameters

    def paint():
        img = fn(w, h, name=name) if "name" in params else fn(w, h)
        if img.size != (w, h):
            raise SystemExit("%s: painted %s, manifest says %dx%d" % (name, img.size, w, h))
        return img

    write_variants(out, path, paint, lambda img: png_bytes(img.convert("RGBA")))
    return name


def job_captions(args):
    """Paints a picture once more for every caption in it, with that caption left out, in
    every language, into `folder`/<language>/<stem>.<n>.png, so that a test can tell on screen
    which pixels are the caption's. Returns rows (language, picture, n, face, size, text)."""
    name, w, h, folder = args
    from pictures import PAINTERS
    import paint as paints
    fn = PAINTERS[name]
    params = inspect.signature(fn).parameters
    rows = []
    for code in texts.languages():
        texts.use(code)
        paints.CAPTIONS.clear()
        fn(w, h, name=name) if "name" in params else fn(w, h)
        captions = list(paints.CAPTIONS)
        os.makedirs(os.path.join(folder, code), exist_ok=True)
        for n, (text, kind, size) in enumerate(captions):
            paints.CAPTIONS.clear()
            paints.LEAVE_OUT[0] = n
            try:
                img = fn(w, h, name=name) if "name" in params else fn(w, h)
            finally:
                paints.LEAVE_OUT[0] = -1
            write_bytes(os.path.join(folder, code, "%s.%d.png" % (name[:-len(".png")], n)),
                        png_bytes(img.convert("RGBA")))
            rows.append((code, name, n, kind, size, text.replace("\n", " ")))
    return rows


def job_help(args):
    folder, frames, out, web = args
    import help as helppages
    from PIL import Image
    pos, size = helppages.sheet_layout()
    entries = []

    def paint():
        sheet = Image.new("RGBA", size, (0, 0, 0, 0))
        entries.clear()
        for i, name in enumerate(frames):
            page = helppages.draw_page(i, web=web)
            sheet.paste(page, pos[i])
            entries.append((name, (pos[i][0], pos[i][1], page.size[0], page.size[1])))
        return sheet

    write_variants(out, os.path.join(folder, "Help.png"), paint, png_bytes)
    if web:
        return "web Help.png"
    # The sheet names its picture beside itself, so a language with its own picture has its own
    # copy of the (same) frame list too.
    plist = helppages.plist_text("Help.png", size, entries).encode()
    write_bytes(os.path.join(folder, "Help.plist"), plist)
    for code in texts.languages()[1:]:
        target = variant_path(out, code, os.path.join(folder, "Help.plist"))
        if os.path.exists(variant_path(out, code, os.path.join(folder, "Help.png"))):
            write_bytes(target, plist)
        elif os.path.exists(target):
            os.remove(target)
    return "Help.plist"


def job_sound(args):
    name, path = args
    import sounds
    tmp = path + ".tmp%d" % os.getpid()
    sounds.render(name, tmp)
    with open(tmp, "rb") as f:
        data = f.read()
    os.remove(tmp)
    write_bytes(path, data)
    return name


def copy_fonts(src, out):
    fonts_dir = os.path.join(out, "fonts")
    done = []
    for cols in read_tsv(os.path.join(src, "fonts.tsv")):
        name, source, package = cols[:3]
        how = ""
        if len(cols) > 3 and cols[3].startswith("condense="):
            # The counters need narrow digits: six of them at 92 points fit the display window.
            import condense
            factor = float(cols[3].split("=")[1])
            data = condense.condense(source, factor, "Movrik Counter")
            how = ", condensed to %d%% width and renamed Movrik Counter" % round(factor * 100)
        else:
            with open(source, "rb") as f:
                data = f.read()
        write_bytes(os.path.join(fonts_dir, name), data)
        with open("/usr/share/doc/%s/copyright" % package, "rb") as f:
            note = ("%s is %s from the Debian package %s%s.\n\n"
                    % (name, os.path.basename(source), package, how)).encode()
            write_bytes(os.path.join(fonts_dir, os.path.splitext(name)[0] + "-LICENSE.txt"), note + f.read())
        done.append(name)
    return done


ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512]


def write_theme_icons(out, icons, name):
    """The program's icon at the hicolor theme's usual sizes, shrunk from the 512-pixel one."""
    from PIL import Image
    src = Image.open(os.path.join(out, "res", "AppIcon.png")).convert("RGBA")
    for size in ICON_SIZES:
        folder = os.path.join(icons, "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        img = src if size == src.size[0] else src.resize((size, size), Image.LANCZOS)
        write_bytes(os.path.join(folder, name + ".png"), png_bytes(img))


def check_audio_list(doc, rows):
    """Every logical name maps to a file the manifest builds; raise otherwise."""
    files = {r["name"] for r in rows if r["kind"] in ("se", "bgm")}
    for table in ("BGM", "SE"):
        for key, val in doc[table].items():
            f = val[0] if isinstance(val, list) else val
            if f not in files:
                raise SystemExit("audio.json: %s %s maps to %s, which the manifest does not build" % (table, key, f))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--src", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--stamp")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--only", nargs="*", help="build only these names (for working on a picture)")
    ap.add_argument("--icons", help="also write the program's icon as a hicolor theme below this folder")
    ap.add_argument("--captions", help="also paint every picture without each of its captions below this "
                    "folder, with a list of the captions (for measuring them on screen)")
    ap.add_argument("--icon-name", default="app", help="file name of the theme icons, without .png")
    a = ap.parse_args()
    t0 = time.time()
    rows = read_manifest(os.path.join(a.src, "manifest.tsv"))
    for p in SEARCH_PATHS:
        os.makedirs(os.path.join(a.out, p), exist_ok=True)

    # Loaded before the pool starts, so every worker has the catalogues.
    texts.load(os.path.join(a.src, "text"))
    from pictures import PAINTERS
    import sounds
    jobs_pic, jobs_snd = [], []
    for r in rows:
        if a.only and r["name"] not in a.only:
            continue
        path = os.path.join(a.out, r["folder"], r["name"])
        if r["kind"] in ("picture", "frame") and r["name"] != "Help.png":
            if r["name"] not in PAINTERS:
                raise SystemExit("no painter for %s" % r["name"])
            jobs_pic.append((r["name"], r["w"], r["h"], path, a.out))
            if WEB + r["name"] in PAINTERS:
                # The page's variants have languages of their own below the web folder.
                web_root = os.path.join(a.out, WEB_FOLDER)
                web_path = os.path.join(web_root, r["folder"], r["name"])
                os.makedirs(os.path.dirname(web_path), exist_ok=True)
                jobs_pic.append((WEB + r["name"], r["w"], r["h"], web_path, web_root))
        elif r["kind"] in ("se", "bgm"):
            if r["name"] not in sounds.SE and r["name"] not in sounds.BGM:
                raise SystemExit("no sound for %s" % r["name"])
            jobs_snd.append((r["name"], path))
    help_frames = [r["name"] for r in rows if r["kind"] == "sheetframe" and r["folder"] == "Help.plist"]
    help_folder = next(os.path.join(a.out, r["folder"]) for r in rows if r["name"] == "Help.plist")

    with open(os.path.join(a.src, "audio.json"), "rb") as f:
        audio = f.read()
    check_audio_list(json.loads(audio), rows)
    write_bytes(os.path.join(a.out, "data", "audio.json"), audio)
    copy_fonts(a.src, a.out)

    # Longest jobs first so the pool stays busy to the end.
    order = sorted(jobs_snd, key=lambda j: j[0] in sounds.BGM, reverse=True)
    with Pool(max(1, a.jobs)) as pool:
        results = []
        for j in order:
            results.append(pool.apply_async(job_sound, (j,)))
        if not a.only or "Help.plist" in a.only:
            results.append(pool.apply_async(job_help, ((help_folder, help_frames, a.out, False),)))
            web_help = os.path.join(a.out, WEB_FOLDER, os.path.relpath(help_folder, a.out))
            os.makedirs(web_help, exist_ok=True)
            results.append(pool.apply_async(job_help, ((web_help, help_frames, os.path.join(a.out, WEB_FOLDER), True),)))
        for j in jobs_pic:
            results.append(pool.apply_async(job_picture, (j,)))
        captions = []
        if a.captions:
            for r in rows:
                if r["kind"] == "picture" and r["name"] in PAINTERS and (not a.only or r["name"] in a.only):
                    captions.append(pool.apply_async(job_captions, ((r["name"], r["w"], r["h"], a.captions),)))
        for r in results:
            r.get()
        if a.captions:
            lines = ["# language\tpicture\tcaption\tface\tsize (picture pixels)\ttext"]
            for c in captions:
                lines += ["\t".join(str(v) for v in row) for row in c.get()]
            write_bytes(os.path.join(a.captions, "captions.tsv"), ("\n".join(lines) + "\n").encode())
    if a.icons:
        write_theme_icons(a.out, a.icons, a.icon_name)
    if a.stamp:
        write_bytes(a.stamp, b"assets built\n")
    print("assets: %d pictures, %d sounds, help sheet, fonts and audio list in %.1f s"
          % (len(jobs_pic), len(jobs_snd), time.time() - t0))


if __name__ == "__main__":
    main()
