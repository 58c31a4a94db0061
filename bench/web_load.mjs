// SPDX-License-Identifier: MIT
// The web build's load on a phone's network and its cost in the browser (Debian's chromium,
// headless, WebGL on SwiftShader: a CPU, so real phones with a GPU draw faster). Built first
// with ./web.sh build.
//
//   node bench/web_load.mjs [PAGE_DIR] [RUNS]
//
// For each network profile (chromium's emulation; the server compresses as a web host does):
// the bytes on the wire and unpacked before the first frame, the time to the first frame and to
// the usable title (its scene running, the login bonus in reach). Then, on localhost, the frame
// times of the title's animations, and the share of the main thread that an untouched game
// screen takes (a still screen should take next to nothing).
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const { launch, serve } = await import(path.join(root, "tests/web/chromium.mjs"));
const pageDir = process.argv[2] || path.join(root, "build/web/wasm/page");
const runs = Number(process.argv[3] || 3);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const MB = 1048576;

function stats(values) {
  const v = [...values].sort((a, b) => a - b);
  const at = (q) => v[Math.min(v.length - 1, Math.floor(q * v.length))];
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

// Where the first node of that name or class is; null when there is none.
const finds = (page, name) => page.evaluate((name) => {
  if (!window.Module || !Module._mk_web_find) return false;
  const at = Module._malloc(8 + name.length * 3 + 1);
  stringToUTF8(name, at + 8, name.length * 3 + 1);
  const found = Module._mk_web_find(at + 8, at, at + 4);
  Module._free(at);
  return !!found;
}, name);

try {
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
      client.on("Network.dataReceived", (e) => sizes.set(e.requestId, (sizes.get(e.requestId) || 0) + e.dataLength));
      client.on("Network.loadingFinished", (e) => done.push([e.timestamp, e.encodedDataLength, sizes.get(e.requestId) || 0]));
      const start = Date.now();
      await page.goto(url, { waitUntil: "domcontentloaded", timeout: 120000 });
      await page.waitForFunction(() => window.mkPage && mkPage.firstFrameAt > 0, { timeout: 120000, polling: 50 });
      const firstFrame = await page.evaluate(() => mkPage.firstFrameAt);
      // Every file finished by now was fetched for the first frame.
      const before = [...done];
      const wire = before.reduce((n, d) => n + d[1], 0), unpacked = before.reduce((n, d) => n + d[2], 0);
      for (;;) {
        if (await finds(page, "TitleScene") && !(await page.evaluate(() => document.querySelector("#loading:not([hidden])")))) break;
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

  // Localhost: the title's frames, then the untouched game screen.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(phone);
  await page.goto(url, { waitUntil: "domcontentloaded" });
  await page.waitForFunction(() => window.mkPage && mkPage.firstFrameAt > 0, { timeout: 60000 });
  await sleep(6000);
  await page.evaluate(() => { mkPage.frames.length = 0; });
  await sleep(5000);
  const frames = await page.evaluate(() => mkPage.frames);
  const interval = stats(frames.slice(1).map((f) => f[1]));
  const spent = stats(frames.map((f) => f[0]));
  console.log("title (animated): frame interval %s ms median, %s ms p95; the program's own work %s ms median per frame",
              interval.median.toFixed(1), interval.p95.toFixed(1), spent.median.toFixed(2));
  const tap = async (x, y) => {
    const [cx, cy] = await page.evaluate((x, y) => {
      const c = Module.canvas, w = c.clientWidth, h = c.clientHeight;
      const x0 = Module._mk_web_point_x(0, 0), y0 = Module._mk_web_point_y(0, 0);
      const x1 = Module._mk_web_point_x(w, h), y1 = Module._mk_web_point_y(w, h);
      return [(x - x0) / (x1 - x0) * w, (y - y0) / (y1 - y0) * h];
    }, x, y);
    await page.touchscreen.tap(cx, cy);
  };
  await tap(288, 433);  // the login bonus
  await sleep(1600);
  await tap(288, 440);  // start
  await sleep(4000);    // the game screen settles
  const client = await page.createCDPSession();
  await client.send("Performance.enable");
  const metric = async () => Object.fromEntries((await client.send("Performance.getMetrics")).metrics.map((x) => [x.name, x.value]));
  const a = await metric();
  const sleepsBefore = await page.evaluate(() => mkPage.sleeps);
  await sleep(10000);
  const b = await metric();
  const busy = (b.TaskDuration - a.TaskDuration) / (b.Timestamp - a.Timestamp) * 100;
  const sleeps = await page.evaluate(() => mkPage.sleeps) - sleepsBefore;
  console.log("untouched game screen: the main thread busy %s%% of the time (%d sleeps in 10 s)", busy.toFixed(2), sleeps);
  await context.close();
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
