'use strict';
// The page's side of its workers, the one that shortens (run.js) and the one
// that counts what other programs load (counts.js): both are the same script
// of the page's own build, and both may ask the page to read a file's blocks.
const Workers = (() => {
  // The build this page belongs to, written in by the build. The page asks
  // for its workers by it, so that a page never runs the worker and core of
  // another build: the service worker answers only for its own build, and
  // the worker refuses to serve a page of another.
  const BUILD = '@BUILD@';

  // counting: a worker that counts (counts.js) reads its files itself,
  // never through a reader of its own: it is not told of the browser's
  // reading, which would start one. Firefox may never finish making a
  // worker inside a second worker that makes one too, and the counting may
  // take its time.
  function create({counting = false} = {}) {
    // "?ohne-simd" on the page's address gives its workers the core without
    // WebAssembly SIMD, which browsers without SIMD get anyway.
    const options = {name: new URLSearchParams(location.search).has('ohne-simd') ? 'ohne-simd' : ''};
    // The single-file page carries the worker's script in itself.
    const embedded = document.getElementById('worker-source');
    const created = embedded ?
      new Worker(URL.createObjectURL(new Blob([embedded.textContent], {type: 'text/javascript'})), options) :
      new Worker(`worker.js?build=${BUILD}`, options);
    const found = counting ? null : knownReading();
    if (found !== null) created.postMessage({type: 'reading', found});
    return created;
  }

  // What the worker found once of this browser's reading (reading.js: whether
  // it takes the worker's thread), kept on the device so that a page loaded
  // later need not probe again; null where not known. Kept with the browser's
  // own name, so that another browser, or this one updated, probes anew.
  const READING = 'dravnik-lesen';

  function knownReading() {
    try {
      const known = JSON.parse(localStorage.getItem(READING));
      return known?.agent === navigator.userAgent ? known.found : null;
    } catch (error) {
      return null;
    }
  }

  function rememberReading(found) {
    try {
      localStorage.setItem(READING, JSON.stringify({agent: navigator.userAgent, found}));
    } catch (error) {
      // nothing kept
    }
  }

  // A worker asks for a block of a file it cannot read itself, or for bytes
  // as the file still holds them (end): through a Response, which brings no
  // bytes that the file no longer has. current() tells whether the worker is
  // still heard once the bytes are there.
  async function answerRead(worker, file, {at, length, end, id}, current) {
    let bytes = null;
    try {
      const slice = file.slice(at, at + length);
      bytes = await (end ? new Response(slice).arrayBuffer() : slice.arrayBuffer());
    } catch (error) {
      bytes = null;
    }
    if (current()) worker.postMessage({type: 'block', id, bytes}, bytes ? [bytes] : []);
  }

  return {create, answerRead, rememberReading};
})();
