'use strict';
// Shortens the picked files one after another, off the page's thread. The
// core (dravnik.js, compiled from the C++ sources) pulls each file in blocks
// through hostRead and hands its output blocks to hostWrite, so neither the
// file nor its output ever lies whole in WebAssembly memory.
//
// Messages in: {files: [File], options: bits}. Messages out, per file:
// {type: 'progress', index, done} and {type: 'done', index, ...}; at the end
// {type: 'finished'}.

if (typeof createDravnik === 'undefined') importScripts('dravnik.js');

const PROGRESS_INTERVAL_MS = 100;
const reader = new FileReaderSync();
let current = null; // the file being shortened: {file, index, position, parts, ...}

function hostRead(buffer, size) {
  const job = current;
  try {
    // A slice that ends past the file's end is cut short; read it even when
    // nothing is left, so that a file that went away is noticed.
    const end = Math.min(job.position + size, job.file.size);
    if (job.position >= end && job.position > 0) return 0;
    const bytes = new Uint8Array(reader.readAsArrayBuffer(job.file.slice(job.position, end)));
    module.HEAPU8.set(bytes, buffer);
    job.position += bytes.length;
    reportProgress(job);
    return bytes.length;
  } catch (error) {
    return -1;
  }
}

function hostWrite(bytes, size) {
  try {
    current.parts.push(module.HEAPU8.slice(bytes, bytes + size));
    return 1;
  } catch (error) {
    return 0;
  }
}

function reportProgress(job) {
  const now = performance.now();
  if (now - job.lastReport < PROGRESS_INTERVAL_MS) return;
  job.lastReport = now;
  postMessage({type: 'progress', index: job.index, done: job.position});
}

const STATUS = ['completed', 'readFailed', 'writeFailed'];

function shorten(file, index, options) {
  current = {file, index, position: 0, parts: [], lastReport: performance.now()};
  const status = STATUS[module._dravnikShorten(options)] || 'writeFailed';
  const message = {
    type: 'done',
    index,
    status,
    wasmMemoryBytes: module.HEAPU8.buffer.byteLength,
  };
  if (status === 'completed') {
    message.blob = new Blob(current.parts, {type: 'application/octet-stream'});
    message.charsRead = module._dravnikCharsRead();
    message.charsWritten = module._dravnikCharsWritten();
    message.percent = module._dravnikPercent();
  }
  current = null;
  postMessage(message);
}

let module = null;
const ready = createDravnik({hostRead, hostWrite}).then((instance) => {
  module = instance;
});

onmessage = async (event) => {
  await ready;
  const {files, options} = event.data;
  files.forEach((file, index) => shorten(file, index, options));
  postMessage({type: 'finished'});
};
