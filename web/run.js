'use strict';
// The run and its worker: hands the files to the worker one run at a time,
// hears its results, and replaces it when it fails, falls silent, is
// cancelled or has grown its memory. The page's own messages for a failure
// of this machinery are here; the program's messages come from the results.
const Run = (() => {
  // While it shortens, the worker reports at least every few hundred
  // milliseconds; only waiting for one read of a file or growing the memory
  // for a long line keeps it quiet longer, and not for this long.
  const WORKER_SILENCE_MS = 60_000;
  const INTERNAL_ERROR = 'Interner Fehler: die Datei wurde nicht gekürzt.';
  const CORE_UNAVAILABLE = 'Interner Fehler: das Programm konnte nicht geladen werden.';
  const OUTDATED = 'Nicht gekürzt: Dravnik wurde inzwischen erneuert. Bitte die Seite neu laden.';

  let worker = null;
  // The run still open: {jobs, sent, options, total, listener, silenceTimer}.
  // The files not yet done go to the worker as run.sent; its messages count
  // them from 0. Each job: {name, file, finished}.
  let run = null;

  // A replaced worker may still have events underway: only the current one
  // is heard.
  function createWorker() {
    const created = Workers.create();
    created.onmessage = (event) => {
      if (created === worker) onWorkerMessage(event.data);
    };
    created.onerror = created.onmessageerror = (event) => {
      event.preventDefault();
      if (created === worker) onWorkerFailure();
    };
    return created;
  }

  // listener: {progress(fraction), result(job, message), failed(job, text),
  // cancelled(job), ended()}.
  function start(jobs, options, listener) {
    run = {
      jobs: jobs.map((job) => ({...job, finished: false})),
      sent: [],
      options,
      total: jobs.reduce((sum, job) => sum + job.file.size, 0),
      listener,
      silenceTimer: 0,
    };
    sendOpenJobs();
  }

  // Hands the files not yet done to the worker, a fresh one if there is none.
  function sendOpenJobs() {
    run.sent = run.jobs.filter((job) => !job.finished);
    if (run.sent.length === 0) {
      end();
      return;
    }
    if (worker === null) worker = createWorker();
    watchWorker();
    worker.postMessage({type: 'run', files: run.sent.map((job) => job.file), options: run.options});
  }

  function watchWorker() {
    clearTimeout(run.silenceTimer);
    run.silenceTimer = setTimeout(onWorkerSilent, WORKER_SILENCE_MS);
  }

  // A page in the background may have its worker paused: it is judged only
  // in the foreground.
  function onWorkerSilent() {
    if (document.visibilityState === 'hidden') {
      watchWorker();
    } else {
      onWorkerFailure();
    }
  }

  document.addEventListener('visibilitychange', () => {
    if (run !== null) watchWorker();
  });

  function onWorkerMessage(message) {
    if (run === null) return;
    watchWorker();
    if (message.type === 'read') {
      const asking = worker;
      Workers.answerRead(asking, run.sent[message.index].file, message, () => asking === worker);
    } else if (message.type === 'progress') {
      const job = run.sent[message.index];
      const before = run.jobs.slice(0, run.jobs.indexOf(job)).reduce((sum, done) => sum + done.file.size, 0);
      run.listener.progress(run.total > 0 ? (before + message.done) / run.total : 1);
    } else if (message.type === 'done') {
      const job = run.sent[message.index];
      job.finished = true;
      if (message.readingFound !== null) Workers.rememberReading(message.readingFound);
      run.listener.result(job, message);
    } else if (message.type === 'failed') {
      fail(run.sent[message.index], INTERNAL_ERROR);
      restartWorker();
      sendOpenJobs();
    } else if (message.type === 'unavailable' || message.type === 'outdated') {
      const text = message.type === 'outdated' ? OUTDATED : CORE_UNAVAILABLE;
      run.jobs.filter((job) => !job.finished).forEach((job) => fail(job, text));
      dropWorker();
      end();
    } else if (message.type === 'finished') {
      if (message.memoryGrew) restartWorker();
      end();
    }
  }

  // The worker died, lost a message or stopped answering. The file it was
  // shortening ends with the message, the others go to a fresh worker. An
  // idle worker that broke is only dropped: a worker that cannot start would
  // otherwise be restarted without end.
  function onWorkerFailure() {
    if (run === null) {
      dropWorker();
      return;
    }
    const [current] = run.jobs.filter((job) => !job.finished);
    if (current) fail(current, INTERNAL_ERROR);
    restartWorker();
    sendOpenJobs();
  }

  function fail(job, text) {
    job.finished = true;
    run.listener.failed(job, text);
  }

  // A stopped worker is replaced at once, so that the next run finds the
  // core loaded.
  function restartWorker() {
    dropWorker();
    worker = createWorker();
  }

  function dropWorker() {
    if (worker) worker.terminate();
    worker = null;
  }

  function cancel() {
    if (run === null) return;
    restartWorker();
    run.jobs.filter((job) => !job.finished).forEach((job) => run.listener.cancelled(job));
    end();
  }

  function end() {
    const {listener} = run;
    clearTimeout(run.silenceTimer);
    run = null;
    listener.ended();
  }

  // The core loads while the user picks files.
  worker = createWorker();

  return {start, cancel, active: () => run !== null};
})();
