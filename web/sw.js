'use strict';
// The page's service worker: after one visit the page loads and shortens with
// no network. It keeps the page's own files, and nothing else, in a cache
// named after the build's content, and answers from there first. A new build
// has a new name, so the browser installs its worker beside the old one; once
// no page of the old build is open, the new one takes over and deletes the
// old cache. Until then each page keeps the files of its own build: a page
// never gets a worker script or a core from another build.
//
// The build writes the build's name and the list of its files in place of
// the two markers below (stamp_build.py).
const BUILD = '@BUILD@';
const FILES = ['@FILES@'];
const CACHE_PREFIX = 'dravnik-';
const CACHE = CACHE_PREFIX + BUILD;

self.addEventListener('install', (event) => {
  // 'reload' passes by the browser's HTTP cache, which may still hold a file
  // of the build before.
  const requests = FILES.map((file) => new Request(file, {cache: 'reload'}));
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(requests)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(deleteOtherBuilds().then(() => self.clients.claim()));
});

async function deleteOtherBuilds() {
  const names = await caches.keys();
  const old = names.filter((name) => name.startsWith(CACHE_PREFIX) && name !== CACHE);
  await Promise.all(old.map((name) => caches.delete(name)));
}

self.addEventListener('fetch', (event) => {
  const file = pageFile(event.request);
  if (file !== null) event.respondWith(fromCache(file, event.request));
});

// The page's file a request asks for, as listed in FILES, or null for any
// other request, which then goes its way untouched. A page asks for its
// worker and core by its build (?build=); a page of another build, which this
// worker may have taken over on its first visit, gets none of this build's
// files: the worker it is given refuses to serve it.
function pageFile(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const build = url.searchParams.get('build');
  if (build !== null && build !== BUILD) return null;
  const file = url.pathname.slice(scope.pathname.length) || 'index.html';
  return FILES.includes(file) ? file : null;
}

// Only this build's cache is asked: another build's file may not fit the
// files this page already has.
async function fromCache(file, request) {
  const cache = await caches.open(CACHE);
  const cached = await cache.match(file);
  return cached || fetch(request);
}
