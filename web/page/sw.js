// The page's service worker: keeps one build of the game (the page, its program and data, its
// manifests and icons) in a cache named after that build, and answers the page from it, so the game
// starts offline. A build never mixes with another: a worker installs only once every file it
// fetched has the digest written into it when the build was packed (web/tools/pack-page.js fills
// VERSION and FILES in); a new build's worker waits beside the running one and takes over at the
// next start, when no page of the old one is open, and then drops the old cache.
"use strict";
const VERSION = "@VERSION@";
const FILES = "@FILES@";  // file (relative to this worker) -> its SHA-256
const PREFIX = "cafe-";
const CACHE = PREFIX + VERSION;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
}

// The file as this build has it, or an error (a half-deployed server, a proxy's page). Asked of the
// server each time ("no-cache"), which answers a file the page has just fetched with a 304 and the
// browser's copy: a first visit does not download the build twice.
async function fetchChecked(file, digest) {
  const response = await fetch(new Request(file, { cache: "no-cache" }));
  if (!response.ok) throw new Error(`${file}: HTTP ${response.status}`);
  const body = await response.clone().arrayBuffer();
  if (hex(await crypto.subtle.digest("SHA-256", body)) !== digest) throw new Error(`${file} is not build ${VERSION}'s`);
  return response;
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    // Fetched and checked first, written only when all are right: a cache is whole or absent.
    const entries = await Promise.all(Object.entries(FILES).map(async ([file, digest]) => [file, await fetchChecked(file, digest)]));
    await caches.delete(CACHE);
    const cache = await caches.open(CACHE);
    await Promise.all(entries.map(([file, response]) => cache.put(file, response)));
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page's parameters (?lang=ru, ?trace=1) do not change the files.
    const hit = await cache.match(request, { ignoreSearch: true });
    return hit || fetch(request);
  })());
});

self.addEventListener("message", (event) => {
  if (event.data === "version" && event.source) event.source.postMessage({ version: VERSION });
});
