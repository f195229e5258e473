// Keeps the page's files, so that it plays with no network after one visit. scripts/web writes
// the build's version (a hash of the files' content) and their names here: a new build is a new
// script, whose cache is filled whole before it serves, and which removes the old one once no
// page of the old build is open. Pages never see a mix of two builds.
"use strict";
const CACHE = "stone-drift-@VERSION@";
const FILES = [@FILES@];

self.addEventListener("install", (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)));
});

self.addEventListener("activate", (e) => {
  e.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith("stone-drift-") && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The kept files first, the network for anything else. The folder's address is its page.
self.addEventListener("fetch", (e) => {
  if (e.request.method !== "GET") return;
  const url = new URL(e.request.url);
  if (url.origin !== location.origin) return;
  const scope = new URL("./", self.registration.scope).pathname;
  const asked = url.pathname === scope ? new Request("index.html") : e.request;
  e.respondWith(caches.open(CACHE).then((c) => c.match(asked, { ignoreSearch: true }))
    .then((kept) => kept || fetch(e.request)));
});
