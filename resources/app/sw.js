'use strict';
// The app's service worker: it keeps the app's own files, so that the installed app
// opens at once even while Quaverly cannot be reached (the app then says
// "Reconnecting…" until it can). The API and the live events always go to Quaverly.
//
// Quaverly writes APP_FILES and APP_VERSION above this file as it serves it. Changed
// files change the version, and so these bytes: the browser installs the new worker,
// which takes the new files and drops the old ones; the app shows them at its next start.

const CACHE_PREFIX = 'quaverly-app-';
const CACHE = CACHE_PREFIX + APP_VERSION;

// The scope is the app's own folder; the files are named relative to it.
const scope = new URL(self.registration.scope);
const keep = new Set(APP_FILES.map((name) => new URL(name, scope).href));

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // From Quaverly itself, not from the browser's HTTP cache.
    await cache.addAll(APP_FILES.map((name) => new Request(new URL(name, scope), {cache: 'reload'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(CACHE_PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The address of the kept file that answers a request, or null for anything else.
function keptAddress(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  if (url.origin !== scope.origin) return null;
  url.search = '';
  url.hash = '';
  if (url.href === new URL('index.html', scope).href) return scope.href;
  return keep.has(url.href) ? url.href : null;
}

self.addEventListener('fetch', (event) => {
  const address = keptAddress(event.request);
  if (!address) return;  // the API, the events and everything else: the network's
  event.respondWith((async () => {
    const kept = await caches.match(address, {cacheName: CACHE});
    return kept || fetch(event.request);
  })());
});
