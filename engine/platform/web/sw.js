// Offline play: the page's files are cached at install and served from the cache afterwards.
// stage.py writes the build's version (a hash of the files) into VERSION, so a new build installs
// a new cache and the old one is dropped once it takes over.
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
