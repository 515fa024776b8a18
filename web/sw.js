// SPDX-License-Identifier: GPL-2.0-or-later
// The page's service worker: every file of the page kept in a cache named by
// the build, so the page opens offline once it has been loaded. Online, each
// request goes to the network first (a new build's files come together, and
// this worker is replaced by the new build's, which drops the old cache);
// offline, the cache answers. (web/ServiceWorker.cmake fills in the names.)
'use strict';

const kCachePrefix = 'harmonimeter-';
const kCache = 'harmonimeter-@HM_BUILD@';  // the build's name
const kFiles = [@HM_CACHED_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    await cache.addAll(kFiles.map((file) => new Request(file, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(kCachePrefix) && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    try {
      return await fetch(request);
    } catch (offline) {
      const cache = await caches.open(kCache);
      const kept = (await cache.match(request, { ignoreSearch: true })) ||
                   (request.mode === 'navigate' ? await cache.match('index.html') : undefined);
      if (kept) return kept;
      throw offline;
    }
  })());
});
