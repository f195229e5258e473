// Keeps the page's files, so that it plays with no network after one visit. scripts/web writes
// the build's version (a hash of the files' content) and its list of files here: a new build is
// a new script, whose cache is filled whole, every file checked against the list, before it
// serves. The page it was fetched for tells it when it may take over (the page's files are all
// in hand by then, see index.html), and the old build's cache goes. Pages never see a mix of
// two builds.
"use strict";
const CACHE = "stone-drift-@VERSION@";
// [name, bytes, SHA-256] of each file of the build.
const FILES = [@FILES@];

function hex(digest) {
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, "0")).join("");
}

// Past the browser's HTTP cache: a host that lets it keep files (max-age, or no header at all)
// would otherwise hand over the last build's under this build's name.
async function fetchChecked(name, bytes, sum) {
  const r = await fetch(new Request(name, { cache: "reload" }));
  if (!r.ok) throw new Error(`${name}: ${r.status}`);
  const body = await r.arrayBuffer();
  if (body.byteLength !== bytes || hex(await crypto.subtle.digest("SHA-256", body)) !== sum) {
    throw new Error(`${name} is not this build's`);
  }
  // The body as it arrived, decoded: what the page reads is these bytes, whatever the server
  // compressed on the way.
  const type = r.headers.get("Content-Type");
  return new Response(body, { headers: type ? { "Content-Type": type } : {} });
}

// All or nothing: a file that fails leaves no cache of this build, and the old one serves on
// until the next visit tries again.
self.addEventListener("install", (e) => {
  e.waitUntil((async () => {
    try {
      const got = await Promise.all(FILES.map((f) => fetchChecked(...f)));
      const cache = await caches.open(CACHE);
      await Promise.all(FILES.map((f, i) => cache.put(f[0], got[i])));
    } catch (err) {
      await caches.delete(CACHE);
      throw err;
    }
  })());
});

// Asked by a page that has every file it needs: from here on pages get this build.
self.addEventListener("message", (e) => {
  if (e.data === "take over") self.skipWaiting();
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
