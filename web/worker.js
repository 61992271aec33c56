'use strict';
// Shortens the picked files one after another, off the page's thread. Each
// file is read as a stream, and each block of it written straight into the
// core's reading buffer and pushed into the core (dravnik.js, compiled from
// the C++ sources), which hands its output blocks to hostWrite: neither the
// file nor its output ever lies whole in WebAssembly memory.
//
// Messages in: {files: [File], options: bits}. Messages out, per file:
// {type: 'progress', index, done} and {type: 'done', index, ...}; at the end
// {type: 'finished', memoryGrew}. In place of the end: {type: 'failed', index}
// when shortening that file threw, or {type: 'unavailable'} when the core
// could not be loaded.

// The smallest module with a SIMD instruction (i8x16.popcnt of a splat): a
// browser without WebAssembly SIMD refuses it, and gets the core built
// without SIMD. A worker named "ohne-simd" takes that core too.
const SIMD_PROBE = new Uint8Array([
  0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253,
  15, 253, 98, 11,
]);
const SIMD = self.name !== 'ohne-simd' && WebAssembly.validate(SIMD_PROBE);
// The single-file page carries both cores in this script already.
if (typeof createDravnik === 'undefined') importScripts(SIMD ? 'dravnik.js' : 'dravnik-portable.js');
const createCore = SIMD ? createDravnik : createDravnikPortable;

const PROGRESS_INTERVAL_MS = 100;
// The file is read into two buffers in turn: while the core shortens the
// bytes of one, the browser reads the next into the other. A stream read
// into a buffer of the worker's own (a BYOB reader) is the quickest way a
// worker has to read a file. The output is gathered in large parts, since a
// Blob made of many small parts is slow to make.
const READ_BYTES = 8 * 1024 * 1024;
const OUTPUT_PART_BYTES = 8 * 1024 * 1024;
// The file being shortened: {index, done, parts, part, partAt, lastReport,
// times}. times: the milliseconds spent waiting for the file's bytes, in the
// core, and making the download, for the benchmark (bench/web).
let current = null;

// Shortens the file's bytes as they come; the core's status code.
async function shortenStream(file, job) {
  let reader;
  try {
    reader = file.stream().getReader({mode: 'byob'});
  } catch (error) {
    return module._dravnikFailRead();
  }
  const spare = [new ArrayBuffer(READ_BYTES), new ArrayBuffer(READ_BYTES)];
  let next = reader.read(new Uint8Array(spare.pop()));
  for (;;) {
    let chunk;
    const waited = performance.now();
    try {
      chunk = await next;
    } catch (error) {
      return module._dravnikFailRead();
    }
    job.times.reading += performance.now() - waited;
    if (chunk.done) return module._dravnikFinish();
    const bytes = chunk.value;
    next = reader.read(new Uint8Array(spare.pop()));
    const pushed = performance.now();
    const wanted = push(bytes);
    job.times.core += performance.now() - pushed;
    job.done += bytes.length;
    reportProgress(job);
    spare.push(bytes.buffer);
    if (!wanted) {
      // The end mark 0x1A ended the input, or the run failed.
      reader.cancel().catch(() => {});
      return module._dravnikFinish();
    }
  }
}

// Writes the bytes into the core's reading buffer and pushes them, a room at
// a time; false once the core wants no more.
function push(bytes) {
  for (let at = 0; at < bytes.length;) {
    const room = module._dravnikInputRoom() >>> 0;
    if (room === 0) return false;
    const count = Math.min(module._dravnikInputRoomSize() >>> 0, bytes.length - at);
    module.HEAPU8.set(bytes.subarray(at, at + count), room);
    at += count;
    if (!module._dravnikPush(count)) return false;
  }
  return true;
}

function hostWrite(bytes, size) {
  const job = current;
  try {
    let from = bytes;
    const end = bytes + size;
    while (from < end) {
      if (job.partAt === job.part.length) {
        job.parts.push(job.part);
        job.part = new Uint8Array(OUTPUT_PART_BYTES);
        job.partAt = 0;
      }
      const count = Math.min(end - from, job.part.length - job.partAt);
      job.part.set(module.HEAPU8.subarray(from, from + count), job.partAt);
      job.partAt += count;
      from += count;
    }
    return 1;
  } catch (error) {
    return 0;
  }
}

function reportProgress(job) {
  const now = performance.now();
  if (now - job.lastReport < PROGRESS_INTERVAL_MS) return;
  job.lastReport = now;
  postMessage({type: 'progress', index: job.index, done: job.done});
}

const STATUS = ['completed', 'readFailed', 'writeFailed'];

async function shorten(file, index, options) {
  const job = {
    index, done: 0, parts: [], part: new Uint8Array(0), partAt: 0, lastReport: performance.now(),
    times: {reading: 0, core: 0, download: 0},
  };
  current = job;
  // A core that cannot have the memory for its buffers cannot read the file.
  const code = module._dravnikStart(options) ? await shortenStream(file, job) : 1;
  const status = STATUS[code] || 'writeFailed';
  const message = {
    type: 'done',
    index,
    status,
    wasmMemoryBytes: module.HEAPU8.buffer.byteLength,
  };
  if (status === 'completed') {
    const started = performance.now();
    const parts = [...job.parts, job.part.subarray(0, job.partAt)];
    message.blob = new Blob(parts, {type: 'application/octet-stream'});
    message.percent = module._dravnikPercent();
    job.times.download = performance.now() - started;
  }
  message.times = job.times;
  current = null;
  postMessage(message);
}

let module = null;
let initialMemoryBytes = 0;
const ready = createCore({hostWrite}).then((instance) => {
  module = instance;
  initialMemoryBytes = module.HEAPU8.buffer.byteLength;
});

// WebAssembly memory never shrinks: after a line longer than the blocks the
// page replaces this worker, to give the memory back. A throw out of the core
// unwinds nothing in its memory, so this worker takes no further file after
// one: the page gives the rest to a fresh worker.
onmessage = async (event) => {
  const {files, options} = event.data;
  try {
    await ready;
  } catch (error) {
    postMessage({type: 'unavailable'});
    return;
  }
  for (const [index, file] of files.entries()) {
    try {
      await shorten(file, index, options);
    } catch (error) {
      postMessage({type: 'failed', index});
      return;
    }
  }
  postMessage({type: 'finished', memoryGrew: module.HEAPU8.buffer.byteLength > initialMemoryBytes});
};
