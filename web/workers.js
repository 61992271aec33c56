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

  function create() {
    // "?ohne-simd" on the page's address gives its workers the core without
    // WebAssembly SIMD, which browsers without SIMD get anyway.
    const options = {name: new URLSearchParams(location.search).has('ohne-simd') ? 'ohne-simd' : ''};
    // The single-file page carries the worker's script in itself.
    const embedded = document.getElementById('worker-source');
    if (!embedded) return new Worker(`worker.js?build=${BUILD}`, options);
    const source = new Blob([embedded.textContent], {type: 'text/javascript'});
    return new Worker(URL.createObjectURL(source), options);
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

  return {create, answerRead};
})();
