'use strict';
// Reads a file in blocks for the worker, in whatever way the browser offers.
// Each way gives {way, next(), release(block), cancel()}: way names it
// ('slices', 'reader', 'byob', 'sync' or 'page'); next() resolves to the next block of bytes,
// or null at the file's end, and rejects when the file cannot be read; a
// block given back with release() may be read into again.
//
// A file that changes while it is read must never pass for read: every way
// rejects when a block brings fewer bytes than asked, when the bytes do not
// add up to the size the file had when it was picked, or when the file's
// end is no longer where it was.
const FileBlocks = (() => {
  const READ_BYTES = 8 * 1024 * 1024;
  // Slices read ahead while the core shortens: the browsers deliver several
  // reads in flight sooner than one after the other.
  const SLICES_IN_FLIGHT = 4;

  function unreadable(why) {
    return new Error(`the file could not be read: ${why}`);
  }

  // The bytes of a slice through a Response, which brings only the bytes the
  // file still holds: WebKit's slice().arrayBuffer() fills a file cut short
  // after its first read with zeros up to the length asked.
  async function bytesStillThere(file, at, length) {
    return new Uint8Array(await new Response(file.slice(at, at + length)).arrayBuffer());
  }

  // Blocks of size bytes in all that readBlock(at, length) fetches, several
  // ahead: from the file, or from the page, which reads them where a worker
  // may not read the files handed to it (WebKit's, for a page opened from the
  // disk). readEnd(at) brings the last byte as the file now holds it, or no
  // byte where the file has become shorter.
  function fetched(way, size, readBlock, readEnd) {
    let at = 0;
    const ahead = [];
    let lastByte = -1;
    const readNext = () => {
      if (at >= size) return;
      const length = Math.min(READ_BYTES, size - at);
      const block = readBlock(at, length).then((bytes) => {
        if (bytes.length !== length) throw unreadable(`${bytes.length} of ${length} bytes`);
        return bytes;
      });
      block.catch(() => {});
      ahead.push(block);
      at += length;
    };
    const checkEnd = async () => {
      if (size === 0) return null;
      const end = await readEnd(size - 1);
      if (end.length !== 1 || end[0] !== lastByte) throw unreadable('its end has changed');
      return null;
    };
    for (let n = 0; n < SLICES_IN_FLIGHT; ++n) readNext();
    return {
      way,
      async next() {
        if (ahead.length === 0) return checkEnd();
        const block = await ahead.shift();
        readNext();
        if (block.length > 0) lastByte = block[block.length - 1];
        return block;
      },
      release() {},
      cancel() { at = size; },
    };
  }

  // A stream read into buffers of the worker's own (a BYOB reader), two in
  // turn, where a Blob cannot be read as a whole: while the core shortens the
  // bytes of one, the browser reads the next into the other. A stream that
  // ends early or runs long is a read failure.
  function byobBlocks(file) {
    const reader = file.stream().getReader({mode: 'byob'});
    const spare = [new ArrayBuffer(READ_BYTES), new ArrayBuffer(READ_BYTES)];
    let ahead = reader.read(new Uint8Array(spare.pop()));
    let total = 0;
    return {
      way: 'byob',
      async next() {
        const chunk = await ahead;
        if (chunk.done) {
          if (total !== file.size) throw unreadable(`${total} of ${file.size} bytes`);
          return null;
        }
        total += chunk.value.length;
        if (total > file.size) throw unreadable(`more than ${file.size} bytes`);
        ahead = reader.read(new Uint8Array(spare.pop()));
        return chunk.value;
      },
      release(block) { spare.push(block.buffer); },
      cancel() { reader.cancel().catch(() => {}); },
    };
  }

  // Slices read one after the other with the FileReaderSync of workers,
  // where neither a Blob nor a stream can be read into the worker's buffers.
  function syncBlocks(file) {
    const reader = new FileReaderSync();
    const readSlice = async (at, length) => new Uint8Array(reader.readAsArrayBuffer(file.slice(at, at + length)));
    return fetched('sync', file.size, readSlice, (at) => bytesStillThere(file, at, 1));
  }

  // The file as the browser lets this worker read it: slices read whole
  // wherever a Blob can be read so, which every engine delivers fastest.
  function own(file) {
    if (typeof file.arrayBuffer === 'function') {
      const readSlice = async (at, length) => new Uint8Array(await file.slice(at, at + length).arrayBuffer());
      return fetched('slices', file.size, readSlice, (at) => bytesStillThere(file, at, 1));
    }
    try {
      return byobBlocks(file);
    } catch (error) {
      return syncBlocks(file);
    }
  }

  // What this browser's reading is like, found once, of a file of four
  // blocks at least, and kept by the page for pages loaded later
  // (workers.js): {takesThread}, whether a slice's bytes come only while the
  // thread that asked for them is free, as in Chromium, which puts them
  // together there: the core would wait for the reading's work, and the
  // reading for the core's. The first slice is read as it comes, the second
  // while this thread is busy for twice as long; where the second still
  // takes its time after that, it needed the thread.
  let known = null;

  // What a probe found before, in another page of this browser.
  function knowReading(found) {
    known ??= found;
  }

  async function timed(read) {
    const started = performance.now();
    await read();
    return performance.now() - started;
  }

  async function probe(file) {
    if (known !== null) return known;
    const alone = await timed(() => file.slice(0, READ_BYTES).arrayBuffer());
    const second = file.slice(READ_BYTES, 2 * READ_BYTES).arrayBuffer();
    const busyUntil = performance.now() + 2 * alone + 2;
    while (performance.now() < busyUntil) {
      // busy, as the core would be
    }
    const after = await timed(() => second);
    known ??= {takesThread: after >= 5 || after > alone / 2};
    return known;
  }

  // Files worth a reader of their own where reading takes the thread.
  const HANDED_MIN_BYTES = 4 * READ_BYTES;
  // The blocks a reader hands over and this worker has not taken yet, at
  // most: memory stays flat whatever the file's size.
  const HANDED_AHEAD = 4;

  // Blocks that a reader in a worker of its own reads and hands over by port,
  // transferred, not copied (see handOver): while the core shortens one,
  // the reader reads on. It tells of a block that cannot be read, or a file
  // that changed, as the slices do.
  function handed(port) {
    const arrived = [];
    let wake = null;
    const take = (data) => {
      arrived.push(data);
      wake?.();
      wake = null;
    };
    port.onmessage = ({data}) => take(data);
    return {
      way: 'reader',
      // The reader itself failed: no more blocks come.
      fail: (why) => take({failed: why}),
      async next() {
        while (arrived.length === 0) await new Promise((done) => { wake = done; });
        const {block, end, failed} = arrived.shift();
        if (failed) throw unreadable(failed);
        if (end) return null;
        port.postMessage('more');
        return new Uint8Array(block);
      },
      release() {},
      cancel() {
        port.postMessage('stop');
        port.close();
      },
    };
  }

  // The reader's side: the file's slices, read and checked as for this
  // worker itself, each posted by port once the worker wants more.
  async function handOver(file, port) {
    let wanted = HANDED_AHEAD;
    let stopped = false;
    let wake = null;
    port.onmessage = ({data}) => {
      if (data === 'stop') stopped = true;
      else ++wanted;
      wake?.();
      wake = null;
    };
    try {
      const blocks = own(file);
      for (let block = await blocks.next(); block !== null && !stopped; block = await blocks.next()) {
        while (wanted === 0 && !stopped) await new Promise((done) => { wake = done; });
        --wanted;
        const bytes = block.byteOffset === 0 && block.length === block.buffer.byteLength ? block.buffer :
          block.slice().buffer;
        port.postMessage({block: bytes}, [bytes]);
      }
      if (!stopped) port.postMessage({end: true});
    } catch (error) {
      port.postMessage({failed: String(error.message ?? error)});
    }
  }

  // The blocks, with first, already read from them, given once more first.
  function withFirst(blocks, first) {
    let given = false;
    return {
      way: blocks.way,
      next() {
        if (given) return blocks.next();
        given = true;
        return Promise.resolve(first);
      },
      release: (block) => blocks.release(block),
      cancel: () => blocks.cancel(),
    };
  }

  return {
    own, fetched, withFirst, bytesStillThere, probe, knowReading, handed, handOver, HANDED_MIN_BYTES,
    readingKnown: () => known,
  };
})();
