'use strict';
// The counting of what other programs load from each shortened file and from
// its download, in a worker of its own (counting.js), so that the shortening
// never waits for it: a result's lines of the programs follow its download
// once the counts are there.
const Counts = (() => {
  let worker = null;
  // The jobs sent, by id: {file, blob, listener}; a listener hears
  // counted(programs), suggested(message) and uncounted().
  let jobs = new Map();
  let lastId = 0;

  function create() {
    const created = Workers.create({counting: true});
    created.onmessage = (event) => {
      if (created === worker) onMessage(event.data);
    };
    created.onerror = created.onmessageerror = (event) => {
      event.preventDefault();
      if (created === worker) onFailure();
    };
    return created;
  }

  function send(message, job) {
    const id = ++lastId;
    jobs.set(id, {...job, counted: message.type !== 'count'});
    worker ??= create();
    worker.postMessage({...message, id});
  }

  // Counts what the programs load from the file and from its download, and
  // where reader names the user's own program, looks for its suggestion.
  function count(file, blob, reader, listener) {
    send({type: 'count', file, blob, reader}, {file, blob, listener});
  }

  // The suggestion alone, for a program chosen after the file was counted;
  // loaded: how many waypoints it loads from the file.
  function suggest(file, reader, loaded, listener) {
    send({type: 'suggest', file, reader, loaded}, {file, listener});
  }

  function onMessage(message) {
    // A request for a file's blocks names its job as index, its own id as id.
    const job = jobs.get(message.type === 'read' ? message.index : message.id);
    if (message.type === 'read') {
      const asking = worker;
      Workers.answerRead(asking, message.what === 'output' ? job.blob : job.file, message, () => asking === worker);
    } else if (message.type === 'counted') {
      job.counted = true;
      job.listener.counted(message.programs);
    } else if (message.type === 'suggested') {
      job.listener.suggested(message);
    } else if (message.type === 'uncounted') {
      job.counted = true;
      job.listener.uncounted();
    } else if (message.type === 'idle') {
      jobs = new Map();
      // WebAssembly memory never shrinks: a worker that grew it is replaced.
      if (message.memoryGrew) drop();
    } else if (message.type === 'unavailable' || message.type === 'outdated') {
      onFailure();
    }
  }

  // The worker died or cannot count: the files not yet counted stay so.
  function onFailure() {
    const waiting = [...jobs.values()].filter((job) => !job.counted);
    jobs = new Map();
    drop();
    waiting.forEach((job) => job.listener.uncounted());
  }

  function drop() {
    worker?.terminate();
    worker = null;
  }

  // A new run: no count of the last one is wanted any more.
  function clear() {
    jobs = new Map();
    drop();
  }

  return {count, suggest, clear};
})();
