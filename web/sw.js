// SPDX-License-Identifier: MIT
// Keeps the whole game on the phone so that it starts without a network. One cache per build:
// a new build is fetched whole into a cache of its own while the old one keeps serving, and
// takes over only when the page asks for it at its next start, so no page ever mixes files of
// two builds. The build fills in the version and the file list.
"use strict";

const VERSION = "@VERSION@";
const FILES = "@FILES@";  // [name, bytes] of every file of the page but this one
const PREFIX = "movrik-kota-";
const CACHE = PREFIX + VERSION;

const url = (name) => new URL(name, self.registration.scope).href;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await Promise.all(FILES.map(async ([name, size]) => {
      // Past the browser's own cache: a file kept from another build must not slip in.
      const response = await fetch(url(name), { cache: "reload" });
      if (!response.ok) throw new Error(name + ": " + response.status);
      const body = await response.clone().arrayBuffer();
      if (body.byteLength !== size) throw new Error(name + " is not the one of build " + VERSION);
      await cache.put(url(name), response);
    }));
  })().catch(async (e) => {
    // Half a cache is worth nothing: the next visit tries again from the start.
    await caches.delete(CACHE);
    throw e;
  }));
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
  })());
});

// The page asks the waiting build to take over at its next start, before the game runs.
self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
  if (event.data === "version" && event.source) event.source.postMessage({ version: VERSION });
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const target = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (target.origin !== scope.origin || !target.pathname.startsWith(scope.pathname)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const name = target.pathname.slice(scope.pathname.length);
    // Any address of the page itself (with its query) is the page.
    const key = request.mode === "navigate" || name === "" ? url("index.html") : url(name);
    const hit = await cache.match(key);
    return hit || fetch(request);
  })());
});
