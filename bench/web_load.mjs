// SPDX-License-Identifier: MIT
// The web build's load on a phone's network and its cost in the browser (Debian's chromium,
// headless, WebGL on SwiftShader: a CPU, so real phones with a GPU draw faster). Built first
// with ./web.sh build.
//
//   node bench/web_load.mjs [PAGE_DIR] [RUNS] [--no-network] [--no-screens] [--throttle N,...]
//                           [--awake]
//
// Network (for each profile, chromium's emulation; the server compresses as a web host does):
// the bytes on the wire and unpacked before the first frame, the time to the first frame and to
// the usable title (its scene running, the login bonus in reach).
//
// Screens (on localhost, a phone of 390 x 844 at device pixel ratio 3, for each CPU throttle
// rate, 1 and 4 by default): the title's frames against the display's (the page's animation
// frames), the untouched game screen's cost (the main thread's busy share, the CPU of the page's
// renderer and of the GPU process, which draws WebGL here, and the draw calls: a still screen
// should draw nothing and take next to nothing), then lever play (the lever held) and a freeze
// (the save is edited to the 1/2 mode, as the browser test does): the time between frames the player waits
// for (sleeps of the still screen left out) and the program's own work per frame, median and p95.
// --awake runs the loop every frame, as before a still screen slept, for a side-by-side figure.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { findNode, pageScript, withSavedInt } from "../tests/web/page.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const { launch, serve } = await import(path.join(root, "tests/web/chromium.mjs"));
const args = process.argv.slice(2);
const flag = (name) => args.includes(name);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
};
const positional = args.filter((a, i) => !a.startsWith("--") && !(i > 0 && args[i - 1] === "--throttle"));
const pageDir = positional[0] || path.join(root, "build/web/wasm/page");
const runs = Number(positional[1] || 3);
const throttles = option("--throttle", "1,4").split(",").map(Number);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const MB = 1048576;

function stats(values) {
  const v = [...values].sort((a, b) => a - b);
  const at = (q) => v.length ? v[Math.min(v.length - 1, Math.floor(q * v.length))] : NaN;
  return { median: at(0.5), p95: at(0.95), n: v.length };
}

const profiles = [
  ["4G (9 Mbps, 40 ms)", { offline: false, latency: 40, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 }],
  ["3G (1.6 Mbps, 150 ms)", { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 }],
];
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

const { server, url } = await serve(pageDir, { compress: true });
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "mk-bench-"));
const browser = await launch(userDataDir);

// Where the first node of that name or class is; null when there is none, or before the
// program has started (the load figures ask while it is still coming).
const find = (page, name) =>
  page.evaluate(`window.Module && Module._mk_web_find ? (${findNode})(${JSON.stringify(name)}) : null`);

async function network() {
  for (const [name, conditions] of profiles) {
    const rows = [];
    for (let i = 0; i < runs; i++) {
      // A fresh context each time: nothing cached, an empty save folder.
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(phone);
      const client = await page.createCDPSession();
      await client.send("Network.enable");
      await client.send("Network.setCacheDisabled", { cacheDisabled: true });
      await client.send("Network.emulateNetworkConditions", conditions);
      const done = [];  // [monotonic seconds, bytes on the wire, bytes unpacked] of each file
      const sizes = new Map();
      // What the page makes of bytes it already has (the program's script and the splash
      // picture as blob: addresses) is no second download.
      const local = new Set();
      client.on("Network.requestWillBeSent", (e) => { if (/^(blob|data):/.test(e.request.url)) local.add(e.requestId); });
      client.on("Network.dataReceived", (e) => sizes.set(e.requestId, (sizes.get(e.requestId) || 0) + e.dataLength));
      client.on("Network.loadingFinished", (e) => {
        if (!local.has(e.requestId)) done.push([e.timestamp, e.encodedDataLength, sizes.get(e.requestId) || 0]);
      });
      const start = Date.now();
      await page.goto(url, { waitUntil: "domcontentloaded", timeout: 120000 });
      await page.waitForFunction(() => window.mkPage && mkPage.firstFrameAt > 0, { timeout: 120000, polling: 50 });
      const firstFrame = await page.evaluate(() => mkPage.firstFrameAt);
      // Every file finished by now was fetched for the first frame.
      const before = [...done];
      const wire = before.reduce((n, d) => n + d[1], 0), unpacked = before.reduce((n, d) => n + d[2], 0);
      for (;;) {
        // Usable: the title runs and none of its pictures is still on its way (with the later
        // packs, the title's scene can run while it waits for them).
        if (await find(page, "TitleScene") &&
            !(await page.evaluate(() => document.querySelector("#loading:not([hidden])") || mkPage.waitingForAssets))) break;
        if (Date.now() - start > 180000) throw new Error(name + ": no title in 180 s");
        await sleep(50);
      }
      const title = await page.evaluate(() => performance.now());
      rows.push({ firstFrame, title, wire, unpacked });
      await context.close();
    }
    const m = (k) => stats(rows.map((r) => r[k])).median;
    console.log("%s: before the first frame %s MB on the wire (%s MB unpacked); first frame %s s, title usable %s s (median of %d)",
                name, (m("wire") / MB).toFixed(2), (m("unpacked") / MB).toFixed(2),
                (m("firstFrame") / 1000).toFixed(1), (m("title") / 1000).toFixed(1), runs);
  }
}

// Before the page starts: WebGL's draw calls are counted, and a save the game has written is
// edited as the bench asked (sessionStorage "mk-bench-edit"): "lever" sets the lever to play
// while held, "half" opens and chooses the 1/2 mode, where a freeze comes within a few pulls.
function beforeStart(withSavedInt) {
  window.mkDraws = 0;
  for (const proto of [window.WebGLRenderingContext, window.WebGL2RenderingContext].filter(Boolean).map((c) => c.prototype))
    for (const name of ["drawArrays", "drawElements"]) {
      const draw = proto[name];
      proto[name] = function (...a) { window.mkDraws++; return draw.apply(this, a); };
    }
  window.mkBeforeStart = (FS, dir) => {
    const file = dir + "/Data_Mode.plist";
    let xml;
    try {
      xml = FS.readFile(file, { encoding: "utf8" });
    } catch {
      return;
    }
    const edit = sessionStorage.getItem("mk-bench-edit");
    if (edit === "lever") {
      xml = withSavedInt(xml, 19, "現在のレバー設定", 4);
    } else if (edit === "half") {
      xml = withSavedInt(xml, 1, "解放", 1);
      xml = withSavedInt(xml, 19, "ゲームモード", 1);
    }
    FS.writeFile(file, xml);
  };
}

// The frames since the last call: the gaps the player waited for (not those the loop slept
// through, nor the one after a sleep) and the program's own work per frame.
async function takeFrames(page) {
  const frames = await page.evaluate(() => mkPage.frames.splice(0));
  return { gaps: frames.filter((f) => !f[2]).slice(1).map((f) => f[1]), work: frames.map((f) => f[0]) };
}

const ms = (s) => s.median.toFixed(1) + " ms median, " + s.p95.toFixed(1) + " ms p95";

async function screens(throttle) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(phone);
  await page.evaluateOnNewDocument(pageScript(beforeStart, withSavedInt));
  const client = await page.createCDPSession();
  await client.send("Performance.enable");
  const started = async () => page.waitForFunction(() => window.mkPage && mkPage.firstFrameAt > 0, { timeout: 120000 });
  await page.goto(url + "?trace" + (flag("--awake") ? "&awake" : ""), { waitUntil: "domcontentloaded" });
  await started();
  await client.send("Emulation.setCPUThrottlingRate", { rate: throttle });
  const label = "CPU throttled " + throttle + "x" + (flag("--awake") ? ", awake" : "");
  // Hidden, the game saves at once; the reload edits that save.
  const hidden = (on) => page.evaluate((on) => {
    if (on) {
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
      Object.defineProperty(document, "hidden", { value: true, configurable: true });
    } else {
      delete document.visibilityState;
      delete document.hidden;
    }
    document.dispatchEvent(new Event("visibilitychange"));
  }, on);
  const reloadEdited = async (edit) => {
    const syncs = await page.evaluate(() => mkPage.syncs);
    await hidden(true);
    await page.waitForFunction((n) => mkPage.syncs > n, { timeout: 20000 }, syncs);
    await hidden(false);
    await page.evaluate((edit) => sessionStorage.setItem("mk-bench-edit", edit), edit);
    await page.reload({ waitUntil: "domcontentloaded" });
    await started();
    await sleep(6000);
  };

  await sleep(6000);
  await takeFrames(page);
  const ticks = await page.evaluate(async () => {
    let n = 0, on = true;
    const tick = () => { n++; if (on) requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
    await new Promise((r) => setTimeout(r, 5000));
    on = false;
    return n;
  });
  const title = await takeFrames(page);
  console.log("%s, title (animated): %d frames for the display's %d; between frames %s; the program's work %s",
              label, title.work.length, ticks, ms(stats(title.gaps)), ms(stats(title.work)));

  const tap = async (x, y, holdMs = 60) => {
    const [cx, cy] = await page.evaluate((x, y) => {
      const c = Module.canvas, w = c.clientWidth, h = c.clientHeight;
      const x0 = Module._mk_web_point_x(0, 0), y0 = Module._mk_web_point_y(0, 0);
      const x1 = Module._mk_web_point_x(w, h), y1 = Module._mk_web_point_y(w, h);
      return [(x - x0) / (x1 - x0) * w, (y - y0) / (y1 - y0) * h];
    }, x, y);
    await page.touchscreen.touchStart(cx, cy);
    await sleep(holdMs);
    await page.touchscreen.touchEnd();
  };
  // The title's start, after the login bonus when it is offered.
  const start = async () => {
    if (await find(page, "LoginBonusView")) {
      await tap(288, 433);
      await sleep(1600 * throttle);
    }
    await tap(288, 440);
    await sleep(4000 * throttle);  // the game screen settles
  };
  await reloadEdited("lever");
  await start();

  // The untouched game screen. Chromium's CPU throttling itself keeps a renderer busy (a blank
  // page throttled 4x takes about three quarters of a core here), so a blank page's renderer at
  // the same rate, measured just before, is the floor taken off.
  const browserClient = await browser.target().createCDPSession();
  const cpu = async () => {
    const { processInfo } = await browserClient.send("SystemInfo.getProcessInfo");
    const of = (type) => processInfo.filter((p) => p.type === type).reduce((n, p) => n + p.cpuTime, 0);
    return { renderer: of("renderer"), gpu: of("GPU") || of("gpu") };
  };
  const blankContext = await browser.createBrowserContext();
  const blank = await blankContext.newPage();
  await blank.goto("about:blank");
  await (await blank.createCDPSession()).send("Emulation.setCPUThrottlingRate", { rate: throttle });
  await sleep(1000);
  const f0 = await cpu(), tf0 = Date.now();
  await sleep(10000);
  const floor = ((await cpu()).renderer - f0.renderer) / ((Date.now() - tf0) / 1000) * 100;
  await blankContext.close();
  const metric = async () => Object.fromEntries((await client.send("Performance.getMetrics")).metrics.map((x) => [x.name, x.value]));
  const count = () => page.evaluate(() => [mkPage.sleeps, window.mkDraws]);
  const [a, ca, na] = [await metric(), await cpu(), await count()];
  const t0 = Date.now();
  await sleep(10000);
  const [b, cb, nb] = [await metric(), await cpu(), await count()];
  const seconds = (Date.now() - t0) / 1000;
  const busy = (b.TaskDuration - a.TaskDuration) / (b.Timestamp - a.Timestamp) * 100;
  const renderer = (cb.renderer - ca.renderer) / seconds * 100;
  console.log("%s, untouched game screen: the main thread busy %s%%, the renderer process %s%% of a core (a blank page's %s%%: %s%% above it), the GPU process %s%%; %d draw calls, %d sleeps in %s s",
              label, busy.toFixed(2), renderer.toFixed(2), floor.toFixed(2), (renderer - floor).toFixed(2),
              ((cb.gpu - ca.gpu) / seconds * 100).toFixed(2), nb[1] - na[1], nb[0] - na[0], seconds.toFixed(1));

  // Lever play in the first mode: the lever held plays on until it is let go (a freeze is rare
  // there).
  const lever = { gaps: [], work: [] };
  const trace = () => page.evaluate(() => mkPage.trace.some((l) => /"kind":"vibrate"/.test(l)));
  for (let i = 0; i < 4; i++) {
    await sleep(500);
    await takeFrames(page);
    await tap(288, 104, 2000);
    const f = await takeFrames(page);
    lever.gaps.push(...f.gaps);
    lever.work.push(...f.work);
  }
  console.log("%s, lever play: between frames %s; the program's work %s (%d frames)",
              label, ms(stats(lever.gaps)), ms(stats(lever.work)), lever.work.length);

  await reloadEdited("half");
  await start();
  let freeze = false;
  for (let i = 0; i < 40 && !freeze; i++) {
    await tap(288, 104, 300);  // a pull lasts over a few frames
    await sleep(300);
    freeze = await trace();
  }
  if (!freeze) {
    console.log("%s, freeze: none in forty pulls", label);
  } else {
    await takeFrames(page);
    await sleep(4000);
    const f = await takeFrames(page);
    console.log("%s, freeze: between frames %s; the program's work %s (%d frames)",
                label, ms(stats(f.gaps)), ms(stats(f.work)), f.work.length);
  }
  await client.send("Emulation.setCPUThrottlingRate", { rate: 1 });
  await context.close();
}

try {
  if (!flag("--no-network")) await network();
  if (!flag("--no-screens")) for (const rate of throttles) await screens(rate);
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
