'use strict';
// Shortens the picked files one after another, off the page's thread. The
// core (dravnik.js, compiled from the C++ sources) pulls each file in blocks
// through hostRead and hands its output blocks to hostWrite, so neither the
// file nor its output ever lies whole in WebAssembly memory.
//
// Messages in: {files: [File], options: bits}. Messages out, per file:
// {type: 'progress', index, done} and {type: 'done', index, ...}; at the end
// {type: 'finished', memoryGrew}. In place of the end: {type: 'failed', index}
// when shortening that file threw, or {type: 'unavailable'} when the core
// could not be loaded.

if (typeof createDravnik === 'undefined') importScripts('dravnik.js');

const PROGRESS_INTERVAL_MS = 100;
// Each read of a slice crosses to the browser's file reading and costs about
// as much as a few hundred kilobytes of copying: the core's blocks are served
// from large slices held here, outside the WebAssembly memory. The output is
// gathered the same way, since a Blob made of many small parts is slow to
// make.
const SLICE_BYTES = 32 * 1024 * 1024;
const OUTPUT_PART_BYTES = 8 * 1024 * 1024;
const reader = new FileReaderSync();
// The file being shortened: {file, index, position, slice, sliceAt, done,
// parts, part, partAt, lastReport}.
let current = null;

function hostRead(buffer, size) {
  const job = current;
  try {
    if (job.sliceAt === job.slice.length && !readSlice(job)) return 0;
    const count = Math.min(size, job.slice.length - job.sliceAt);
    module.HEAPU8.set(job.slice.subarray(job.sliceAt, job.sliceAt + count), buffer);
    job.sliceAt += count;
    job.done += count;
    reportProgress(job);
    return count;
  } catch (error) {
    return -1;
  }
}

// Reads the next slice; false at the end of the file. The first slice is read
// even from an empty file, so that a file that went away is noticed.
function readSlice(job) {
  if (job.position > 0 && job.position >= job.file.size) return false;
  const end = Math.min(job.position + SLICE_BYTES, job.file.size);
  job.slice = new Uint8Array(reader.readAsArrayBuffer(job.file.slice(job.position, end)));
  job.sliceAt = 0;
  job.position += job.slice.length;
  return job.slice.length > 0;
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

function shorten(file, index, options) {
  current = {
    file, index, position: 0, slice: new Uint8Array(0), sliceAt: 0, done: 0,
    parts: [], part: new Uint8Array(0), partAt: 0, lastReport: performance.now(),
  };
  const status = STATUS[module._dravnikShorten(options)] || 'writeFailed';
  const message = {
    type: 'done',
    index,
    status,
    wasmMemoryBytes: module.HEAPU8.buffer.byteLength,
  };
  if (status === 'completed') {
    const parts = [...current.parts, current.part.subarray(0, current.partAt)];
    message.blob = new Blob(parts, {type: 'application/octet-stream'});
    message.percent = module._dravnikPercent();
  }
  current = null;
  postMessage(message);
}

let module = null;
let initialMemoryBytes = 0;
const ready = createDravnik({hostRead, hostWrite}).then((instance) => {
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
      shorten(file, index, options);
    } catch (error) {
      postMessage({type: 'failed', index});
      return;
    }
  }
  postMessage({type: 'finished', memoryGrew: module.HEAPU8.buffer.byteLength > initialMemoryBytes});
};
