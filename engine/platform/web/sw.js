// Offline play: the page's files are kept in a cache and served from it afterwards.
// stage.py writes the build's version and file list. The page registers the worker only once it
// has every file; the code and the packs carry their content's hash in their names and the server
// lets the browser keep them, so installing takes them from the browser's own cache rather than
// downloading them again. A new build installs a new cache; the old one goes once it takes over.
const VERSION = '@VERSION@';
const CACHE = 'fizzlebrook-' + VERSION;
const FILES = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('fizzlebrook-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// Cache first (the page's own URL parameters do not matter), the network for anything else.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(
    caches.open(CACHE).then((c) => c.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
