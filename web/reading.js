'use strict';
// Reads a file in blocks for the worker, in whatever way the browser offers.
// Each way gives {way, next(), release(block), cancel()}: way names it
// ('byob', 'slices' or 'page'); next() resolves to the next block of bytes,
// or null at the file's end, and rejects when the file cannot be read; a
// block given back with release() may be read into again.
const FileBlocks = (() => {
  const READ_BYTES = 8 * 1024 * 1024;

  // A stream read into buffers of the worker's own (a BYOB reader), two in
  // turn: while the core shortens the bytes of one, the browser reads the
  // next into the other.
  function byobBlocks(file) {
    const reader = file.stream().getReader({mode: 'byob'});
    const spare = [new ArrayBuffer(READ_BYTES), new ArrayBuffer(READ_BYTES)];
    let ahead = reader.read(new Uint8Array(spare.pop()));
    return {
      way: 'byob',
      async next() {
        const chunk = await ahead;
        if (chunk.done) return null;
        ahead = reader.read(new Uint8Array(spare.pop()));
        return chunk.value;
      },
      release(block) { spare.push(block.buffer); },
      cancel() { reader.cancel().catch(() => {}); },
    };
  }

  // The file as the browser lets this worker read it: where a stream has no
  // BYOB reader (WebKit's before late 2025, on many an iPhone and iPad),
  // slices of the file read whole, which WebKit delivers far sooner than its
  // stream's own chunks of 512 KiB.
  function own(file) {
    try {
      return byobBlocks(file);
    } catch (error) {
      const readSlice = async (at, length) => new Uint8Array(await file.slice(at, at + length).arrayBuffer());
      return fetched('slices', file.size, readSlice);
    }
  }

  // Blocks of size bytes in all that readBlock(at, length) fetches, one
  // ahead: from the file, or from the page, which reads them where a worker
  // may not read the files handed to it (WebKit's, for a page opened from the
  // disk).
  function fetched(way, size, readBlock) {
    let at = 0;
    const readNext = () => {
      if (at >= size) return Promise.resolve(null);
      const block = readBlock(at, Math.min(READ_BYTES, size - at));
      at += READ_BYTES;
      return block;
    };
    let ahead = readNext();
    ahead.catch(() => {});
    return {
      way,
      async next() {
        const block = await ahead;
        ahead = readNext();
        ahead.catch(() => {});
        return block;
      },
      release() {},
      cancel() {},
    };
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

  return {own, fetched, withFirst};
})();
