// The service worker: keeps one build of the game (the files its page names, by their hashes)
// so the game starts and plays with no connection, and makes way for a new build cleanly.
// tools/web/package.py writes the build's version and files in place of the two names below.
const VERSION = SKYBIRD_VERSION;
const FILES = SKYBIRD_FILES;
const CACHE = 'skybird-' + VERSION;

self.addEventListener('install', (event) => {
  // The page registers this worker once the game runs, so these come from the HTTP cache.
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  // Earlier builds go; a page still running one has all of its files in memory already.
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('skybird-') && k !== CACHE)
                                    .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    // The page from the network when it can be had (a new build shows at once), else the
    // kept one, whatever the address's flags.
    event.respondWith(fetch(request).then((r) => {
      if (r.status >= 500) throw new Error('server error ' + r.status);
      return r;
    }).catch(() => caches.open(CACHE).then((c) => c.match('index.html'))
      .then((r) => r || Response.error())));
    return;
  }
  // A file of the build never changes under its name: the kept copy, else the network.
  event.respondWith(caches.match(request, { ignoreSearch: true })
    .then((r) => r || fetch(request)));
});
