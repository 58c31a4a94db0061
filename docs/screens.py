#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Every screen and state of the game, rendered by the game itself in script mode at eight screen
shapes (phones tall and small, the 9:16 column, the full design width, tablets and desktops in
landscape), into one labelled contact sheet to look at: a row per picture, a column per shape.

    /usr/bin/python3 docs/screens.py [BUILD_DIR] [OUT.png] [--sizes 390x844,1920x1080] [--only title,modes] [--lang en]

BUILD_DIR defaults to build/release (the game and its asset tree); OUT to docs/screens.png
(generated, not committed); --lang shows the game in another language (en). The single frames are kept beside it in OUT's stem + "/". Each
state starts from a fresh save file shaped for it (a mode unlocked, an item waiting for its
announcement, a STEP-UP step one game from its limit, ...), so every run shows the same.
--sizes and --only narrow a run to some shapes and states while working on one screen."""

import os
import plistlib
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Pixel sizes of the screens looked at: phones at 9:19.5 and 9:20, the 9:16 column, the full
# design width, tablets and desktops in landscape, and the smallest phone.
SIZES = ((390, 844), (360, 800), (576, 1024), (768, 1024), (1024, 768), (1366, 768), (1920, 1080),
         (270, 480))

START = "wait 3.5\n"  # splash, then the title has settled
PLAY = START + "tap 288 440\nwait 1.5\n"  # the title's START, the cross-fade into play
MENU = "swipe 288 915 288 600 0.3\nwait 1.2\n"
PRESSES = "".join("tap 288 360\nwait 0.05\n" for _ in range(12))


def mode(m):
    def edit(p):
        p["data_19"]["ゲームモード"] = m
        p["data_%d" % m]["解放"] = 1
    return edit


def item_waiting(p):
    p["data_20"]["「1/2~512モード」"] = 1


def no_review_reward(p):
    p["data_20"]["「オートレバー10」"] = 2


def login_due(p):
    p["data_19"]["最終ログイン時間"] = 0


def big_counts(p):
    p["data_0"]["ゲーム数"] = 1234567
    p["data_0"]["総回転数"] = 98765432


def step_up_last_game(p):
    p["data_19"]["ゲームモード"] = 18
    p["data_18"]["解放"] = 1
    p["data_18"]["遊戯中かどうか"] = 1
    p["data_18"]["ゲーム数"] = 511


def step_up_final_step(p):
    # The ladder's last step (1/2 within 2 games): clearing it earns two items, announced on
    # the result one after the other, then the rewarded review prompt.
    p["data_19"]["ゲームモード"] = 18
    p["data_18"]["解放"] = 1
    p["data_18"]["遊戯中かどうか"] = 1
    p["data_18"]["現在のモード"] = 8


def many_modes(p):
    for m in (1, 2, 3, 5, 9, 13, 18):
        p["data_%d" % m]["解放"] = 1
    p["data_2"]["フリーズ回数"] = 3


def levers_unlocked(p):
    for k in ("「オートレバー5」", "「オートレバー10」"):
        p["data_20"][k] = 2


def turbo_on(p):
    p["data_19"]["オートターボBOOL"] = 1


MISSION_OK = "wait 1.5\ntapnode BTN_CLOSE_MV\nwait 1\n"
RESULT = "wait 6\ntap 288 500\nwait 0.5\ntap 288 500\nwait 1.4\n"

# (name, save edits, script): each script's "shot NAME" lines become the sheet's pictures.
STATES = [
    ("startup", [], "wait 0.6\nshot splash\n"),
    ("title", [], START + "shot title\n"),
    ("modes", [many_modes], START + "tapnode #7\nwait 1\nshot mode-list\n"),
    ("stats", [big_counts], START + "tapnode #8\nwait 1\nshot statistics\n"),
    ("settings", [levers_unlocked], START + "tapnode #3\nwait 1\nshot settings\n"),
    ("review", [], START + "tapnode #2\nwait 1\nshot review-plain\n"),
    ("quit", [], START + "key back\nwait 1\nshot quit-dialog\n"),
    ("help", [], START + "tapnode #6\nwait 1.5\nshot help-1\n"
                        + "".join("swipe 450 600 100 600 0.2\nwait 1\nshot help-%d\n" % i for i in range(2, 6))),
    ("login", [login_due], START + "wait 1\nshot login-bonus\n"),
    ("announce-title", [item_waiting], START + "wait 1.5\nshot announcement-title\n"),
    ("play", [big_counts], PLAY + "shot play-free\n" + MENU + "shot swipe-menu\n"
                                  "tapnode Btn_Swipe_Config\nwait 1\nshot menu-settings\n"),
    ("turbo", [turbo_on], PLAY + "down 288 360\nwait 0.4\nshot play-turbo\nup 288 360\n"),
    ("pause", [], PLAY + "key back\nwait 1\nshot pause\n"),
    ("mission", [mode(18)], PLAY + "wait 0.5\nshot mission\n" + MISSION_OK + "shot play-step-up\n"),
    ("gameover", [step_up_last_game], PLAY + MISSION_OK + "tap 288 360\nwait 2.5\nshot game-over\n"),
    ("freeze", [mode(1), no_review_reward], PLAY + PRESSES + "wait 0.6\nshot freeze-1\nwait 1.4\n"
                                            "shot freeze-2\nwait 0.1\nshot freeze-impact\n"
                                            "wait 0.15\nshot freeze-stop\nwait 1.25\nshot freeze-3\n"),
    ("result", [mode(1), no_review_reward], PLAY + PRESSES + RESULT + "shot result\nwait 2.2\nshot result-buttons\n"),
    ("result-chain", [step_up_final_step], PLAY + MISSION_OK + "tap 288 360\nwait 0.2\ntap 288 360\n" + RESULT
                                           + "wait 1.8\nshot result-announcement\nwait 1.5\n"
                                           "tapnode BTN_CLOSE_RV\nwait 0.1\nshot result-between\nwait 2\n"
                                           "shot result-announcement-2\nwait 1.5\ntapnode BTN_CLOSE_RV\nwait 1.5\n"
                                           "shot result-review\n", 9),  # a seed that clears it
]


def column_shift(size):
    """How far the 576-point column sits from the window's left edge at `size`: the scripts'
    x coordinates are written for the 576-point window and move with the column."""
    w, h = size
    return max(576.0, 1024.0 * w / h) / 2 - 288.0


def shifted(line, dx):
    words = line.split()
    if not words or not dx:
        return line
    xs = {"tap": (1,), "down": (1,), "move": (1,), "up": (1,), "swipe": (1, 3)}.get(words[0], ())
    for i in xs:
        words[i] = "%g" % (float(words[i]) + dx)
    return " ".join(words)


def fresh_save(game, assets, folder):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(START + "quit\n")  # past the title: the first day's bonus is taken
    subprocess.run([game, "--headless", "--seed", "7", "--assets", assets, "--data-dir", folder, "--script", f.name],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.remove(f.name)
    with open(os.path.join(folder, "Data_Mode.plist"), "rb") as f:
        return plistlib.load(f)


def run_state(game, assets, template, state, size, out_dir):
    name, edits, script = state[:3]
    seed = state[3] if len(state) > 3 else 7
    work = tempfile.mkdtemp(prefix="mk-screens-")
    try:
        save = plistlib.loads(plistlib.dumps(template))
        for e in edits:
            e(save)
        with open(os.path.join(work, "Data_Mode.plist"), "wb") as f:
            plistlib.dump(save, f)
        tag = "%dx%d" % size
        lines, shots = [], []
        for ln in script.splitlines():
            if ln.startswith("shot "):
                shot = ln.split()[1]
                path = os.path.join(out_dir, "%s-%s.png" % (shot, tag))
                shots.append((shot, path))
                ln = "shot " + path
            lines.append(shifted(ln, column_shift(size)))
        lines.append("quit")
        with open(os.path.join(work, "script.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run([game, "--headless", "--seed", str(seed), "--size", tag, "--assets", assets, "--data-dir", work,
                        "--script", os.path.join(work, "script.txt")], stdout=subprocess.DEVNULL)
        return [(shot, size, path) for shot, path in shots]
    finally:
        shutil.rmtree(work, ignore_errors=True)


def contact_sheet(shots, sizes, out):
    """A row per picture, its shapes side by side at one height, each labelled with its size."""
    label_font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 14)
    height = 300
    by_name = {}
    for shot, size, path in shots:
        by_name.setdefault(shot, {})[size] = path
    widths = [int(round(w * height / h)) for w, h in sizes]
    name_w = 150
    cell_w = name_w + sum(widths) + 8 * len(sizes)
    cell_h = height + 26
    sheet = Image.new("RGB", (cell_w + 10, len(by_name) * cell_h + 30), (34, 34, 40))
    d = ImageDraw.Draw(sheet)
    x = 10 + name_w
    for (w, h), cw in zip(sizes, widths):
        d.text((x, 8), "%dx%d" % (w, h), fill=(200, 200, 200), font=label_font)
        x += cw + 8
    for i, (shot, paths) in enumerate(by_name.items()):
        y0 = 30 + i * cell_h
        d.text((10, y0 + height // 2 - 8), shot, fill=(235, 235, 235), font=label_font)
        x = 10 + name_w
        for size, cw in zip(sizes, widths):
            if size in paths and os.path.exists(paths[size]):
                im = Image.open(paths[size]).convert("RGB").resize((cw, height), Image.LANCZOS)
                sheet.paste(im, (x, y0))
            x += cw + 8
    sheet.save(out)


def main():
    args, sizes, only, language = [], SIZES, None, None
    argv = sys.argv[1:]
    while argv:
        a = argv.pop(0)
        if a == "--sizes":
            sizes = tuple(tuple(int(v) for v in s.split("x")) for s in argv.pop(0).split(","))
        elif a == "--only":
            only = set(argv.pop(0).split(","))
        elif a == "--lang":  # the game in another language than its default
            language = argv.pop(0)
        else:
            args.append(a)
    build = args[0] if args else os.path.join(ROOT, "build", "release")
    out = args[1] if len(args) > 1 else os.path.join(ROOT, "docs", "screens.png")
    game = os.path.join(build, "game", "movrik-kota")
    assets = os.path.join(build, "assets")
    out_dir = os.path.splitext(out)[0]
    os.makedirs(out_dir, exist_ok=True)
    seed_dir = tempfile.mkdtemp(prefix="mk-screens-")
    try:
        template = fresh_save(game, assets, seed_dir)
        if language:
            template["data_19"]["言語"] = language
    finally:
        shutil.rmtree(seed_dir, ignore_errors=True)
    states = [s for s in STATES if only is None or s[0] in only]
    jobs = [(s, size) for s in states for size in sizes]
    with ThreadPoolExecutor(max_workers=6) as pool:
        results = list(pool.map(lambda j: run_state(game, assets, template, j[0], j[1], out_dir), jobs))
    shots = [s for r in results for s in r]
    contact_sheet(shots, sizes, out)
    print("%s: %d pictures of %d states" % (out, len(shots), len(states)))


if __name__ == "__main__":
    main()
