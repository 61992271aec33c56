'use strict';
// The counting worker's part: what five programs that read waypoint files
// load from a shortened file and from its download, as the core module's
// readers count it (readers/readers.h), and the search for the smallest
// output that one of them still reads whole. It runs in a worker of its own
// beside the shortening, which never waits for it. The programs' rules live
// in the core module; here only their outcomes.
//
// Messages in, each a job: {type: 'count', id, file, blob, reader}, where
// blob is the file's download and reader the id of the user's own program
// or null, and {type: 'suggest', id, file, reader, loaded}, where loaded is
// how many waypoints the program loads from the file. Messages out:
// {type: 'counted', id, programs} (see outcomes) or {type: 'uncounted', id};
// {type: 'suggested', id, reader, suggestion} after a count with a reader
// and for each suggest; {type: 'idle', memoryGrew} once no job is left; and
// {type: 'unavailable'} or {type: 'outdated'} where the core cannot serve.
const Counting = (() => {
  // Files up to this size are tried under every set of options, from the
  // bytes the worker kept while it read them.
  const TRIAL_MAX_BYTES = 20 * 1000 * 1000;
  // Every set of -n -d -t -c +w: the bits of the page's option boxes.
  const OPTION_SETS = 32;

  let programs = null;

  // [{id, name, rules: [{requirement, brokenBy, keptBy}]}], in the core's order.
  function programsOf(module) {
    if (programs === null) {
      const at = module._dravnikPrograms() >>> 0;
      const end = module.HEAPU8.indexOf(0, at);
      programs = JSON.parse(new TextDecoder().decode(module.HEAPU8.subarray(at, end)));
    }
    return programs;
  }

  // Starts the counting of a file and of its output; false when the memory
  // for it cannot be had.
  function start(module) {
    return module._dravnikReadingStart(0) !== 0 && module._dravnikReadingStart(1) !== 0;
  }

  // Hands bytes of the file (which 0) or of its output (1) to the counting.
  function readRest(module, which, bytes) {
    const room = module._dravnikReadingRoom() >>> 0;
    const roomSize = module._dravnikReadingRoomSize() >>> 0;
    for (let at = 0; at < bytes.length; at += roomSize) {
      const piece = bytes.subarray(at, at + roomSize);
      module.HEAPU8.set(piece, room);
      module._dravnikReadingPush(which, piece.length);
    }
  }

  function dropOf(module, which, index) {
    const line = module._dravnikReadingDropLine(which, index);
    const rule = module._dravnikReadingDropRule(which, index);
    if (line === 0) return null;
    const at = module._dravnikReadingDropShown(which, index) >>> 0;
    return {
      line,
      rule: rule >= 0 ? programsOf(module)[index].rules[rule] : null,
      shown: {
        bytes: module.HEAPU8.slice(at, at + (module._dravnikReadingDropShownLength(which, index) >>> 0)),
        cut: module._dravnikReadingDropShownCut(which, index) !== 0,
      },
    };
  }

  // The file and its output have ended: [{id, name, loaded: [from the file,
  // from the output], drop: the output's first dropped line}].
  function outcomes(module) {
    module._dravnikReadingFinish(0);
    module._dravnikReadingFinish(1);
    return programsOf(module).map(({id, name}, index) => ({
      id,
      name,
      loaded: [module._dravnikReadingLoaded(0, index), module._dravnikReadingLoaded(1, index)],
      drop: dropOf(module, 1, index),
    }));
  }

  // Of two sets giving outputs as small, the one with fewer options.
  function smaller(bits, bytes, best) {
    if (best === null || bytes !== best.bytes) return best === null || bytes < best.bytes;
    const count = (value) => [...value.toString(2)].filter((digit) => digit === '1').length;
    return count(bits) < count(best.bits);
  }

  // The set of options whose output of the file's blocks is the smallest
  // that the program, by its index, reads as many waypoints from as from the
  // file: {bits, bytes}; null when a trial could not be run. push(bytes)
  // hands bytes to the core as for a run and says how many it took.
  function smallestReadWhole(module, blocks, index, loadedFromFile, push) {
    let best = null;
    for (let bits = 0; bits < OPTION_SETS; ++bits) {
      if (module._dravnikStartTrial(bits, index) === 0) return null;
      for (const block of blocks) {
        if (push(block) < block.length) break;
      }
      if (module._dravnikFinish() !== 0) return null;
      const bytes = module._dravnikTrialBytes();
      if (module._dravnikTrialLoaded() >= loadedFromFile && smaller(bits, bytes, best)) best = {bits, bytes};
    }
    return best;
  }

  function indexOf(module, id) {
    return programsOf(module).findIndex((program) => program.id === id);
  }

  // Hands the blocks to the counting of which (0 the file, 1 its output);
  // keeps a copy of each in kept, unless null.
  async function readAll(module, which, blocks, kept) {
    for (let block = await blocks.next(); block !== null; block = await blocks.next()) {
      kept?.push(block.slice());
      readRest(module, which, block);
      blocks.release(block);
    }
  }

  // The suggestion for the file's blocks, or {tried: false} where they were
  // too many to keep.
  function suggestion(worker, kept, reader, loaded) {
    const module = worker.module();
    const program = indexOf(module, reader);
    if (program < 0) return null;
    if (kept === null) return {tried: false};
    const found = smallestReadWhole(module, kept, program, loaded, worker.push);
    return found && {...found, tried: true};
  }

  async function count({id, file, blob, reader}, worker) {
    const module = worker.module();
    const kept = reader !== null && file.size <= TRIAL_MAX_BYTES ? [] : null;
    try {
      if (!start(module)) throw new Error('no memory for the counting');
      await readAll(module, 0, await worker.openBlocks(file, id, 'file'), kept);
      await readAll(module, 1, await worker.openBlocks(blob, id, 'output'), null);
    } catch (error) {
      postMessage({type: 'uncounted', id});
      return;
    }
    const programs = outcomes(module);
    postMessage({type: 'counted', id, programs});
    if (reader === null) return;
    const index = indexOf(module, reader);
    const found = index < 0 ? null : suggestion(worker, kept, reader, programs[index].loaded[0]);
    if (found) postMessage({type: 'suggested', id, reader, suggestion: found});
  }

  async function suggest({id, file, reader, loaded}, worker) {
    const kept = file.size <= TRIAL_MAX_BYTES ? [] : null;
    if (kept !== null) {
      try {
        const blocks = await worker.openBlocks(file, id, 'file');
        for (let block = await blocks.next(); block !== null; block = await blocks.next()) {
          kept.push(block.slice());
          blocks.release(block);
        }
      } catch (error) {
        return;
      }
    }
    const found = suggestion(worker, kept, reader, loaded);
    if (found) postMessage({type: 'suggested', id, reader, suggestion: found});
  }

  // The jobs, one after the other.
  let queue = Promise.resolve();
  let waiting = 0;

  // worker: {ready, outdated, module(), openBlocks(file, id, what),
  // push(bytes), memoryGrew()}, what the worker script gives.
  function take(message, worker) {
    ++waiting;
    queue = queue.then(async () => {
      if (worker.outdated) {
        postMessage({type: 'outdated'});
        return;
      }
      try {
        await worker.ready;
      } catch (error) {
        postMessage({type: 'unavailable'});
        return;
      }
      await (message.type === 'count' ? count : suggest)(message, worker);
    }).finally(() => {
      if (--waiting === 0) postMessage({type: 'idle', memoryGrew: worker.memoryGrew?.() ?? false});
    });
  }

  return {take};
})();
