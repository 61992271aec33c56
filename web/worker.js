'use strict';
// Shortens the picked files one after another, off the page's thread. Each
// file is read in blocks, and each block written straight into the core's
// reading buffer and pushed into the core (dravnik.js, compiled from the C++
// sources), which hands its output blocks to hostWrite: neither the file nor
// its output ever lies whole in WebAssembly memory.
//
// The same script also serves as the page's counting worker, which counts
// what five programs load from each shortened file and its download
// (counting.js), beside the shortening, so that the download waits for no
// count.
//
// Messages in: {type: 'run', files: [File], options: bits}. Messages out,
// per file: {type: 'progress', index, done} and {type: 'done', index, ...};
// at the end {type: 'finished', memoryGrew}. In place of the end:
// {type: 'failed', index} when shortening that file threw, {type:
// 'unavailable'} when the core could not be loaded, or {type: 'outdated'}
// when the page is of another build. The counting worker's messages are in
// counting.js. Where a worker cannot read a file handed to it, it asks the
// page for the file's blocks: {type: 'read', index, at, length, end, id},
// answered by {type: 'block', id, bytes} (an ArrayBuffer, or none when the
// page could not read them either); end asks for the bytes as the file still
// holds them, to see whether it has changed.

// The build this worker belongs to, written in by the build; the page names
// its own in the worker's address (?build=), the single-file page none.
const BUILD = '@BUILD@';
const PAGE_BUILD = new URLSearchParams(self.location.search).get('build');
const OUTDATED = PAGE_BUILD !== null && PAGE_BUILD !== BUILD;

// The smallest module with a SIMD instruction (i8x16.popcnt of a splat): a
// browser without WebAssembly SIMD refuses it, and gets the core built
// without SIMD. A worker named "ohne-simd" takes that core too.
const SIMD_PROBE = new Uint8Array([
  0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253,
  15, 253, 98, 11,
]);
const SIMD = self.name !== 'ohne-simd' && WebAssembly.validate(SIMD_PROBE);
const CORE = SIMD ? 'simd' : 'ohne-simd';
// The core's files are asked for by this build too, so that the service
// worker answers them from this build's cache. The single-file page carries
// the reading and both cores in this script already.
const BUILD_QUERY = `?build=${BUILD}`;
if (typeof createDravnik === 'undefined' && !OUTDATED) {
  importScripts(`reading.js${BUILD_QUERY}`, `counting.js${BUILD_QUERY}`,
      (SIMD ? 'dravnik.js' : 'dravnik-portable.js') + BUILD_QUERY);
}
const createCore = OUTDATED ? null : SIMD ? createDravnik : createDravnikPortable;

const PROGRESS_INTERVAL_MS = 100;
// The output is gathered in one part of the worker's own, and each full part
// goes into a Blob of its own: the worker's memory stays flat whatever the
// output's size, and the browser may keep the Blobs on disk. The download
// is a Blob of those Blobs, which copies nothing. A Blob made of many small
// parts is slow to make.
const OUTPUT_PART_BYTES = 8 * 1024 * 1024;
let outputPart = null;
// The file being shortened: {index, done, blobs, partAt, lastReport, times,
// reading}. reading: the way the file is read (reading.js). times: the
// milliseconds spent opening the file (its first block), waiting for its
// other bytes, in the core, and making the download, for the benchmark
// (bench/web).
let current = null;

// Set once a file handed to this worker could not be read here but could be
// by the page: from then on the page reads the files for it.
let readsThroughPage = false;

// This script once more, as a reader of this worker's own (reading.js,
// handed), where reading would take this worker's thread.
const READER_NAME = 'lesen';
let reader = null;

// The blocks the reader hands over now, to be failed if the reader dies.
let handing = null;

function startReader() {
  if (reader !== null) return;
  reader = new Worker(self.location.href, {name: READER_NAME});
  reader.onerror = (event) => {
    event.preventDefault();
    handing?.fail('the reader failed');
    reader = null;
  };
}

// The page tells what a probe of an earlier page found: a reader needed
// then starts at once, ready when the first large file comes.
function onReadingKnown({found}) {
  FileBlocks.knowReading(found);
  if (FileBlocks.readingKnown().takesThread) startReader();
}

function handedBlocks(file) {
  startReader();
  const channel = new MessageChannel();
  reader.postMessage({type: 'hand-over', file, port: channel.port1}, [channel.port1]);
  handing = FileBlocks.handed(channel.port2);
  return handing;
}
// The page's answers to this worker's requests for blocks, by request.
const asked = new Map();
let lastAsked = 0;

function askPage(index, what, at, length, end = false) {
  const id = ++lastAsked;
  postMessage({type: 'read', index, what, at, length, end, id});
  return new Promise((resolve, reject) => asked.set(id, {resolve, reject}));
}

function onPageBlock({id, bytes}) {
  const answer = asked.get(id);
  asked.delete(id);
  if (bytes) answer.resolve(new Uint8Array(bytes));
  else answer.reject(new Error('the page could not read the file'));
}

// The blocks of the file (what 'file') or of a download (what 'output'),
// the first block read already: rejects when neither this worker nor the
// page can read them. mayHand: whether a reader of this worker's own may
// read a large file, as for the shortening; the counting reads its own.
async function openBlocks(file, index, what = 'file', mayHand = true) {
  if (!readsThroughPage) {
    let own = null;
    try {
      const handed = mayHand && what === 'file' && file.size >= FileBlocks.HANDED_MIN_BYTES &&
          typeof file.arrayBuffer === 'function' && (await FileBlocks.probe(file)).takesThread;
      own = handed ? handedBlocks(file) : FileBlocks.own(file);
      return FileBlocks.withFirst(own, await own.next());
    } catch (error) {
      own?.cancel();
    }
  }
  const fetched = FileBlocks.fetched('page', file.size, (at, length) => askPage(index, what, at, length),
      (at) => askPage(index, what, at, 1, true));
  const first = await fetched.next();
  readsThroughPage = true;
  return FileBlocks.withFirst(fetched, first);
}

// Shortens the file's bytes as they come; the core's status code. A block
// that cannot be read fails the file's reading; any other throw is the
// page's own failure and goes to the caller.
async function shortenStream(file, index, job) {
  let blocks;
  const opened = performance.now();
  try {
    blocks = await openBlocks(file, index);
  } catch (error) {
    return module._dravnikFailRead();
  }
  job.times.opening = performance.now() - opened;
  job.reading = blocks.way;
  for (;;) {
    let block;
    const waited = performance.now();
    try {
      block = await blocks.next();
    } catch (error) {
      return module._dravnikFailRead();
    }
    job.times.reading += performance.now() - waited;
    if (block === null) return module._dravnikFinish();
    const pushed = performance.now();
    const taken = push(block);
    job.times.core += performance.now() - pushed;
    job.done += block.length;
    reportProgress(job);
    blocks.release(block);
    if (taken < block.length) {
      // The end mark 0x1A ended the input, or the run failed.
      blocks.cancel();
      return module._dravnikFinish();
    }
  }
}

// Writes the bytes into the core's reading buffer and pushes them, a room at
// a time; how many the core took, fewer than all once it wants no more.
function push(bytes) {
  for (let at = 0; at < bytes.length;) {
    const room = module._dravnikInputRoom() >>> 0;
    if (room === 0) return at;
    const count = Math.min(module._dravnikInputRoomSize() >>> 0, bytes.length - at);
    module.HEAPU8.set(bytes.subarray(at, at + count), room);
    at += count;
    if (!module._dravnikPush(count)) return at;
  }
  return bytes.length;
}

function hostWrite(bytes, size) {
  const job = current;
  try {
    outputPart ??= new Uint8Array(OUTPUT_PART_BYTES);
    let from = bytes;
    const end = bytes + size;
    while (from < end) {
      if (job.partAt === outputPart.length) {
        job.blobs.push(new Blob([outputPart]));
        job.partAt = 0;
      }
      const count = Math.min(end - from, outputPart.length - job.partAt);
      outputPart.set(module.HEAPU8.subarray(from, from + count), job.partAt);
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
const STOP_REASONS = [null, 'datum', 'unit'];

// Where the run stopped rewriting, and what made its output longer.
function report() {
  const reason = STOP_REASONS[module._dravnikStopReason()];
  const shown = module._dravnikStopShown() >>> 0;
  return {
    stop: reason && {
      reason,
      line: module._dravnikStopLine(),
      record: {
        bytes: module.HEAPU8.slice(shown, shown + (module._dravnikStopShownLength() >>> 0)),
        cut: module._dravnikStopShownCut() !== 0,
        spacesLeftOut: module._dravnikStopSpacesLeftOut(),
      },
      failedByLineEnd: module._dravnikStopFailedByLineEnd() !== 0,
    },
    growth: {
      lineFeedsWidened: module._dravnikGrowth(0),
      spacesAdded: module._dravnikGrowth(1),
      lineEndsAdded: module._dravnikGrowth(2),
    },
  };
}

// The first waypoint records of the file (output 0) or of its output
// (output 1), as the core took them while the bytes passed: [{bytes, cut}].
function previewRecords(output) {
  return Array.from({length: module._dravnikPreviewCount(output) >>> 0}, (_, index) => {
    const at = module._dravnikPreviewShown(output, index) >>> 0;
    return {
      bytes: module.HEAPU8.slice(at, at + (module._dravnikPreviewShownLength(output, index) >>> 0)),
      cut: module._dravnikPreviewCut(output, index) !== 0,
    };
  });
}

async function shorten(file, index, options) {
  const job = {
    index, done: 0, blobs: [], partAt: 0, lastReport: performance.now(),
    times: {opening: 0, reading: 0, core: 0, download: 0},
  };
  current = job;
  // A core that cannot have the memory for its buffers cannot read the file.
  const code = module._dravnikStart(options) ? await shortenStream(file, index, job) : 1;
  const status = STATUS[code] || 'writeFailed';
  const message = {
    type: 'done',
    index,
    status,
    core: CORE,
    reading: job.reading,
    readingFound: FileBlocks.readingKnown(),
    build: BUILD,
    wasmMemoryBytes: module.HEAPU8.buffer.byteLength,
  };
  if (status === 'completed') {
    const started = performance.now();
    const parts = [...job.blobs, outputPart ? outputPart.subarray(0, job.partAt) : new Uint8Array(0)];
    message.blob = new Blob(parts, {type: 'application/octet-stream'});
    message.percent = module._dravnikPercent();
    job.times.download = performance.now() - started;
    Object.assign(message, report());
    message.preview = {before: previewRecords(0), after: previewRecords(1)};
  }
  message.times = job.times;
  current = null;
  postMessage(message);
}

let module = null;
let initialMemoryBytes = 0;
const ready = OUTDATED || self.name === READER_NAME ? Promise.reject(new Error('no core here')) :
  createCore({hostWrite, locateFile: (path, prefix) => prefix + path + BUILD_QUERY}).then((instance) => {
    module = instance;
    initialMemoryBytes = module.HEAPU8.buffer.byteLength;
  });
ready.catch(() => {});

// WebAssembly memory never shrinks: after a line longer than the blocks the
// page replaces this worker, to give the memory back. A throw out of the core
// unwinds nothing in its memory, so this worker takes no further file after
// one: the page gives the rest to a fresh worker.
async function shortenAll(message) {
  if (OUTDATED) {
    postMessage({type: 'outdated'});
    return;
  }
  try {
    await ready;
  } catch (error) {
    postMessage({type: 'unavailable'});
    return;
  }
  for (const [index, file] of message.files.entries()) {
    try {
      await shorten(file, index, message.options);
    } catch (error) {
      postMessage({type: 'failed', index});
      return;
    }
  }
  postMessage({type: 'finished', memoryGrew: module.HEAPU8.buffer.byteLength > initialMemoryBytes});
}

onmessage = (event) => {
  const message = event.data;
  if (message.type === 'hand-over') {
    FileBlocks.handOver(message.file, message.port);
  } else if (message.type === 'reading') {
    onReadingKnown(message);
  } else if (message.type === 'block') {
    onPageBlock(message);
  } else if (message.type === 'run') {
    shortenAll(message);
  } else {
    Counting.take(message, {
      ready, outdated: OUTDATED, module: () => module,
      openBlocks: (file, id, what) => openBlocks(file, id, what, false), push,
      memoryGrew: () => module.HEAPU8.buffer.byteLength > initialMemoryBytes,
    });
  }
};
