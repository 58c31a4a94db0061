// SPDX-License-Identifier: MIT
// The page around the game: loads the program and its pictures with a progress bar, keeps one
// tab playing at a time, and turns the browser's events (hidden page, back gesture, first touch)
// into the app's lifecycle. The game itself and its save folder live in the program.
"use strict";

(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $("canvas");
  const page = {
    // Read by the browser test and the benchmark.
    started: performance.now(),
    firstFrameAt: 0,
    frames: [],        // [ms spent in the frame, ms since the previous frame] of recent frames
    syncs: 0,          // save-folder writes that reached the browser's storage
    storageOk: true,
    backgrounds: 0,
    ended: false,
    trace: [],         // the program's platform calls, as JSON lines, when ?trace is in the URL
    said: [],          // what the game's voice said, for the browser test (the last 100)
  };
  window.mkPage = page;
  const params = new URLSearchParams(location.search);

  // The page speaks the game's language: the one it last reported (kept in localStorage, since
  // the page shows its first words before the program has read its save), else the first of
  // the browser's languages that the game has, else Japanese, as the game chooses at a first
  // start.
  const texts = window.mkTexts || {};
  const languageKey = "movrik-kota-language";
  function storedLanguage() {
    try { return localStorage.getItem(languageKey); } catch (e) { return null; }
  }
  function browserLanguage() {
    const tags = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ""];
    for (const tag of tags) {
      const code = String(tag).split(/[-_.@]/)[0].toLowerCase();
      if (texts[code]) return code;
    }
    return "ja";
  }
  page.language = texts[storedLanguage()] ? storedLanguage() : browserLanguage();
  function t(key, ...args) {
    const own = texts[page.language] || {};
    const text = key in own ? own[key] : (texts.ja || {})[key];
    if (text === undefined) return null;
    return text.replace(/\{(\d)\}/g, (m, n) => (n < args.length ? String(args[n]) : m));
  }
  function speakLanguage(code) {
    if (!texts[code]) return;
    page.language = code;
    document.documentElement.lang = code;
    try { localStorage.setItem(languageKey, code); } catch (e) { /* private window: no memory */ }
    for (const el of document.querySelectorAll("[data-text]")) {
      const text = t(el.dataset.text);
      if (text !== null) el.textContent = text;
    }
    if (page.noteKey) note(t(page.noteKey, ...page.noteArgs));
  }
  document.documentElement.lang = page.language;
  for (const el of document.querySelectorAll("[data-text]")) {
    const text = t(el.dataset.text);
    if (text !== null) el.textContent = text;
  }

  const voiceQueue = [];

  function show(id) {
    for (const panel of ["loading", "busy", "ended", "failed"]) $(panel).hidden = panel !== id;
  }

  function note(text) {
    const el = $("note");
    el.textContent = text;
    el.hidden = !text;
  }

  function fail(why) {
    $("failure").textContent = String(why || "");
    show("failed");
  }
  $("retry").onclick = () => location.reload();
  $("again").onclick = () => location.reload();

  function progress(done, total, what) {
    const fraction = total > 0 ? Math.min(1, done / total) : 0;
    $("progress").firstElementChild.style.width = (fraction * 100).toFixed(1) + "%";
    $("status").textContent = what + " " + (done / 1048576).toFixed(1) + " / " +
      (total / 1048576).toFixed(1) + " MB";
  }

  // Fetches every file the program needs at once, reporting their bytes together. The sizes
  // come from the build (files.json), since a compressing host sends no usable length.
  async function download(files) {
    const total = files.reduce((n, f) => n + f.size, 0);
    const got = files.map(() => 0);
    const report = () => progress(got.reduce((a, b) => a + b, 0), total, t("page.loading") || "Loading");
    report();
    return Promise.all(files.map(async (f, i) => {
      const response = await fetch(f.name, { cache: "no-cache" });
      if (!response.ok) throw new Error(f.name + ": " + response.status + " " + response.statusText);
      if (!response.body || !response.body.getReader) {
        const whole = await response.arrayBuffer();
        got[i] = f.size;
        report();
        return whole;
      }
      const reader = response.body.getReader();
      const chunks = [];
      let length = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        length += value.length;
        got[i] = Math.min(length, f.size);
        report();
      }
      const bytes = new Uint8Array(length);
      let at = 0;
      for (const c of chunks) { bytes.set(c, at); at += c.length; }
      return bytes.buffer;
    }));
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement("script");
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error("cannot load " + src));
      document.body.appendChild(s);
    });
  }

  // Audio may only start from a user's gesture: the first touch, click or key resumes it.
  function unlockAudio() {
    const sdl = window.Module && Module.SDL2;
    const context = sdl && sdl.audioContext;
    if (context && context.state !== "running") context.resume().catch(() => {});
  }
  for (const type of ["pointerdown", "touchend", "keydown", "mousedown"])
    window.addEventListener(type, unlockAudio, { capture: true, passive: true });

  // The phone's back gesture: one history entry of our own is kept on top; going back from it
  // is the device's back key, and the entry is put back.
  function armBack() {
    if (!history.state || !history.state.mkGame) history.pushState({ mkGame: true }, "");
  }
  window.addEventListener("popstate", () => {
    if (page.ended) return;
    if (window.Module && Module._mk_web_back) Module._mk_web_back();
    armBack();
  });

  // A hidden page is the background at once: the game pauses and saves in this call, since
  // a hidden page may get no further animation frame before it is closed.
  function lifecycle() {
    if (!window.Module || !Module._mk_web_background || page.ended) return;
    if (document.visibilityState === "hidden") {
      page.backgrounds++;
      Module._mk_web_background();
    } else {
      Module._mk_web_foreground();
    }
  }
  document.addEventListener("visibilitychange", lifecycle);
  window.addEventListener("pagehide", () => {
    if (window.Module && Module._mk_web_background && !page.ended) Module._mk_web_background();
  });

  // Space, arrows and Escape belong to the game, not to scrolling or leaving fullscreen.
  window.addEventListener("keydown", (e) => {
    if ([" ", "Escape", "Backspace", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight"].includes(e.key))
      e.preventDefault();
  }, { capture: true });

  async function start() {
    show("loading");
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
    const listing = await (await fetch("files.json", { cache: "no-cache" })).json();
    const [wasm, data] = await download([listing.wasm, listing.data]);
    $("status").textContent = t("page.starting") || "Starting…";

    window.Module = {
      canvas,
      wasmBinary: wasm,
      // The packed asset tree, already downloaded above.
      getPreloadedPackage: () => data,
      arguments: params.has("seed") ? ["--seed", params.get("seed")] : [],
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      setStatus: () => {},
      onAbort: (what) => fail(what),
      mkFrame(spentMs) {
        const now = performance.now();
        if (!page.firstFrameAt) {
          page.firstFrameAt = now;
          show(null);
          canvas.focus();
        }
        if (voiceQueue.length) {
          $("voice").textContent = voiceQueue.join(" ");
          voiceQueue.length = 0;
        }
        page.frames.push([spentMs, now - (page.lastFrame || now)]);
        if (page.frames.length > 600) page.frames.shift();
        page.lastFrame = now;
      },
      mkSynced(ok, why) {
        if (ok) {
          page.syncs++;
          if (!page.storageOk) note("");
          page.storageOk = true;
          page.noteKey = null;
          return;
        }
        page.storageOk = false;
        page.noteKey = "page.noStorage";
        page.noteArgs = [why];
        note(t("page.noStorage", why));
      },
      mkTrace: params.has("trace") ? (line) => page.trace.push(line) : null,
      mkBeforeStart: window.mkBeforeStart || null,
      mkLanguage: speakLanguage,
      // What one frame says is read out together: a screen and its first overlay arrive at once.
      mkSay(text) {
        page.said.push(text);
        if (page.said.length > 100) page.said.shift();
        voiceQueue.push(text);
      },
      mkEnded() {
        page.ended = true;
        show("ended");
      },
    };
    await loadScript(listing.data.loader);
    await loadScript(listing.program);
    armBack();
  }

  function run() {
    start().catch((e) => fail(e && e.message ? e.message : e));
  }

  // One tab plays at a time: both would write the same save. A second tab waits, says why,
  // and starts by itself when the first one closes.
  if (navigator.locks && navigator.locks.request) {
    let waiting = setTimeout(() => show("busy"), 300);
    navigator.locks.request("movrik-kota", { ifAvailable: true }, (lock) => {
      if (lock) {
        clearTimeout(waiting);
        run();
        return new Promise(() => {});  // held for the life of the page
      }
      clearTimeout(waiting);
      show("busy");
      navigator.locks.request("movrik-kota", () => {
        run();
        return new Promise(() => {});
      });
      return undefined;
    });
  } else {
    run();
  }
})();
