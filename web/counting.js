'use strict';
// What five programs that read waypoint files load from the picked file and
// from its output, as the core module counted it while the bytes passed
// (readers/readers.h), and the search for the smallest output that one of
// them still reads whole. The programs' rules live in the core module; the
// worker only asks for their outcomes.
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

  // The file's bytes that the core no longer took: those after the end mark
  // 0x1A, which the programs read.
  function readRest(module, bytes) {
    const room = module._dravnikReadingRoom() >>> 0;
    const roomSize = module._dravnikReadingRoomSize() >>> 0;
    for (let at = 0; at < bytes.length; at += roomSize) {
      const piece = bytes.subarray(at, at + roomSize);
      module.HEAPU8.set(piece, room);
      module._dravnikReadingPush(0, piece.length);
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

  return {TRIAL_MAX_BYTES, programsOf, start, readRest, outcomes, smallestReadWhole, indexOf};
})();
