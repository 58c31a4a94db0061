// SPDX-License-Identifier: MIT
// The web build's load time to its first frame on localhost, and its frame times in the
// browser (Debian's chromium, headless, WebGL on SwiftShader: a CPU, so real phones with a GPU
// draw faster). Built first with ./web.sh build.
//
//   node bench/web_load.mjs [PAGE_DIR] [RUNS]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const { launch, serve } = await import(path.join(root, "tests/web/chromium.mjs"));
const pageDir = process.argv[2] || path.join(root, "build/web/wasm/page");
const runs = Number(process.argv[3] || 5);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function stats(values) {
  const v = [...values].sort((a, b) => a - b);
  const at = (q) => v[Math.min(v.length - 1, Math.floor(q * v.length))];
  return { median: at(0.5), p95: at(0.95), n: v.length };
}

const bytes = fs.readdirSync(pageDir).reduce((n, f) => n + fs.statSync(path.join(pageDir, f)).size, 0);
console.log("download: %s MB (%s)", (bytes / 1048576).toFixed(2), pageDir);

const { server, url } = await serve(pageDir);
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "mk-bench-"));
const browser = await launch(userDataDir);
try {
  for (const [name, viewport] of [
    ["576x1024, 1x", { width: 576, height: 1024, deviceScaleFactor: 1 }],
    ["390x844, 3x (phone)", { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
  ]) {
    const loads = [];
    let frames = [];
    for (let i = 0; i < runs; i++) {
      // A fresh context each time: nothing cached, an empty save folder.
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(viewport);
      await page.goto(url, { waitUntil: "domcontentloaded" });
      await page.waitForFunction(() => window.mkPage && mkPage.firstFrameAt > 0, { timeout: 60000 });
      loads.push(await page.evaluate(() => mkPage.firstFrameAt));  // since the navigation began
      if (i === 0) {
        // The title's animations for five seconds after the splash.
        await sleep(6000);
        await page.evaluate(() => { mkPage.frames.length = 0; });
        await sleep(5000);
        frames = await page.evaluate(() => mkPage.frames);
      }
      await context.close();
    }
    const load = stats(loads);
    const interval = stats(frames.slice(1).map((f) => f[1]));
    const spent = stats(frames.map((f) => f[0]));
    console.log("%s: first frame %d ms median (%d..%d over %d loads); frame interval %s ms median, " +
                "%s ms p95 (%s fps); the program's own work %s ms median per frame",
                name, Math.round(load.median), Math.round(Math.min(...loads)), Math.round(Math.max(...loads)), runs,
                interval.median.toFixed(1), interval.p95.toFixed(1), (1000 / interval.median).toFixed(0),
                spent.median.toFixed(2));
  }
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
