// SPDX-License-Identifier: MIT
// The page in the other engines phones use: WebKit (every iPhone browser; here WebKitGTK's
// MiniBrowser through WebKitWebDriver, on a virtual display) and Firefox (firefox-esr over
// WebDriver BiDi through puppeteer-core). Each plays the journey by pointer with sound after the
// first gesture, keeps its save across a reload, makes a second tab wait, starts offline once
// kept, and plays on without storage; no page error on the way, where the engine lacks
// something (vibration, file sharing) as much as anywhere.
//
//   node tests/web/engines.mjs PAGE_DIR SHOTS_DIR [webkit] [firefox]
//
// WebKit needs a display: tools/web/check.sh runs this under xvfb-run.
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { serve } from "./chromium.mjs";
import { cssPoint, findNode, savedInt } from "./page.mjs";

const [pageDir, shotsDir, ...wanted] = process.argv.slice(2);
if (!pageDir || !shotsDir) {
  console.error("usage: node engines.mjs PAGE_DIR SHOTS_DIR [webkit] [firefox]");
  process.exit(2);
}
fs.mkdirSync(shotsDir, { recursive: true });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const phone = { width: 390, height: 844 };

// --- the two engines behind one small interface ------------------------------------------------
// open(url), reload(), run(fn, ...args) (a function run in the page, awaited), click(x, y, ms)
// in CSS pixels, shot(file), second(url) (another tab of the same browser), close().

async function firefox() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "mk-firefox-"));
  const browser = await puppeteer.launch({ browser: "firefox", executablePath: "/usr/bin/firefox-esr",
                                           headless: true, userDataDir, protocolTimeout: 120000 });
  return {
    name: "firefox",
    silent: true,
    async session() {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(phone);
      return {
        open: (url) => page.goto(url, { waitUntil: "load" }),
        reload: () => page.reload({ waitUntil: "load" }),
        run: (fn, ...args) => page.evaluate(fn, ...args),
        click: (x, y, ms = 60) => page.mouse.click(x, y, { delay: ms }),
        shot: (file) => page.screenshot({ path: file }),
        async second(url) {
          const other = await context.newPage();
          await other.setViewport(phone);
          await other.goto(url, { waitUntil: "load" });
          return { run: (fn, ...args) => other.evaluate(fn, ...args), close: () => other.close() };
        },
        close: () => context.close(),
      };
    },
    async end() {
      await browser.close();
      fs.rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

// A W3C WebDriver client in plain HTTP: all this test needs of the protocol.
async function webkit() {
  const mini = execFileSync("sh", ["-c", "ls /usr/lib/*/webkit2gtk-4.*/MiniBrowser | sort | tail -1"])
    .toString().trim();
  if (!mini) throw new Error("no MiniBrowser: install webkit2gtk-driver");
  const port = 20000 + Math.floor(Math.random() * 20000);
  const driver = spawn("/usr/bin/WebKitWebDriver", ["--port=" + port], { stdio: "ignore" });
  const base = "http://127.0.0.1:" + port;
  async function call(method, where, body) {
    for (let i = 0; ; i++) {
      try {
        const r = await fetch(base + where, { method, headers: { "content-type": "application/json" },
                                              body: body === undefined ? undefined : JSON.stringify(body) });
        const j = await r.json();
        if (!r.ok) throw new Error(where + ": " + JSON.stringify(j.value || j));
        return j.value;
      } catch (e) {
        // The driver takes a moment to listen.
        if (i > 30 || !/fetch failed|ECONNREFUSED/.test(String(e && (e.cause || e.message)))) throw e;
        await sleep(200);
      }
    }
  }
  const script = (fn) =>
    "const done = arguments[arguments.length - 1];" +
    "Promise.resolve().then(() => (" + fn.toString() + ").apply(null, Array.from(arguments).slice(0, -1)))" +
    ".then((v) => done({ ok: v === undefined ? null : v }), (e) => done({ error: String(e && e.stack || e) }));";
  return {
    name: "webkit",
    async session() {
      const s = await call("POST", "/session", { capabilities: { alwaysMatch: {
        "webkitgtk:browserOptions": { binary: mini, args: ["--automation"] } } } });
      const id = "/session/" + s.sessionId;
      await call("POST", id + "/timeouts", { script: 120000, pageLoad: 120000 });
      await call("POST", id + "/window/rect", { width: phone.width, height: phone.height });
      const run = async (fn, ...args) => {
        const v = await call("POST", id + "/execute/async", { script: script(fn), args });
        if (v && v.error) throw new Error(v.error);
        return v && v.ok;
      };
      const main = await call("GET", id + "/window");
      return {
        open: (url) => call("POST", id + "/url", { url }),
        reload: () => call("POST", id + "/refresh", {}),
        run,
        click: (x, y, ms = 60) => call("POST", id + "/actions", { actions: [{
          type: "pointer", id: "finger", parameters: { pointerType: "mouse" },
          actions: [{ type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport" },
                    { type: "pointerDown", button: 0 }, { type: "pause", duration: ms },
                    { type: "pointerUp", button: 0 }] }] }),
        async shot(file) {
          fs.writeFileSync(file, Buffer.from(await call("GET", id + "/screenshot"), "base64"));
        },
        async second(url) {
          const tab = await call("POST", id + "/window/new", { type: "tab" });
          await call("POST", id + "/window", { handle: tab.handle });
          await call("POST", id + "/url", { url });
          const other = { run, async close() {
            await call("DELETE", id + "/window");
            await call("POST", id + "/window", { handle: main });
          } };
          return other;
        },
        close: () => call("DELETE", id),
      };
    },
    async end() {
      driver.kill();
    },
  };
}

// --- the game in one of them -------------------------------------------------------------------

class Game {
  constructor(engine, tab, name) {
    this.engine = engine;
    this.tab = tab;
    this.name = engine.name + "-" + name;
  }

  firstFrame(seconds = 90) {
    return this.until(() => !!(window.mkPage && mkPage.firstFrameAt > 0), seconds, "first frame");
  }

  async until(test, seconds, what, ...args) {
    const deadline = Date.now() + seconds * 1000;
    for (;;) {
      if (await this.tab.run(test, ...args)) return;
      if (Date.now() > deadline) {
        await this.tab.shot(path.join(shotsDir, this.name + "-no-" + what.replace(/\W+/g, "-") + ".png"));
        throw new Error(this.name + ": no " + what + " within " + seconds + " s");
      }
      await sleep(200);
    }
  }

  // A point of the game (points, y up) in CSS pixels of the page.
  css(x, y) {
    return this.tab.run(cssPoint, x, y);
  }

  async tap(x, y, ms) {
    const [cx, cy] = await this.css(x, y);
    await this.tab.click(cx, cy, ms);
  }

  // Waits for a node of that name or class rather than for a fixed time, which a loaded
  // machine can outlast.
  async waitFor(name, seconds) {
    const deadline = Date.now() + seconds * 1000;
    for (;;) {
      const at = await this.find(name);
      if (at) return at;
      if (Date.now() > deadline) throw new Error(this.name + ": no " + name + " within " + seconds + " s");
      await sleep(200);
    }
  }

  // The centre of the first node of that name or class, in the game's points; null if none.
  find(name) {
    return this.tab.run(findNode, name);
  }

  save() {
    return this.tab.run(() => {
      try {
        return FS.readFile("/data/Data_Mode.plist", { encoding: "utf8" });
      } catch {
        return "";
      }
    });
  }

  async shot(what) {
    await this.tab.shot(path.join(shotsDir, this.name + "-" + what + ".png"));
  }

  async check() {
    const errors = await this.tab.run(() => mkPage.errors.concat(
      document.getElementById("failed").hidden ? [] : ["failed: " + document.getElementById("failure").textContent]));
    if (errors.length) throw new Error(this.name + ": page errors: " + errors.join("; "));
  }
}

// Each test has an origin of its own (a server on a new port), so no storage is shared.
async function withGame(engine, name, query, body) {
  const { server, url } = await serve(pageDir);
  const tab = await engine.session();
  const game = new Game(engine, tab, name);
  try {
    await tab.open(url + query);
    await game.firstFrame();
    await body(game, url, server);
    await game.check();
  } finally {
    await tab.close().catch(() => {});
    server.kill();
  }
}

// --- the tests ----------------------------------------------------------------------------------

const tests = [
  ["the journey by pointer, sound after the first gesture, the save across a reload", (engine) =>
    withGame(engine, "journey", "?seed=7&trace", async (game) => {
      await sleep(5500);
      if (!(await game.find("LoginBonusView"))) throw new Error(game.name + ": no login bonus");
      await game.tap(288, 433);  // the bonus, and the first gesture
      // Sound starts in the first gesture. Headless Firefox has no sound output here, so its
      // context never runs: there the gesture must have reached the page and asked for sound.
      await game.until((silent) => {
        const context = Module.SDL2 && Module.SDL2.audioContext;
        if (!context) return true;
        if (silent) return mkPage.soundAsked > 0 && navigator.userActivation.hasBeenActive;
        return context.state === "running";
      }, 5, "sound after the first gesture", engine.silent);
      await sleep(1600);
      await game.shot("title");
      await game.tap(288, 440);  // start
      await sleep(1500);
      const lever = await game.find("LeverArea");
      if (!lever) throw new Error(game.name + ": the start button led nowhere");
      for (let i = 0; i < 4; i++) {
        await game.tap(lever[0], lever[1], 300);  // held over a few frames
        await sleep(400);
      }
      await game.shot("game");
      await game.tab.reload();
      await game.firstFrame();
      const xml = await game.save();
      const stock = savedInt(xml, 19, "オートレバーターボ残量");
      const games = savedInt(xml, 0, "総回転数");
      if (!(stock > 0) || !(games >= 1))
        throw new Error(game.name + ": after a reload the save holds stock " + stock + ", games " + games);
    })],
  ["a second tab waits", (engine) =>
    withGame(engine, "tabs", "", async (game, url) => {
      const other = await game.tab.second(url);
      const deadline = Date.now() + 15000;
      while (!(await other.run(() => !document.getElementById("busy").hidden))) {
        if (Date.now() > deadline) throw new Error(game.name + ": the second tab does not wait");
        await sleep(200);
      }
      await other.close();
    })],
  ["once kept, the page starts without the server", (engine) =>
    withGame(engine, "offline", "", async (game, url, server) => {
      await game.until(() => mkPage.offlineReady, 60, "kept files");
      await game.tab.reload();
      await game.firstFrame();
      await game.until(() => !!navigator.serviceWorker.controller, 10, "start from the kept files");
      server.kill();
      await sleep(300);
      await game.tab.reload();
      await game.firstFrame();
      await sleep(5500);
      await game.shot("offline");
    })],
  ["without storage the page says so and the game plays on", (engine) =>
    withGame(engine, "nostorage", "?storage=none", async (game) => {
      // In the page's language, which follows the browser's (Japanese where it has neither).
      await game.until(() => /cannot be stored|保存できません/.test(document.getElementById("note").textContent),
                       10, "note about storage");
      await game.waitFor("LoginBonusView", 30);
      await sleep(1500);  // its entrance
      // Taps again while the bonus or the title is still there: a loaded machine may drop one.
      for (let i = 0; i < 20 && (await game.find("LoginBonusView")); i++) {
        await game.tap(288, 433);
        await sleep(1000);
      }
      for (let i = 0; i < 20 && !(await game.find("GameScene")); i++) {
        await game.tap(288, 440);
        await sleep(1000);
      }
      if (!(await game.find("GameScene"))) throw new Error(game.name + ": the game did not play on");
    })],
];

const makers = { webkit, firefox };
let failed = 0;
for (const name of wanted.length ? wanted : Object.keys(makers)) {
  let engine;
  try {
    engine = await makers[name]();
  } catch (e) {
    failed++;
    console.log("FAILED  " + name + " does not start: " + (e && e.stack ? e.stack : e));
    continue;
  }
  try {
    for (const [what, test] of tests.filter(([w]) => w.includes(process.env.MK_WEB_ONLY || ""))) {
      const t0 = Date.now();
      try {
        await test(engine);
        console.log("ok      " + name + ": " + what + " (" + ((Date.now() - t0) / 1000).toFixed(1) + " s)");
      } catch (e) {
        failed++;
        console.log("FAILED  " + name + ": " + what + ": " + (e && e.stack ? e.stack : e));
      }
    }
  } finally {
    await engine.end();
  }
}
console.log(failed ? failed + " engine tests failed" : "the engine tests passed; screenshots in " + shotsDir);
process.exit(failed ? 1 : 0);
