#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Every screen and state of the game, rendered by the game itself in script mode at two screen
shapes (576 x 1024, the narrow column, and 768 x 1024, the full design width), into one
labelled contact sheet to look at.

    /usr/bin/python3 docs/screens.py [--lang CODE] [--size WxH] [BUILD_DIR] [OUT.png]

BUILD_DIR defaults to build/release (the game and its asset tree); OUT to docs/screens.png
(generated, not committed). --lang shows the game in another language (en), --size one other
screen shape (390x844, a phone). The single frames are kept beside it in OUT's stem + "/". Each
state starts from a fresh save file shaped for it (a mode unlocked, an item waiting for its
announcement, a STEP-UP step one game from its limit, ...), so every run shows the same."""

import os
import plistlib
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZES = ((576, 1024), (768, 1024))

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
                                            "shot freeze-2\nwait 1.5\nshot freeze-3\n"),
    ("result", [mode(1), no_review_reward], PLAY + PRESSES + RESULT + "shot result\nwait 2.2\nshot result-buttons\n"),
    ("result-chain", [step_up_final_step], PLAY + MISSION_OK + "tap 288 360\nwait 0.2\ntap 288 360\n" + RESULT
                                           + "wait 1.8\nshot result-announcement\nwait 1.5\n"
                                           "tapnode BTN_CLOSE_RV\nwait 0.1\nshot result-between\nwait 2\n"
                                           "shot result-announcement-2\nwait 1.5\ntapnode BTN_CLOSE_RV\nwait 1.5\n"
                                           "shot result-review\n", 9),  # a seed that clears it
]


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
            lines.append(ln)
        lines.append("quit")
        with open(os.path.join(work, "script.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run([game, "--headless", "--seed", str(seed), "--size", tag, "--assets", assets, "--data-dir", work,
                        "--script", os.path.join(work, "script.txt")], stdout=subprocess.DEVNULL)
        return [(shot, size, path) for shot, path in shots]
    finally:
        shutil.rmtree(work, ignore_errors=True)


def contact_sheet(shots, out):
    label_font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 14)
    scale = 0.375
    by_name = {}
    for shot, size, path in shots:
        by_name.setdefault(shot, {})[size] = path
    cell_w = int(sum(w for w, _ in SIZES) * scale) + 30
    cell_h = int(1024 * scale) + 26
    cols = 4
    rows = (len(by_name) + cols - 1) // cols
    sheet = Image.new("RGB", (cols * cell_w + 10, rows * cell_h + 10), (34, 34, 40))
    d = ImageDraw.Draw(sheet)
    for i, (shot, paths) in enumerate(by_name.items()):
        x0, y0 = 10 + (i % cols) * cell_w, 10 + (i // cols) * cell_h
        x = x0
        for size in SIZES:
            if size in paths and os.path.exists(paths[size]):
                im = Image.open(paths[size]).convert("RGB")
                im = im.resize((int(im.size[0] * scale), int(im.size[1] * scale)), Image.LANCZOS)
                sheet.paste(im, (x, y0))
            x += int(size[0] * scale) + 8
        d.text((x0, y0 + int(1024 * scale) + 4), shot, fill=(235, 235, 235), font=label_font)
    sheet.save(out)


def main():
    global SIZES
    args = sys.argv[1:]
    language = None
    if "--lang" in args:  # the game in another language than its default
        i = args.index("--lang")
        language = args[i + 1]
        del args[i:i + 2]
    if "--size" in args:  # one screen shape instead of the two
        i = args.index("--size")
        SIZES = (tuple(int(v) for v in args[i + 1].split("x")),)
        del args[i:i + 2]
    build = args[0] if len(args) > 0 else os.path.join(ROOT, "build", "release")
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
    jobs = [(s, size) for s in STATES for size in SIZES]
    with ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda j: run_state(game, assets, template, j[0], j[1], out_dir), jobs))
    shots = [s for r in results for s in r]
    contact_sheet(shots, out)
    print("%s: %d pictures of %d states" % (out, len(shots), len(STATES)))


if __name__ == "__main__":
    main()
