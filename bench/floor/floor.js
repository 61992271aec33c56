'use strict';
// The floor of the page's benchmark (bench/web): how long the engine takes to
// deliver the picked file to a worker that does nothing else with it, in the
// two fastest ways the page could read it: a BYOB stream into two 8 MiB
// buffers of its own, and four 8 MiB slices in flight. The page itself cannot
// be faster than the faster of the two.
const READ_BYTES = 8 * 1024 * 1024;

async function byStream(file) {
  const reader = file.stream().getReader({mode: 'byob'});
  const spare = [new ArrayBuffer(READ_BYTES), new ArrayBuffer(READ_BYTES)];
  let ahead = reader.read(new Uint8Array(spare.pop()));
  let total = 0;
  for (;;) {
    const chunk = await ahead;
    if (chunk.done) return total;
    ahead = reader.read(new Uint8Array(spare.pop()));
    total += chunk.value.length;
    spare.push(chunk.value.buffer);
  }
}

async function bySlices(file) {
  const inFlight = [];
  let at = 0;
  let total = 0;
  const readNext = () => {
    if (at >= file.size) return;
    inFlight.push(file.slice(at, at + READ_BYTES).arrayBuffer());
    at += READ_BYTES;
  };
  for (let n = 0; n < 4; ++n) readNext();
  while (inFlight.length > 0) {
    total += (await inFlight.shift()).byteLength;
    readNext();
  }
  return total;
}

if (typeof document === 'undefined') {
  onmessage = async ({data: {file, way}}) => {
    const started = performance.now();
    try {
      const total = await (way === 'byob' ? byStream : bySlices)(file);
      postMessage({way, ms: performance.now() - started, total});
    } catch (error) {
      postMessage({way, error: String(error)});
    }
  };
} else {
  // ms for each way, null where the engine lacks it.
  window.readAlone = async () => {
    const file = document.getElementById('files').files[0];
    const times = {};
    for (const way of ['byob', 'slices']) {
      const worker = new Worker('floor.js');
      const answer = await new Promise((done) => {
        worker.onmessage = (event) => done(event.data);
        worker.postMessage({file, way});
      });
      worker.terminate();
      times[way] = answer.error || answer.total !== file.size ? null : answer.ms;
    }
    return times;
  };
}
