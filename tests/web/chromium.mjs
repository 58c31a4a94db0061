// SPDX-License-Identifier: MIT
// The page served on 127.0.0.1 and Debian's chromium, headless, for the browser test and the
// load benchmark.
import { execFileSync, spawn } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

// Resolves to { server, url } once the server listens on a free port.
export function serve(pageDir) {
  const server = spawn("/usr/bin/python3", [path.join(root, "tools/web/serve.py"), pageDir, "0"],
                       { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    server.stdout.once("data", (d) => resolve({ server, url: d.toString().trim() }));
    server.once("exit", (code) => reject(new Error("the server ended with " + code)));
  });
}

function chromium() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", "command -v " + name]).toString().trim();
    } catch {}
  }
  throw new Error("no chromium on PATH");
}

// The system's chromium (no browser download), with a profile of its own.
export function launch(userDataDir) {
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                // WebGL on the CPU: chromium offers SwiftShader only when asked.
                "--enable-unsafe-swiftshader"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: chromium(), headless: true, args, userDataDir,
                            ignoreDefaultArgs: ["--enable-automation"], protocolTimeout: 120000 });
}
