// SPDX-License-Identifier: MIT
// The web build in Debian's chromium, headless, driven over the DevTools protocol:
//
//   node tests/web/browser.mjs PAGE_DIR SHOTS_DIR
//
// A phone (390 x 844, touch) plays the journey: login bonus, start, lever until a freeze in
// the 1/2 mode, the result, back to the title, and the page's live region says each step; the
// save survives a reload. A desktop window
// (576 x 1024, mouse and keyboard) plays with Space, and a hidden page has saved at once. A
// malformed save is set aside, a second tab waits, and EXIT ends on the end screen.
// Screenshots of each step are left in SHOTS_DIR.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launch, serve } from "./chromium.mjs";
import { cssPoint, findNode, pageScript, savedInt, withSavedInt } from "./page.mjs";

const [pageDir, shotsDir] = process.argv.slice(2);
if (!pageDir || !shotsDir) {
  console.error("usage: node browser.mjs PAGE_DIR SHOTS_DIR");
  process.exit(2);
}
fs.mkdirSync(shotsDir, { recursive: true });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- one page of the game ---------------------------------------------------------------------

class Game {
  constructor(page, url, name) {
    this.page = page;
    this.url = url;
    this.name = name;
    this.errors = [];
    page.on("pageerror", (e) => this.errors.push(e.message));
  }

  static async open(context, url, name, viewport, beforeStart) {
    const page = await context.newPage();
    await page.setViewport(viewport);
    const game = new Game(page, url, name);
    if (beforeStart) await page.evaluateOnNewDocument(beforeStart);
    await game.load();
    return game;
  }

  async load() {
    await this.page.goto(this.url + "?seed=7&trace", { waitUntil: "load" });
    await this.page.waitForFunction(() => window.mkPage && mkPage.firstFrameAt > 0,
                                    { timeout: 60000 });
  }

  async reload() {
    await this.page.reload({ waitUntil: "load" });
    await this.page.waitForFunction(() => window.mkPage && mkPage.firstFrameAt > 0,
                                    { timeout: 60000 });
  }

  trace() {
    return this.page.evaluate(() => mkPage.trace.map((l) => JSON.parse(l)));
  }

  async waitForTrace(test, seconds, what) {
    const deadline = Date.now() + seconds * 1000;
    while (Date.now() < deadline) {
      const events = await this.trace();
      if (events.some(test)) return events;
      await sleep(100);
    }
    throw new Error(this.name + ": no " + what + " within " + seconds + " s");
  }

  // A point of the game in CSS pixels of the page.
  css(x, y) {
    return this.page.evaluate(cssPoint, x, y);
  }

  // Where the first node of that name is, in the game's points; null when there is none.
  find(name) {
    return this.page.evaluate(findNode, name);
  }

  async tap(x, y, mouse, holdMs = 60) {
    const [cx, cy] = await this.css(x, y);
    if (mouse) {
      await this.page.mouse.click(cx, cy, { delay: holdMs });
    } else {
      await this.page.touchscreen.touchStart(cx, cy);
      await sleep(holdMs);
      await this.page.touchscreen.touchEnd();
    }
  }

  async tapNode(name, mouse, seconds = 10) {
    const deadline = Date.now() + seconds * 1000;
    for (;;) {
      const p = await this.find(name);
      if (p) return this.tap(p[0], p[1], mouse);
      if (Date.now() > deadline) {
        await this.page.screenshot({ path: path.join(shotsDir, this.name + "-no-" + name + ".png") });
        throw new Error(this.name + ": no node " + name);
      }
      await sleep(100);
    }
  }

  // A quick flick: the game takes a finger that rests a tenth of a second for a long tap, and
  // software-drawn frames are slow, so the whole stroke goes out at once.
  async swipe(x1, y1, x2, y2, mouse) {
    const [a, b] = await this.css(x1, y1);
    const [c, d] = await this.css(x2, y2);
    const input = mouse ? this.page.mouse : this.page.touchscreen;
    await (mouse ? input.move(a, b).then(() => input.down()) : input.touchStart(a, b));
    for (let i = 1; i <= 4; i++) {
      const x = a + (c - a) * i / 4, y = b + (d - b) * i / 4;
      await (mouse ? input.move(x, y) : input.touchMove(x, y));
    }
    await (mouse ? input.up() : input.touchEnd());
  }

  // A picture of the page; it must show the game, not a blank or single-coloured canvas.
  async shot(name) {
    const file = path.join(shotsDir, this.name + "-" + name + ".png");
    await this.page.screenshot({ path: file });
    const colours = await this.page.evaluate(async (data) => {
      const img = new Image();
      img.src = "data:image/png;base64," + data;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = 64;
      c.height = 128;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0, 64, 128);
      const px = g.getImageData(0, 0, 64, 128).data;
      const seen = new Set();
      for (let i = 0; i < px.length; i += 4) seen.add((px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | px[i + 2] >> 4);
      return seen.size;
    }, fs.readFileSync(file).toString("base64"));
    if (colours < 24) throw new Error(file + " shows almost nothing (" + colours + " colours)");
    return file;
  }

  // The page as hidden (another app in front, the screen off): what a phone does.
  hide() {
    return this.page.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
      Object.defineProperty(document, "hidden", { value: true, configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    });
  }

  show() {
    return this.page.evaluate(() => {
      delete document.visibilityState;
      delete document.hidden;
      document.dispatchEvent(new Event("visibilitychange"));
    });
  }

  async waitForSyncs(n, seconds = 10) {
    await this.page.waitForFunction((n) => mkPage.syncs >= n, { timeout: seconds * 1000 }, n);
  }

  // The live region says `pattern` now (`step` names what was done for the message).
  async heard(pattern, step) {
    const { region, said } = await this.page.evaluate(() => ({
      region: document.getElementById("voice").textContent, said: mkPage.said.slice(-8) }));
    if (!pattern.test(region))
      throw new Error(this.name + ": after " + step + " the page says \"" + region + "\" (lately: " +
                      said.join(" | ") + ")");
  }

  // The voice said `pattern` at some time (a later step may have spoken over it since).
  async said(pattern, step) {
    const said = await this.page.evaluate(() => mkPage.said.slice());
    if (!said.some((s) => pattern.test(s)))
      throw new Error(this.name + ": " + step + " was never said (" + said.join(" | ") + ")");
  }

  async check() {
    if (this.errors.length) throw new Error(this.name + ": page errors: " + this.errors.join("; "));
  }
}

// A save with the 1/2 mode open and chosen: the game's own fresh save, edited before it starts.
function halfModeBeforeStart(savedInt, withSavedInt) {
  window.mkBeforeStart = (FS, dir) => {
    const file = dir + "/Data_Mode.plist";
    let xml;
    try {
      xml = FS.readFile(file, { encoding: "utf8" });
    } catch {
      return;
    }
    window.mkSavedBefore = { freezes: savedInt(xml, 1, "フリーズ回数"), mode: savedInt(xml, 19, "ゲームモード") };
    if (sessionStorage.getItem("mk-edited")) return;
    sessionStorage.setItem("mk-edited", "1");
    xml = withSavedInt(xml, 1, "解放", 1);
    xml = withSavedInt(xml, 19, "ゲームモード", 1);
    FS.writeFile(file, xml);
  };
}

// Keeps the save file as the page found it at each start (window.mkSavedXml), for savedInt.
function keepSaveAtStart() {
  window.mkBeforeStart = (FS, dir) => {
    try {
      window.mkSavedXml = FS.readFile(dir + "/Data_Mode.plist", { encoding: "utf8" });
    } catch {
      window.mkSavedXml = "";
    }
  };
}

// --- the tests --------------------------------------------------------------------------------

const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const desktop = { width: 576, height: 1024, deviceScaleFactor: 1, isMobile: false, hasTouch: false };

async function phoneJourney(browser, url) {
  const context = await browser.createBrowserContext();
  const game = await Game.open(context, url, "phone", phone, pageScript(halfModeBeforeStart, savedInt, withSavedInt));
  // The first start writes the fresh save; hidden, the game saves at once, and the edit of
  // the reload opens the 1/2 mode.
  await game.hide();
  await game.waitForSyncs(1);
  await game.show();
  await game.reload();
  if ((await game.page.evaluate(() => window.mkSavedBefore)) === undefined)
    throw new Error("phone: the first start left no save in the browser's storage");

  await sleep(5500);
  await game.shot("login");
  // The page's voice says each step (in the browser's language, so either catalogue's words).
  await game.heard(/(received|を入手しました)$/, "the login bonus");
  await game.said(/^(Title screen|タイトル画面)。?.* 1\/2$/, "the title");
  await game.tap(288, 433);  // the login bonus
  await sleep(1600);
  await game.shot("title");
  await game.tap(288, 440);  // start
  await sleep(1500);
  await game.shot("game");
  await game.heard(/^(Playing 1\/2\.|プレイ画面：1\/2。)/, "the start");

  // The menu slides down from the machine's tab, and goes back up.
  // A slow software-drawn frame can split the flick into a long tap: it is tried again.
  for (let i = 0; i < 3 && !(await game.find("Btn_Swipe_Exit")); i++) {
    await game.swipe(288, 915, 288, 820);
    await sleep(900);
  }
  if (!(await game.find("Btn_Swipe_Exit"))) throw new Error("phone: the swipe menu did not open");
  await game.shot("menu");
  await game.heard(/^(Menu|メニュー)$/, "the menu");
  await game.swipe(288, 190, 288, 290);
  await sleep(900);

  let freeze = false;
  for (let i = 0; i < 30 && !freeze; i++) {
    await game.tap(288, 104, false, 300);  // a pull lasts over a few frames
    await sleep(300);
    freeze = (await game.trace()).some((e) => e.kind === "vibrate");
  }
  if (!freeze) {
    await game.page.screenshot({ path: path.join(shotsDir, "phone-no-freeze.png") });
    throw new Error("phone: thirty pulls at 1/2 and no freeze");
  }
  await sleep(2500);
  await game.shot("freeze");
  await game.heard(/^(Freeze! Odds 1\/2\.|フリーズ！ 確率 1\/2。)/, "the freeze");
  await game.tap(288, 512);
  await sleep(5500);  // the result counts up, then its buttons come
  await game.shot("result");
  await game.said(/^(Cleared 1\/2 in \d+ games?\.|クリア：1\/2、\d+ゲーム)/, "the result");
  await game.tapNode("BackButton");
  const events = await game.waitForTrace(
    (e) => e.kind === "audio.play" && /^title\./.test(e.file) && e.id > 0, 15, "title music after the result");
  await sleep(1500);
  await game.shot("back");
  await game.heard(/^(Title screen|タイトル画面)/, "the way back");
  if (!events.some((e) => e.kind === "vibrate")) throw new Error("phone: no vibration at the freeze");

  // Hidden at once saves; the reload reads the freeze back.
  const syncs = await game.page.evaluate(() => mkPage.syncs);
  await game.hide();
  await game.waitForSyncs(syncs + 1);
  await game.show();
  await game.reload();
  const saved = await game.page.evaluate(() => window.mkSavedBefore);
  if (!saved || saved.mode !== 1 || !(saved.freezes >= 1))
    throw new Error("phone: after a reload the save says " + JSON.stringify(saved));
  await game.check();
  await context.close();
}

async function desktopPlay(browser, url) {
  const context = await browser.createBrowserContext();
  const game = await Game.open(context, url, "desktop", desktop);
  await sleep(5500);
  await game.shot("login");
  await game.tap(288, 433, true);
  await sleep(1600);
  await game.shot("title");
  await game.tap(288, 440, true);
  await sleep(1500);
  // Space is the lever.
  for (let i = 0; i < 5; i++) {
    await game.page.keyboard.down(" ");
    await sleep(120);
    await game.page.keyboard.up(" ");
    await sleep(500);
  }
  await game.shot("game");
  // A hidden page is the background: the pause and the save come at once, not a frame later.
  const before = await game.page.evaluate(() => mkPage.syncs);
  await game.hide();
  const right = await game.page.evaluate(() => mkPage.trace.map((l) => JSON.parse(l)));
  if (!right.some((e, i) => e.kind === "save.write" && i >= right.length - 40))
    throw new Error("desktop: hiding the page wrote no save in the same call");
  await game.waitForSyncs(before + 1);
  const games = await game.page.evaluate(() => {
    const xml = FS.readFile("/data/Data_Mode.plist", { encoding: "utf8" });
    const at = xml.indexOf("<key>data_0</key>");
    const m = xml.slice(at).match(/<key>総回転数<\/key>\s*<integer>(\d+)<\/integer>/);
    return m ? Number(m[1]) : -1;
  });
  if (!(games >= 1)) throw new Error("desktop: Space played no game (total " + games + ")");
  await game.show();
  // Escape is the back key: in the game scene it asks for the pause view.
  await game.page.keyboard.press("Escape");
  await sleep(800);
  await game.shot("escape");
  await game.check();
  await context.close();
}

async function malformedSave(browser, url) {
  const context = await browser.createBrowserContext();
  const game = await Game.open(context, url, "malformed", desktop, () => {
    window.mkBeforeStart = (FS, dir) => FS.writeFile(dir + "/Data_Mode.plist", "<plist><dict><key>");
  });
  await sleep(1000);
  const files = await game.page.evaluate(() => FS.readdir("/data"));
  if (!files.some((f) => f.startsWith("Data_Mode.plist.bad-")))
    throw new Error("malformed: not set aside; the folder holds " + files.join(", "));
  await sleep(4500);
  await game.shot("title");
  await game.check();
  await context.close();
}

async function secondTabAndExit(browser, url) {
  const context = await browser.createBrowserContext();
  const first = await Game.open(context, url, "tabs", desktop);
  const second = await context.newPage();
  await second.setViewport(desktop);
  await second.goto(url);
  await second.waitForFunction(() => !document.getElementById("busy").hidden, { timeout: 10000 });
  // The tab in front plays; the other one is hidden, which is the background.
  await first.page.bringToFront();
  // On the title the back key (Escape) asks whether to leave; EXIT ends the game: the end
  // screen, and the second tab takes over.
  await sleep(5500);
  await first.tap(288, 433, true);
  await sleep(1600);
  await first.page.keyboard.press("Escape");
  await sleep(900);  // the pause view's buttons slide in; the upper one is EXIT
  await first.shot("exit");
  await first.tapNode("Btn_Pause_Title", true);
  await first.page.waitForFunction(() => mkPage.ended && !document.getElementById("ended").hidden,
                                   { timeout: 10000 });
  await first.page.screenshot({ path: path.join(shotsDir, "tabs-ended.png") });
  await first.page.close();
  await second.waitForFunction(() => window.mkPage && mkPage.firstFrameAt > 0, { timeout: 60000 });
  await first.check();
  await context.close();
}

async function storageRefused(browser, url) {
  const context = await browser.createBrowserContext();
  // As in a private window that has no IndexedDB to give.
  const game = await Game.open(context, url, "nostorage", desktop, () => {
    Object.defineProperty(window, "indexedDB", {
      value: { open() { throw new DOMException("The operation is insecure.", "SecurityError"); } },
    });
  });
  await game.page.waitForFunction(() => !document.getElementById("note").hidden, { timeout: 10000 });
  const note = await game.page.$eval("#note", (n) => n.textContent);
  if (!/cannot be stored|保存できません/.test(note)) throw new Error("nostorage: the page says " + note);
  // The game plays on, in memory.
  await sleep(5500);
  await game.tap(288, 433, true);
  await sleep(1600);
  await game.shot("title");
  await game.check();
  await context.close();
}

// What the player earns is kept across reloads that come without any hidden page first, and
// after leaving through the pause view's EXIT: the login bonus is not offered twice.
async function reloadsKeepProgress(browser, url) {
  const context = await browser.createBrowserContext();
  const game = await Game.open(context, url, "reload", phone, keepSaveAtStart);
  await sleep(5500);
  if (!(await game.find("LoginBonusView"))) throw new Error("reload: no login bonus on the first day");
  await game.tap(288, 433);  // the login bonus
  await sleep(1200);
  const saved = () => game.page.evaluate(() => window.mkSavedXml);
  await game.reload();
  const stock = savedInt(await saved(), 19, "オートレバーターボ残量");
  const login = savedInt(await saved(), 19, "最終ログイン時間");
  if (!(stock > 0) || !(login > 0))
    throw new Error("reload: the bonus did not survive a reload (stock " + stock + ", login " + login + ")");
  // The bonus is not offered again: the title's start button answers at once.
  await sleep(5500);
  await game.shot("title");
  if (await game.find("LoginBonusView"))
    throw new Error("reload: the login bonus is offered again after a reload");
  // Out through EXIT and back: still there, and only once.
  await game.page.keyboard.press("Escape");
  await sleep(900);
  await game.tapNode("Btn_Pause_Title");
  await game.page.waitForFunction(() => mkPage.ended, { timeout: 10000 });
  await game.reload();
  if (savedInt(await saved(), 19, "オートレバーターボ残量") !== stock)
    throw new Error("reload: after EXIT the stock is " + savedInt(await saved(), 19, "オートレバーターボ残量"));
  await game.check();
  await context.close();
}

// No IndexedDB at all (some private windows): the note, and the game plays on.
async function noIndexedDb(browser, url) {
  const context = await browser.createBrowserContext();
  const game = await Game.open(context, url, "noidb", desktop, () => {
    Object.defineProperty(window, "indexedDB", { value: undefined, configurable: true });
  });
  await game.page.waitForFunction(() => !document.getElementById("note").hidden, { timeout: 10000 });
  const note = await game.page.$eval("#note", (n) => n.textContent);
  if (!/cannot be stored|保存できません/.test(note)) throw new Error("noidb: the page says " + note);
  await sleep(5500);
  await game.tap(288, 433, true);
  await sleep(1600);
  await game.tap(288, 440, true);
  await sleep(1500);
  await game.shot("game");
  if (!(await game.find("GameScene"))) throw new Error("noidb: the start button led nowhere");
  if (await game.page.evaluate(() => !document.getElementById("failed").hidden))
    throw new Error("noidb: the game stopped: " + await game.page.$eval("#failure", (n) => n.textContent));
  await game.check();
  await context.close();
}

// The first visit keeps every file; without the server the game still starts. Chromium finds
// the page installable.
async function offlineStart(browser, pageDir) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "mk-offline-"));
  fs.cpSync(pageDir, dir, { recursive: true });
  const { server, url } = await serve(dir);
  // Installable only outside a private context: the browser's own, on an origin of its own.
  const context = browser.defaultBrowserContext();
  let game;
  try {
    game = await Game.open(context, url, "offline", phone);
    await game.page.waitForFunction(() => mkPage.offlineReady, { timeout: 60000 });
    // From now on the page comes from the kept files.
    await game.reload();
    if (!(await game.page.evaluate(() => !!navigator.serviceWorker.controller)))
      throw new Error("offline: the second start is not served from the kept files");
    const client = await game.page.createCDPSession();
    const { installabilityErrors } = await client.send("Page.getInstallabilityErrors");
    if (installabilityErrors.length)
      throw new Error("offline: not installable: " + JSON.stringify(installabilityErrors));
    // No server at all.
    server.kill();
    await sleep(300);
    await game.reload();
    await sleep(5500);
    await game.shot("title");
    await game.check();
  } finally {
    if (game) await game.page.close();
    server.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// A second build on the server: the game, playing on the kept one, says a new version is ready
// and goes on; the next start runs the new build, from a cache that holds it alone.
async function offlineUpdate(browser, pageDir) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "mk-update-"));
  fs.cpSync(pageDir, dir, { recursive: true });
  const { server, url } = await serve(dir);
  const context = await browser.createBrowserContext();
  try {
    const game = await Game.open(context, url, "update", phone);
    await game.page.waitForFunction(() => mkPage.offlineReady, { timeout: 60000 });
    await game.reload();
    const version = () => game.page.evaluate(() => new Promise((resolve) => {
      navigator.serviceWorker.addEventListener("message", (e) => resolve(e.data.version), { once: true });
      navigator.serviceWorker.controller.postMessage("version");
    }));
    const first = await version();
    await sleep(5500);
    await game.tap(288, 433);  // the login bonus
    await sleep(1600);
    await game.tap(288, 440);  // start: the player is in the middle of a game
    await sleep(1500);
    if (!(await game.find("GameScene"))) throw new Error("update: the game did not start");

    // The next build: another page and a worker that names it.
    const index = path.join(dir, "index.html"), worker = path.join(dir, "sw.js");
    fs.appendFileSync(index, "<!-- the next build -->\n");
    const size = fs.statSync(index).size;
    fs.writeFileSync(worker, fs.readFileSync(worker, "utf8")
      .replace(/const VERSION = "[^"]*"/, 'const VERSION = "next-build"')
      .replace(/\["index\.html", \d+\]/, '["index.html", ' + size + "]"));
    await game.page.evaluate(() => { window.mkSamePage = true; return navigator.serviceWorker.ready.then((r) => r.update()); });
    await game.page.waitForFunction(() => mkPage.updateReady, { timeout: 60000 });
    const told = await game.page.$eval("#note", (n) => n.hidden ? "" : n.textContent);
    if (!/new version|新しいバージョン/i.test(told)) throw new Error("update: the note says " + JSON.stringify(told));
    // Never mid-play: the same page, still on the game screen of the kept build.
    await sleep(1000);
    if (!(await game.page.evaluate(() => window.mkSamePage)) || !(await game.find("GameScene")) ||
        await version() !== first)
      throw new Error("update: the new build took over in the middle of play");

    // The next start takes it (the page reloads itself once to hand over).
    await game.page.reload({ waitUntil: "load" });
    await game.page.waitForFunction(() => window.mkPage && mkPage.firstFrameAt > 0 &&
                                    navigator.serviceWorker.controller, { timeout: 60000 });
    const now = await version();
    const marked = await game.page.evaluate(() => fetch("index.html").then((r) => r.text()).then((t) => t.includes("the next build")));
    const kept = await game.page.evaluate(() => caches.keys());
    if (now !== "next-build" || !marked || kept.length !== 1 || !kept[0].endsWith("next-build"))
      throw new Error("update: after the next start the worker is " + now + ", the page new " + marked + ", caches " + kept.join(", "));
    await game.check();
  } finally {
    await context.close();
    server.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// A phone's services: the share sheet with the screenshot (and the composer where files cannot
// be shared), the screen kept on while the lever runs, the page in the game's language, and a
// review asked for on the game's page.
async function phoneServices(browser, url) {
  const context = await browser.createBrowserContext();
  const game = await Game.open(context, url, "services", phone, () => {
    window.mkShared = [];
    window.mkSheet = true;
    navigator.canShare = (data) => window.mkSheet && !!data.files;
    navigator.share = async (data) => {
      const f = data.files[0];
      const head = new Uint8Array(await f.arrayBuffer()).slice(0, 4);
      window.mkShared.push({ name: f.name, type: f.type, png: head[1] === 0x50 && head[2] === 0x4e, text: data.text });
    };
    window.mkLocks = [];
    Object.defineProperty(navigator, "wakeLock", { configurable: true, value: {
      request: async () => {
        window.mkLocks.push("request");
        return { release: async () => { window.mkLocks.push("release"); }, addEventListener() {} };
      },
    } });
  });
  // The game's language (the browser's, at a first start) is the page's.
  const [lang, spoken] = await game.page.evaluate(() => [document.documentElement.lang, mkPage.language]);
  if (!["ja", "en"].includes(lang) || lang !== spoken)
    throw new Error("services: the page's language is " + JSON.stringify(lang) + ", the game's " + spoken);
  await sleep(5500);
  await game.tap(288, 433);  // the login bonus
  await sleep(1600);

  await game.tap(60, 168);  // the dock's share button
  await game.waitForTrace((e) => e.kind === "share.way", 10, "share");
  await game.page.waitForFunction(() => window.mkShared.length > 0, { timeout: 5000 }).catch(() => {});
  const shared = await game.page.evaluate(() => window.mkShared);
  if (shared.length !== 1 || !shared[0].png || shared[0].type !== "image/png" || !/Movrik KOTA/.test(shared[0].text))
    throw new Error("services: the sheet got " + JSON.stringify(shared));
  await game.waitForTrace((e) => e.kind === "share.result" && e.result === 0, 10, "share result");
  await sleep(1200);
  await game.page.evaluate(() => { window.mkSheet = false; });
  await game.tap(60, 168);
  const ways = (await game.waitForTrace((e) => e.kind === "share.way" && e.way === "composer", 10, "composer"))
    .filter((e) => e.kind === "share.way").map((e) => e.way);
  if (ways.join() !== "sheet,composer") throw new Error("services: shared by " + ways.join());
  if (!(await game.trace()).some((e) => e.kind === "openLink" && /intent/.test(e.url)))
    throw new Error("services: the composer did not open");
  // Back from the composer's tab to the game.
  const backToGame = async () => {
    await sleep(500);
    for (const other of await context.pages()) if (other !== game.page) await other.close();
    await game.page.bringToFront();
  };
  await backToGame();
  // Back in front, the game announces what the post unlocked.
  for (let i = 0; i < 30 && !(await game.find("UnlockAnnouncement")); i++) await sleep(100);
  if (!(await game.find("UnlockAnnouncement"))) throw new Error("services: the shared post unlocked nothing");
  await sleep(2500);  // its CLOSE answers once it has slid in
  await game.tapNode("BTN_CLOSE_RV");
  await sleep(1500);
  if (await game.find("UnlockAnnouncement")) {
    await game.shot("release-stays");
    throw new Error("services: the announcement did not close: " +
                    JSON.stringify((await game.trace()).slice(-8)));
  }

  // The review prompt leads to the game's page, not to a store.
  await game.tap(151.2, 168);
  await sleep(1000);  // the prompt springs open
  await game.tapNode("Btn_Review_Yes");
  const links = await game.waitForTrace((e) => e.kind === "openLink" && !/intent/.test(e.url), 10, "review link");
  const review = links.filter((e) => e.kind === "openLink" && !/intent/.test(e.url)).pop();
  if (/apps\./.test(review.url) || !/www\./.test(review.url))
    throw new Error("services: the review opens " + review.url);
  await backToGame();
  await sleep(1500);

  // A lever run of five games keeps the screen on and lets it go when it ends by itself.
  await game.tap(288, 440);  // start
  await sleep(1500);
  await game.tap(288, 104, false, 200);
  await game.page.waitForFunction(() => window.mkLocks.length >= 2, { timeout: 10000 });
  const locks = await game.page.evaluate(() => window.mkLocks);
  if (locks.join() !== "request,release") throw new Error("services: the wake lock went " + locks.join());
  await game.check();
  await context.close();
}

// A first start takes the browser's language and motion setting: a Japanese browser that asks
// for less motion gets the Japanese page and game with fewer flashes saved; an English one the
// English page, with the language saved and the flashes as they are.
async function browserPreferences(browser, url) {
  const cases = [
    { name: "japanese", languages: ["ja-JP", "ja"], reduce: true, lang: "ja", again: "もう一度遊ぶ" },
    { name: "english", languages: ["en-GB", "en"], reduce: false, lang: "en", again: "Play again" },
  ];
  for (const c of cases) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(phone);
    await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: c.reduce ? "reduce" : "no-preference" }]);
    await page.evaluateOnNewDocument((languages) => {
      Object.defineProperty(navigator, "languages", { get: () => languages });
      Object.defineProperty(navigator, "language", { get: () => languages[0] });
    }, c.languages);
    const game = new Game(page, url, c.name);
    await game.load();
    const seen = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      again: document.getElementById("again").textContent,
      save: Module.FS.readFile("/data/Data_Mode.plist", { encoding: "utf8" }),
    }));
    if (seen.lang !== c.lang) throw new Error(c.name + ": the page's lang is " + seen.lang);
    if (seen.again !== c.again) throw new Error(c.name + ": the page says " + seen.again);
    const language = /<key>言語<\/key>\s*<string>(\w+)<\/string>/.exec(seen.save);
    if ((language ? language[1] : "ja") !== c.lang || (c.lang === "ja") !== !language)
      throw new Error(c.name + ": the save's language is " + (language ? language[1] : "none"));
    const flashes = /<key>フラッシュ軽減<\/key>\s*<true\/>/.test(seen.save);
    if (flashes !== c.reduce) throw new Error(c.name + ": fewer flashes saved " + flashes);
    await game.shot("first-start");
    await game.check();
    await context.close();
  }
}

// What comes after the first frame is waited for where it is needed. With the play screen's
// pictures and everything after them held back: the title's music, asked for early, starts
// when it comes; and the play screen waits, says so, and shows every picture once they come.
async function laterPacksWait(browser, url) {
  for (const goToPlay of [false, true]) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(phone);
    const held = [], titleHeld = [];
    let holding = true;
    // Once, the title's pack (with the fonts) is late too: the splash stays until it comes.
    let holdingTitle = !goToPlay;
    await page.setRequestInterception(true);
    page.on("request", (request) => {
      if (holdingTitle && /movrik-kota-web-title[^/]*\.data$/.test(request.url())) titleHeld.push(request);
      else if (holding && /movrik-kota-web-(play|freeze)[^/]*\.data$|\/music\//.test(request.url())) held.push(request);
      else request.continue();
    });
    const release = () => {
      holding = false;
      for (const request of held.splice(0)) request.continue();
    };
    const game = new Game(page, url, goToPlay ? "later-play" : "later-music");
    await game.load();
    const before = await page.evaluate(() => performance.getEntriesByType("resource")
      .filter((e) => e.startTime < mkPage.firstFrameAt).map((e) => e.name.split("/").pop()));
    if (before.some((n) => /-(title|menus|play|freeze)\.data$|\.ogg$/.test(n)))
      throw new Error(game.name + ": fetched before the first frame: " + before.join(", "));
    // The page showed the splash picture while the program loaded.
    if (!(await page.evaluate(() => mkPage.splashShownAt > 0 && mkPage.splashShownAt <= mkPage.firstFrameAt)))
      throw new Error(game.name + ": the page did not show the splash before the first frame");
    if (holdingTitle) {
      await sleep(3000);
      if (!(await game.find("SplashScene")) || !(await page.evaluate(() => mkPage.waitingForAssets)))
        throw new Error(game.name + ": the splash did not wait for the title's fonts");
      holdingTitle = false;
      for (const request of titleHeld.splice(0)) request.continue();
      await page.waitForFunction(() => !mkPage.waitingForAssets, { timeout: 30000 });
      if (!(await game.find("TitleScene"))) throw new Error(game.name + ": no title once its fonts came");
    }
    await sleep(5500);
    await game.tap(288, 433);  // the login bonus
    await game.waitForTrace((e) => e.kind === "audio.play" && /^title\./.test(e.file) && e.arriving, 10,
                            "the title's music asked for while it is held back");
    if (!goToPlay) {
      release();
      await game.waitForTrace((e) => e.kind === "audio.arrived" && /^title\./.test(e.file) && e.ok, 30,
                              "the title's music once it came");
    } else {
      await sleep(1600);
      await game.tap(288, 440);  // start
      await page.waitForFunction(() => mkPage.waitingForAssets, { timeout: 10000 });
      await sleep(1000);
      const note = await page.evaluate(() => mkPage.waitingForAssets && !document.getElementById("later").hidden &&
                                             document.getElementById("later").textContent);
      if (!note || !/MB/.test(note)) throw new Error(game.name + ": the play screen did not wait, saying so: " + note);
      await page.screenshot({ path: path.join(shotsDir, "later-waiting.png") });
      release();
      await page.waitForFunction(() => !mkPage.waitingForAssets && mkPage.arrived.some((n) => /-play\.data$/.test(n)),
                                 { timeout: 30000 });
      await sleep(1500);
      await game.shot("play");
      await game.heard(/^(Playing|プレイ画面)/, "the wait for the play screen");
      if (await page.evaluate(() => Module._mk_web_waiting()))
        throw new Error(game.name + ": the play screen still waits after its pictures came");
    }
    await game.check();
    await context.close();
  }
}

// A connection that stalls without failing: the pack is given up after a while without a byte
// and fetched again, or the game would wait on for ever.
async function stalledPackIsFetchedAgain(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(phone);
  let asked = 0;
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    // The first request for the menus' pack is never answered.
    if (/movrik-kota-web-menus\.data$/.test(request.url()) && asked++ === 0) return;
    request.continue();
  });
  const game = new Game(page, url, "stalled");
  await page.goto(url + "?seed=7&trace&stall=1500", { waitUntil: "load" });
  await page.waitForFunction(() => window.mkPage && mkPage.arrived.some((n) => /-menus\.data$/.test(n)),
                             { timeout: 60000 });
  if (asked < 2) throw new Error(game.name + ": the stalled pack was not fetched again (" + asked + ")");
  await game.check();
  await context.close();
}

const tests = [
  ["what the first frame does not need comes after it, and is waited for where it is needed", laterPacksWait],
  ["a pack whose connection stalls is fetched again", stalledPackIsFetchedAgain],
  ["a phone plays the journey to a freeze and back, and the save survives a reload", phoneJourney],
  ["a desktop window plays with Space and Escape, and a hidden page has saved", desktopPlay],
  ["a malformed save is set aside and the game starts", malformedSave],
  ["without storage the page says so and the game plays on", storageRefused],
  ["a second tab waits; EXIT ends on the end screen and the second tab starts", secondTabAndExit],
  ["reloads, also after EXIT, keep the login bonus and offer it once", reloadsKeepProgress],
  ["without IndexedDB the page says so and the game plays on", noIndexedDb],
  ["the page starts offline and is installable", offlineStart, "dir"],
  ["a new build is announced during play and runs from the next start, its cache alone", offlineUpdate, "dir"],
  ["the share sheet, the composer fallback, the wake lock, the language and the review link", phoneServices],
  ["a first start takes the browser's language and motion setting", browserPreferences],
];

const { server, url } = await serve(pageDir);
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "mk-chromium-"));
let failed = 0;
let browser;
try {
  browser = await launch(userDataDir);
  // MK_WEB_ONLY=word runs the tests whose description has it.
  for (const [what, test, wants] of tests.filter(([w]) => w.includes(process.env.MK_WEB_ONLY || ""))) {
    const t0 = Date.now();
    try {
      await test(browser, wants === "dir" ? pageDir : url);
      console.log("ok      " + what + " (" + ((Date.now() - t0) / 1000).toFixed(1) + " s)");
    } catch (e) {
      failed++;
      console.log("FAILED  " + what + ": " + (e && e.stack ? e.stack : e));
    }
  }
} finally {
  if (browser) await browser.close();
  server.kill();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
console.log(failed ? failed + " browser tests failed"
                   : "the browser tests passed; screenshots in " + shotsDir);
process.exit(failed ? 1 : 0);
