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
    frames: [],        // [ms spent in the frame, ms since the previous frame, slept] of recent frames
    syncs: 0,          // save-folder writes that reached the browser's storage
    storageOk: true,
    backgrounds: 0,
    ended: false,
    shares: 0,         // posts handed to the system's share sheet
    keptOn: false,     // the game asks for the screen to stay on
    offlineReady: false,  // every file of this build is kept for a start without a network
    updateReady: false,   // a newer build waits for the next start
    trace: [],         // the program's platform calls, as JSON lines, when ?trace is in the URL
    errors: [],        // uncaught errors of the page
    soundAsked: 0,     // gestures that asked the browser to start the sound
    sleeps: 0,         // times the still screen let the program sleep
    asleep: false,
    splashShownAt: 0,  // when the page showed the splash picture, before the program drew it
    said: [],          // what the game's voice said, for the browser test (the last 100)
    arrived: [],       // the packs fetched after the first frame, in order
    later: null,       // { done, total } bytes of those packs
    waitingForAssets: false,  // the game waits for a picture still being fetched
  };
  window.mkPage = page;
  const params = new URLSearchParams(location.search);
  // What went wrong in the page, for the browser tests of every engine.
  window.addEventListener("error", (e) => page.errors.push(String(e.message || e)));
  window.addEventListener("unhandledrejection", (e) => page.errors.push(String(e.reason && e.reason.message || e.reason)));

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

  // Fetches files at once, reporting their bytes together (to the loading bar unless told
  // otherwise). The sizes come from the build (files.json), since a compressing host sends no
  // usable length. A file marked `compile` (the program) is compiled while it comes where the
  // browser can: its result is then { module, bytes }, the module null where that failed.
  async function download(files, told, signal) {
    const total = files.reduce((n, f) => n + f.size, 0);
    const got = files.map(() => 0);
    const report = () => (told || ((done) => progress(done, total, t("page.loading") || "Loading")))(
      got.reduce((a, b) => a + b, 0));
    report();
    return Promise.all(files.map(async (f, i) => {
      const bytes = await fetchOne(f, i);
      if (f.arrived) f.arrived(f.compile ? bytes.bytes : bytes);
      return bytes;
    }));
    async function fetchOne(f, i) {
      let response = await fetch(f.name, { cache: "no-cache", signal });
      if (!response.ok) throw new Error(f.name + ": " + response.status + " " + response.statusText);
      let compiled = null;
      if (f.compile && WebAssembly.compileStreaming && response.body && response.body.tee) {
        const [mine, compiler] = response.body.tee();
        compiled = WebAssembly.compileStreaming(
          new Response(compiler, { headers: { "Content-Type": "application/wasm" } })).catch(() => null);
        response = new Response(mine);
      }
      const bytes = await read(response, f.size, (length) => { got[i] = length; report(); });
      return f.compile ? { module: compiled && await compiled, bytes } : bytes;
    }
  }

  // A response's bytes, telling how many have come.
  async function read(response, size, told) {
    if (!response.body || !response.body.getReader) {
      const whole = await response.arrayBuffer();
      told(size);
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
      told(Math.min(length, size));
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const c of chunks) { bytes.set(c, at); at += c.length; }
    return bytes.buffer;
  }

  // A pack is its files end to end; they go into the program's asset folder.
  function unpack(pack, bytes) {
    const data = new Uint8Array(bytes);
    for (const [path, offset, size] of pack.files) {
      const full = "/assets/" + path;
      Module.FS.mkdirTree(full.slice(0, full.lastIndexOf("/")));
      Module.FS.writeFile(full, data.subarray(offset, offset + size));
    }
  }

  // The splash picture, as soon as its pack is here: the player sees the splash while the
  // program still loads, and the game's splash counts that time (mkSplashShown). Laid out as
  // the game lays it out: its column of 576 x 1024 points fits the screen, the picture in the
  // middle, the cabinet's pieces above and below it where a tall screen has room.
  const splashFiles = { art: "res/Default-768x1024.png", top: "res/Default_Surround_T.png",
                        bottom: "res/Default_Surround_B.png" };
  function showSplash(pack, bytes) {
    if (page.firstFrameAt || !$("splash").hidden) return;
    const urls = {};
    for (const [path, offset, size] of pack.files)
      for (const [part, file] of Object.entries(splashFiles))
        if (path === file)
          urls[part] = URL.createObjectURL(new Blob([new Uint8Array(bytes, offset, size)], { type: "image/png" }));
    if (!urls.art) return;
    const images = Object.keys(urls).map((part) => {
      const img = $("splash-" + part);
      img.src = urls[part];
      return img.decode ? img.decode() : new Promise((resolve) => { img.onload = resolve; });
    });
    Promise.all(images).then(() => {
      if (page.firstFrameAt) return;
      layoutSplash();
      $("splash").hidden = false;
      $("loading").classList.add("over-splash");
      page.splashShownAt = performance.now();
      window.addEventListener("resize", layoutSplash);
    }, () => {});
  }
  function layoutSplash() {
    const w = window.innerWidth, h = window.innerHeight;
    const scale = Math.min(w / 576, h / 1024);  // CSS pixels a point
    const place = (img, x, y, width, height) => {
      Object.assign(img.style, { left: x + "px", top: y + "px", width: width + "px", height: height + "px" });
    };
    const art = $("splash-art");
    const artW = art.naturalWidth * scale, artH = art.naturalHeight * scale;
    const artY = (h - artH) / 2;
    place(art, (w - artW) / 2, artY, artW, artH);
    // A piece is two points a pixel, grown to reach the screen's edge when it falls short.
    const need = (h / scale - art.naturalHeight) / 2;
    for (const part of ["top", "bottom"]) {
      const img = $("splash-" + part);
      img.hidden = !img.naturalWidth || need <= 0.5;
      if (img.hidden) continue;
      const grow = 2 * Math.max(1, need / (2 * img.naturalHeight)) * scale;
      const pw = img.naturalWidth * grow, ph = img.naturalHeight * grow;
      place(img, (w - pw) / 2, part === "top" ? artY - ph : artY + artH, pw, ph);
    }
  }

  // What the first frame does not need comes after it, a pack at a time in the order the
  // player needs them. The program lays out a picture not yet there at its size and waits for
  // it where it is needed (a sound starts when it comes); meanwhile the page says what it is
  // still fetching. A dropped connection is tried again: the game cannot go on without them.
  // ?stall=MS shortens the wait, for the tests.
  const kStallMs = Number(params.get("stall")) > 0 ? Number(params.get("stall")) : 30000;
  async function fetchLater(packs) {
    const total = packs.reduce((n, p) => n + p.size, 0);
    let before = 0;
    page.later = { done: 0, total };
    const watch = setInterval(() => {
      const waiting = !!(Module._mk_web_waiting && Module._mk_web_waiting());
      page.waitingForAssets = waiting;
      const el = $("later");
      el.hidden = !waiting;
      if (waiting)
        el.textContent = (t("page.loading") || "Loading") + " " + (page.later.done / 1048576).toFixed(1) +
          " / " + (total / 1048576).toFixed(1) + " MB";
    }, 200);
    for (const pack of packs) {
      for (let attempt = 0; ; attempt++) {
        // A connection can also stall without failing (a phone moving between networks): with
        // no byte for a while the fetch is given up and tried again, or the game would wait on.
        const stop = new AbortController();
        let stall = 0;
        const alive = () => {
          clearTimeout(stall);
          stall = setTimeout(() => stop.abort(), kStallMs);
        };
        alive();
        try {
          const [bytes] = await download([pack], (done) => { page.later.done = before + done; alive(); },
                                         stop.signal);
          unpack(pack, bytes);
          break;
        } catch (e) {
          console.warn("fetching " + pack.name + " again: " + (e && e.message || e));
          await new Promise((resolve) => setTimeout(resolve, Math.min(10000, 1000 * (attempt + 1))));
        } finally {
          clearTimeout(stall);
        }
      }
      before += pack.size;
      page.later.done = before;
      page.arrived.push(pack.name);
      if (Module._mk_web_arrived) Module._mk_web_arrived();
    }
    clearInterval(watch);
    page.waitingForAssets = false;
    $("later").hidden = true;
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
    if (context && context.state !== "running") {
      page.soundAsked++;
      context.resume().catch(() => {});
    }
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
  // Leaving the page (a reload, closing the tab, another address) saves too, even where the
  // browser sends no hidden state first; the write to IndexedDB starts within this call.
  function leaving() {
    if (window.Module && Module._mk_web_background && !page.ended) Module._mk_web_background();
  }
  window.addEventListener("pagehide", leaving);
  window.addEventListener("beforeunload", () => {
    leaving();
    // Nothing asks to stay, but should the page stay anyway, the game goes on.
    setTimeout(() => { if (document.visibilityState === "visible") lifecycle(); }, 1000);
  });
  // Back from the browser's page cache: the page was hidden, not closed.
  window.addEventListener("pageshow", (e) => { if (e.persisted) lifecycle(); });

  // A still screen lets the program sleep: it asks for no animation frame until an event of the
  // page or its next timer wakes it.
  let wakeTimer = 0;
  function sleep(ms) {
    page.sleeps++;
    page.asleep = true;
    clearTimeout(wakeTimer);
    wakeTimer = setTimeout(wake, ms);
  }
  function wake() {
    if (!page.asleep) return;
    page.asleep = false;
    clearTimeout(wakeTimer);
    if (window.Module && Module._mk_web_wake) Module._mk_web_wake();
  }
  for (const type of ["pointerdown", "pointermove", "pointerup", "pointercancel", "touchstart", "touchmove",
                      "touchend", "touchcancel", "mousedown", "mousemove", "mouseup", "keydown", "keyup",
                      "wheel", "resize", "focus", "blur", "gamepadconnected", "visibilitychange"])
    window.addEventListener(type, wake, { capture: true, passive: true });

  // A phone shares through its own sheet: the screenshot as a PNG file with the message. 1 when
  // the sheet takes it (its outcome is reported to the game later), 0 when this browser cannot
  // share files and the game opens the composer instead.
  function share(text, bytes) {
    if (!navigator.share || !navigator.canShare) return 0;
    let data;
    try {
      data = { files: [new File([bytes], "movrik-kota.png", { type: "image/png" })], text };
      if (!navigator.canShare(data)) return 0;
    } catch {
      return 0;
    }
    page.shares++;
    const done = (result) => { if (Module._mk_web_share_done) Module._mk_web_share_done(result); };
    // Cancelled or refused: nothing was posted, which the game hears as any other failure.
    navigator.share(data).then(() => done(0), () => done(1));
    return 1;
  }

  // While the lever plays by itself the screen stays on. A hidden page loses the lock (the
  // browser drops it); it is taken again when the page shows while the run goes on.
  let awake = null;
  function keepScreenOn(on) {
    page.keptOn = on;
    if (on) {
      holdScreen();
    } else if (awake) {
      const lock = awake;
      awake = null;
      lock.release().catch(() => {});
    }
  }
  async function holdScreen() {
    if (!page.keptOn || awake || document.visibilityState !== "visible") return;
    if (!navigator.wakeLock || !navigator.wakeLock.request) return;
    try {
      const lock = await navigator.wakeLock.request("screen");
      if (!page.keptOn || awake) {
        lock.release().catch(() => {});
        return;
      }
      awake = lock;
      lock.addEventListener && lock.addEventListener("release", () => { if (awake === lock) awake = null; });
    } catch {
      // Refused (no permission, low battery): the run goes on without it.
    }
  }
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible") {
      holdScreen();
    } else if (awake) {
      const lock = awake;
      awake = null;
      lock.release().catch(() => {});
    }
  });

  // Space, arrows and Escape belong to the game, not to scrolling or leaving fullscreen.
  window.addEventListener("keydown", (e) => {
    if ([" ", "Escape", "Backspace", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight"].includes(e.key))
      e.preventDefault();
  }, { capture: true });

  // Offline: a service worker keeps every file of this build (sw.js). A newer build is fetched
  // beside it while this one plays and takes over at the next start, before the game runs, so
  // the player never sees it change mid-play.
  const workers = navigator.serviceWorker;

  async function takeWaitingBuild() {
    if (!workers || !workers.getRegistration) return false;
    let registration;
    try {
      registration = await workers.getRegistration();
    } catch {
      return false;
    }
    if (!registration || !registration.waiting || !registration.active) return false;
    // Once: a build that will not take over must not reload the page for ever.
    const last = Number(sessionStorage.getItem("mk-take-over") || 0);
    if (Date.now() - last < 60000) return false;
    sessionStorage.setItem("mk-take-over", String(Date.now()));
    const changed = new Promise((resolve) => workers.addEventListener("controllerchange", resolve, { once: true }));
    registration.waiting.postMessage("take-over");
    await Promise.race([changed, new Promise((resolve) => setTimeout(resolve, 3000))]);
    location.reload();
    return true;
  }

  function keepForOffline() {
    if (!workers || !workers.register) return;
    workers.register("sw.js").then((registration) => {
      const watch = (worker) => {
        if (!worker) return;
        const check = () => {
          if (worker.state !== "installed" && worker.state !== "activated") return;
          // Only a page that runs a kept build waits for the next start; any other takes the
          // new one at its next load anyway.
          if (worker.state === "installed" && workers.controller && registration.active !== worker) {
            page.updateReady = true;
            note("A new version of the game is ready. It starts the next time you open the game.");
            setTimeout(() => { if (page.storageOk) note(""); }, 10000);
          }
        };
        check();
        worker.addEventListener("statechange", check);
      };
      watch(registration.waiting);
      watch(registration.installing);
      registration.addEventListener("updatefound", () => watch(registration.installing));
      return workers.ready;
    }).then(() => {
      page.offlineReady = true;
    }).catch((e) => console.warn("the game cannot be kept for offline play: " + (e && e.message || e)));
  }

  async function start() {
    show("loading");
    if (await takeWaitingBuild()) return;
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
    const listing = await (await fetch("files.json", { cache: "no-cache" })).json();
    // The first screens' pack (and its variants in the page's language) before the first
    // frame; the rest after it in the build's order, other languages' variants last.
    const mine = (p) => !p.lang || p.lang === page.language;
    const isFirst = (p) => p.group === "start" && mine(p);
    const first = listing.packs.filter(isFirst);
    const later = listing.packs.filter((p) => !isFirst(p) && mine(p)).concat(listing.packs.filter((p) => !mine(p)));
    // The program's script too, beside the rest rather than after it.
    const [program, script, ...data] = await download([{ ...listing.wasm, compile: true }, listing.program,
                                                       ...first.map((p) => ({ ...p, arrived: (bytes) => showSplash(p, bytes) }))]);
    $("status").textContent = t("page.starting") || "Starting…";
    let firstFrame;
    const framed = new Promise((resolve) => { firstFrame = resolve; });

    window.Module = {
      canvas,
      // Compiled while it came where the browser could; else compiled now from its bytes.
      ...(program.module ? {
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(program.module, imports).then((instance) => receive(instance, program.module),
                                                                (e) => fail(e && e.message || e));
          return {};
        },
      } : { wasmBinary: program.bytes }),
      // The first pack, downloaded above, and the list of the files still to come.
      preRun: [() => {
        first.forEach((pack, i) => unpack(pack, data[i]));
        const expected = later.flatMap((p) => p.files.map(([path, , , w, h]) => path + "\t" + w + "\t" + h + "\n"));
        Module.FS.writeFile("/assets/.arriving", expected.join(""));
      }],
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
          $("splash").hidden = true;
          $("loading").classList.remove("over-splash");
          window.removeEventListener("resize", layoutSplash);
          canvas.focus();
          firstFrame();
        }
        if (voiceQueue.length) {
          $("voice").textContent = voiceQueue.join(" ");
          voiceQueue.length = 0;
        }
        // The third number is 1 when the loop slept since the frame before: that gap is no
        // frame the player waited for.
        page.frames.push([spentMs, now - (page.lastFrame || now), page.sleeps !== page.sleepsAtFrame ? 1 : 0]);
        if (page.frames.length > 600) page.frames.shift();
        page.lastFrame = now;
        page.sleepsAtFrame = page.sleeps;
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
      mkShare: share,
      // ?awake keeps the loop running every frame, as before the still screen slept (for the benchmark).
      mkSleep: params.has("awake") ? null : sleep,
      mkKeepScreenOn: keepScreenOn,
      // Seconds the page has shown the splash picture; the game's splash lasts that much less.
      mkSplashShown: () => (page.splashShownAt ? (performance.now() - page.splashShownAt) / 1000 : 0),
      mkBeforeStart: window.mkBeforeStart || null,
      // ?storage=none plays as a browser without IndexedDB does: nothing is kept.
      mkNoStorage: params.get("storage") === "none",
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
    await loadScript(URL.createObjectURL(new Blob([script], { type: "text/javascript" })));
    armBack();
    await framed;
    await fetchLater(later);
    // Every file is here: now the service worker may fetch them all, not before, so that it
    // takes nothing from the network the game is waiting for.
    keepForOffline();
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
