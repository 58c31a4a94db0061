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
  - the fonts keep only the characters the game can show (its sources and data, and ASCII),
    and being changed they are renamed (the IPA Font License and the OFL reserve the
    originals' names), with where the original comes from in their description.
The tree is split into packs in the order the player needs them: what the splash shows (with
its font and the data files) comes before the first frame; then the title's and the login
bonus's pictures with the other fonts, the side pieces a wide screen shows, the menus' and the buttons' sounds, the play screen's, the freeze's, and the music
last. A pack is its files end to end; music, compressed already, stays one file a piece, so
that a host compressing packs does not compress it again. files.json lists the packs in that
order with every file's place, size and picture size (so that a picture not yet there is laid
out at its size and waited for), the program's files with sizes for the progress bar, and the
versions of the libraries built into it; NOTICE.txt credits those libraries and fonts and
holds every licence's text."""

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

# The packs after the first, in the order they are fetched, by the folders they take; what no
# rule names comes with the menus, early. The first pack holds what the splash shows: its
# picture, the pieces above and below it on a tall screen, and the font of its version line.
FIRST = ("data/", "fonts/Bodoni72-Book.ttf", "res/Default-768x1024", "res/Default_Surround_T",
         "res/Default_Surround_B")
# What the title and the login bonus over it show, the other fonts with it, comes first after
# the first frame, while the splash shows (it would hold the splash's first frame back by as
# long as the splash lasts on a slow network; the splash waits for the fonts before it makes the
# title); then the splash's and the title's side pieces, which only a screen wider than the
# pictures shows.
SIDES = ("res/Default_Surround_L", "res/Default_Surround_R", "img/Title_Parts/Title_Image_Surround_L",
         "img/Title_Parts/Title_Image_Surround_R")
LATER = [("title", ("img/Title_Parts/", "fonts/", "img/Login_Parts/", "img/Bonus_Parts/",
                    "img/Common_Parts/")),
         ("sides", SIDES),
         ("menus", ()),
         ("play", ("img/Game_Parts/", "img/Pause_Parts/", "img/Result_Parts/", "img/StepMode_Parts/",
                   "img/Anime_Stop/", "img/Indicator_Parts/", "sounds/Movrik_SE_", "sounds/SE_Puchu_",
                   "sounds/Turbo_")),
         ("freeze", ("img/Anime_Puchuuum/", "img/Anime_PushWord/"))]


def pack_of(rel):
    """(group, language) of a staged file: the group is "start", a LATER name or "music"; a
    language's variant of a file goes in a pack of its own beside its group's, fetched with it
    for a player of that language and last for any other."""
    rel = rel.replace(os.sep, "/")
    m = re.match(r"lang/([^/]+)/(.*)", rel)
    lang, plain = (m.group(1), m.group(2)) if m else ("", rel)
    if plain.startswith("bgm/"):
        return "music", lang
    if plain.endswith("-LICENSE.txt"):
        return "menus", lang
    if plain.startswith(FIRST):
        return "start", lang
    if plain.startswith(SIDES):
        return "sides", lang
    for name, prefixes in LATER:
        if prefixes and plain.startswith(prefixes):
            return name, lang
    return "menus", lang


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return 0, 0
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def write_packs(stage, out, base):
    """The packs and the music files in the page folder; their listing for files.json."""
    groups = {}
    for dirpath, _, files in os.walk(stage):
        for name in files:
            rel = os.path.relpath(os.path.join(dirpath, name), stage).replace(os.sep, "/")
            groups.setdefault(pack_of(rel), []).append(rel)
    packs = []

    def entry(rel, offset):
        size = os.path.getsize(os.path.join(stage, rel))
        w, h = png_size(os.path.join(stage, rel)) if rel.endswith(".png") else (0, 0)
        return [rel, offset, size, w, h]

    langs = sorted({lang for _, lang in groups if lang})
    for group in ["start"] + [n for n, _ in LATER]:
        for lang in [""] + langs:
            if lang and (group, lang) not in groups:
                continue
            files, offset = [], 0
            pack = "%s-%s%s.data" % (base, group, "-" + lang if lang else "")
            with open(os.path.join(out, pack), "wb") as blob:
                for rel in sorted(groups.get((group, lang), [])):
                    files.append(entry(rel, offset))
                    with open(os.path.join(stage, rel), "rb") as f:
                        blob.write(f.read())
                    offset += files[-1][2]
            packs.append({"name": pack, "size": offset, "files": files, "group": group})
            if lang:
                packs[-1]["lang"] = lang
    # The title's music first: it is the first the player hears.
    music = sorted((r for (g, _), rels in groups.items() if g == "music" for r in rels),
                   key=lambda r: (not r.endswith("/title.ogg"), r))
    os.makedirs(os.path.join(out, "music"), exist_ok=True)
    for rel in music:
        name = "music/" + os.path.basename(rel)
        shutil.copyfile(os.path.join(stage, rel), os.path.join(out, name))
        packs.append({"name": name, "size": os.path.getsize(os.path.join(out, name)),
                      "files": [entry(rel, 0)], "group": "music"})
    return packs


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


def read_fonts_tsv(src_root):
    """{file name: (original path, Debian package)} of assets/fonts.tsv."""
    with open(os.path.join(src_root, "assets", "fonts.tsv"), encoding="utf-8") as f:
        rows = [l.rstrip("\n").split("\t") for l in f if l.strip() and not l.startswith("#")]
    return {r[0]: (r[1], r[2]) for r in rows}


def subset_name(name):
    """The subset's family: the game's file name for it, which names none of the originals."""
    return "Movrik Page " + re.sub(r"[-_ ]+", " ", os.path.splitext(name)[0]).strip()


def subset_font(chars, name, origin):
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
        family = subset_name(name)
        original = font["name"].getDebugName(4) or os.path.basename(origin[0])
        described = False
        for rec in font["name"].names:
            if rec.nameID in (1, 16):
                rec.string = family
            elif rec.nameID in (3, 4):
                rec.string = family + " Regular"
            elif rec.nameID == 6:
                rec.string = family.replace(" ", "") + "-Regular"
            elif rec.nameID in (17, 18, 21, 22):
                rec.string = "Regular"
            elif rec.nameID == 10:
                described = True
        text = ("A subset of %s (%s in Debian's %s), keeping only the characters Movrik KOTA "
                "shows; the original is in that package." % (original, origin[0], origin[1]))
        for rec in list(font["name"].names):
            if rec.nameID == 10:
                rec.string = text
        if not described:
            font["name"].setName(text, 10, 3, 1, 0x409)
        subset.save_font(font, dst, options)
    return make


NOTICE_HEAD = """Movrik KOTA in a browser: what the page is made of

The game's code is under the MIT licence and its pictures, sounds and music under CC BY 4.0
(Movrik KOTA developers). The program (movrik-kota-web.wasm and .js) links these libraries,
built from the source packages of the Debian archive named here:

%s

The page's fonts are subsets of these fonts, renamed as their licences ask of a changed font:

%s

Below, in Debian's machine-readable format, is the copyright and licence of every file of the
page (paths under web-page/) and of the game's packages, with each licence's full text.

"""
LIBRARIES = {"libsdl2": "SDL2 (zlib licence)", "libsdl2-image": "SDL2_image, with stb_image (zlib licence; stb_image MIT)",
             "libsdl2-mixer": "SDL2_mixer, with stb_vorbis (zlib licence; stb_vorbis MIT)",
             "libsdl2-ttf": "SDL2_ttf (zlib licence)", "freetype": "FreeType (FreeType License)",
             "libpng1.6": "libpng (libpng licence)", "zlib": "zlib (zlib licence)",
             "pugixml": "pugixml (MIT)", "nlohmann-json3": "JSON for Modern C++, by Niels Lohmann (MIT)"}


def library_versions(libs):
    """{Debian source: version} that tools/web/libs.sh recorded."""
    path = os.path.join(libs, "versions.txt") if libs else ""
    if not path or not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8") as f:
        return dict(l.split() for l in f if l.strip())


def notice(src_root, versions, fonts):
    libs = ["  %s: %s %s" % (LIBRARIES.get(k, k), k, v) for k, v in sorted(versions.items())]
    libs.append("  Emscripten's runtime and the C and C++ libraries it links (MIT; LLVM's libc++,"
                " Apache-2.0 with LLVM exception): %s" % emscripten_version())
    faces = ["  %-22s %s: %s, from Debian's %s" % (name, subset_name(name), os.path.basename(orig), pkg)
             for name, (orig, pkg) in sorted(fonts.items())]
    with open(os.path.join(src_root, "debian", "copyright"), encoding="utf-8") as f:
        return NOTICE_HEAD % ("\n".join(libs), "\n".join(faces)) + f.read()


def emscripten_version():
    r = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "emscripten"], capture_output=True, text=True)
    return "emscripten " + (r.stdout.strip() or "?")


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


def offline_worker(web, out):
    """sw.js with this build's version and every file of the page, so that it keeps them all.
    The version is the digest of the files: an unchanged build keeps the phone's cache."""
    names = sorted(os.path.relpath(os.path.join(d, n), out).replace(os.sep, "/")
                   for d, _, files in os.walk(out) for n in files
                   if n != "sw.js" and not n.startswith("."))
    h = hashlib.sha1()
    for n in names:
        h.update(n.encode() + b"\0")
        with open(os.path.join(out, n), "rb") as f:
            h.update(hashlib.sha1(f.read()).digest())
    files = [[n, os.path.getsize(os.path.join(out, n))] for n in names]
    with open(os.path.join(web, "sw.js"), encoding="utf-8") as f:
        text = f.read()
    text = text.replace('"@VERSION@"', json.dumps(h.hexdigest()[:16]))
    text = text.replace('"@FILES@"', json.dumps(files))
    with open(os.path.join(out, "sw.js"), "w", encoding="utf-8") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", required=True)
    ap.add_argument("--program", required=True)
    ap.add_argument("--web", required=True)
    ap.add_argument("--src", required=True)
    ap.add_argument("--cache", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--libs", help="the prefix tools/web/libs.sh built (its versions.txt)")
    a = ap.parse_args()
    # The subsetter names every table it drops; none of them matter to FreeType.
    logging.getLogger("fontTools").setLevel(logging.ERROR)

    stage = os.path.join(a.cache, "stage")
    shutil.rmtree(stage, ignore_errors=True)
    chars = used_characters(a.src, a.assets)
    fonts = read_fonts_tsv(a.src)
    jobs = []
    with ThreadPoolExecutor(max_workers=min(6, os.cpu_count() or 1)) as pool:
        for folder in FOLDERS:
            for dirpath, _, files in os.walk(os.path.join(a.assets, folder)):
                for name in files:
                    if ".tmp" in name:
                        continue
                    src = os.path.join(dirpath, name)
                    rel = os.path.relpath(src, a.assets)
                    # The page's own variant of a picture, where the build paints one.
                    if os.path.exists(os.path.join(a.assets, "web", rel)):
                        src = os.path.join(a.assets, "web", rel)
                    dst = os.path.join(stage, rel)
                    os.makedirs(os.path.dirname(dst), exist_ok=True)
                    if name.endswith(".png"):
                        jobs.append((pool.submit(cached, a.cache, "png", src, small_png), dst))
                    elif rel.startswith("bgm/") and name.endswith(".wav"):
                        jobs.append((pool.submit(cached, a.cache, "ogg", src, ogg), dst[:-4] + ".ogg"))
                    elif name.endswith((".ttf", ".otf")):
                        origin = fonts.get(name, (name, "?"))
                        jobs.append((pool.submit(cached, a.cache, "font", src, subset_font(chars, name, origin),
                                                 "renamed " + name + chars), dst))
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

    # A page folder of an earlier build may hold packs this one no longer makes.
    shutil.rmtree(a.out, ignore_errors=True)
    os.makedirs(a.out, exist_ok=True)
    base = os.path.splitext(os.path.basename(a.program))[0]
    packs = write_packs(stage, a.out, base)
    for ext in (".js", ".wasm"):
        shutil.copyfile(os.path.splitext(a.program)[0] + ext, os.path.join(a.out, base + ext))
    for name in ("index.html", "page.js", "manifest.webmanifest"):
        shutil.copyfile(os.path.join(a.web, name), os.path.join(a.out, name))
    write_page_texts(os.path.join(a.src, "assets", "text"), os.path.join(a.out, "page-texts.js"))
    for size in (192, 512):
        icon(a.assets, size, os.path.join(a.out, "icon-%d.png" % size))
    versions = library_versions(a.libs)
    with open(os.path.join(a.out, "NOTICE.txt"), "w", encoding="utf-8") as f:
        f.write(notice(a.src, versions, fonts))
    size = lambda n: os.path.getsize(os.path.join(a.out, n))
    listing = {"program": {"name": base + ".js", "size": size(base + ".js")},
               "wasm": {"name": base + ".wasm", "size": size(base + ".wasm")},
               "packs": packs,
               "notice": "NOTICE.txt",
               "libraries": versions}
    with open(os.path.join(a.out, "files.json"), "w") as f:
        json.dump(listing, f, indent=1)
    offline_worker(a.web, a.out)
    first = size(base + ".wasm") + size(base + ".js") + packs[0]["size"]  # for a Japanese player
    total = sum(p["size"] for p in packs) + size(base + ".wasm") + size(base + ".js")
    print("web page: %s, %.2f MB before the first frame (program %.2f MB, first pack %.2f MB), "
          "%.2f MB in all" % (a.out, first / 1048576, size(base + ".wasm") / 1048576,
                              packs[0]["size"] / 1048576, total / 1048576))


if __name__ == "__main__":
    main()
