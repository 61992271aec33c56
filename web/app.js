'use strict';
// The form: the options, "Kürzen" and "Abbrechen", and the progress bar. It
// hands the picked files to the run and each file's outcome to the results.
// The rules of the file format live only in the core the worker runs.
(() => {
  const PROGRESS_DELAY_MS = 500;
  const byId = (id) => document.getElementById(id);
  const shortenButton = byId('shorten');
  const cancelButton = byId('cancel');
  const progressBox = byId('progress-box');
  const progressBar = byId('progress');
  let progressTimer = 0;

  // -m stands for -n -d -t together: ticking it ticks those three, and it is
  // ticked exactly when all three are.
  const optionBoxes = ['n', 'd', 't', 'c', 'w'].map((letter) => byId('opt-' + letter));
  const maximal = byId('opt-m');
  const maximalParts = optionBoxes.slice(0, 3);
  maximal.addEventListener('change', () => {
    maximalParts.forEach((box) => { box.checked = maximal.checked; });
  });
  maximalParts.forEach((box) => box.addEventListener('change', () => {
    maximal.checked = maximalParts.every((part) => part.checked);
  }));
  function optionBits() {
    return optionBoxes.reduce((bits, box) => (box.checked ? bits | Number(box.dataset.bit) : bits), 0);
  }

  function updateShortenButton() {
    shortenButton.disabled = Run.active() || Picking.entries().length === 0;
  }
  Picking.listen(updateShortenButton);

  function setOptionBits(bits) {
    optionBoxes.forEach((box) => { box.checked = (bits & Number(box.dataset.bit)) !== 0; });
    maximal.checked = maximalParts.every((part) => part.checked);
  }

  // The files of the last run, each with its result's item.
  let lastJobs = [];

  // What the counting tells of a shortened file goes to its result, while
  // the result is still the one counted: a file shortened again is counted
  // again.
  function countsFor(job, bits) {
    const counted = Symbol('count');
    job.item.counted = counted;
    const current = () => job.item.counted === counted;
    return {
      counted: (programs) => current() && Programs.show(job.item, programs, bits),
      suggested: (message) => current() &&
          Programs.showSuggestion(job.item, message, (suggested) => shortenAgain(job, suggested)),
      uncounted: () => current() && Programs.uncounted(job.item),
    };
  }

  // What a run tells of each file goes to that file's result; a shortened
  // file is then counted.
  function listenerFor(bits) {
    return {
      progress: (fraction) => { progressBar.value = fraction; },
      result: (job, message) => {
        Results.show(job.item, job.name, job.file.size, message);
        if (message.status !== 'completed') return;
        Programs.pending(job.item);
        Counts.count(job.file, message.blob, Programs.chosen(), countsFor(job, bits));
      },
      failed: (job, text) => Results.showError(job.item, text),
      cancelled: (job) => Results.showCancelled(job.item),
      ended: endRun,
    };
  }

  function startWork(work) {
    progressBar.value = 0;
    progressTimer = setTimeout(() => { progressBox.hidden = false; }, PROGRESS_DELAY_MS);
    shortenButton.disabled = true;
    cancelButton.disabled = false;
    const bits = optionBits();
    Run.start(work, bits, listenerFor(bits));
  }

  function startRun() {
    const picked = Picking.entries();
    if (Run.active() || picked.length === 0) return;
    Results.clear();
    Counts.clear();
    Zip.offer([]);
    const jobs = picked.map((entry) => ({...entry, item: Results.add(entry.name)}));
    lastJobs = jobs;
    jobs.filter((job) => job.unreadable).forEach((job) => Results.showUnreadable(job.item, job.name));
    const work = jobs.filter((job) => !job.unreadable);
    if (work.length > 0) startWork(work);
  }

  // The suggestion's button: the file once more, in its place, with the
  // options proposed, which the boxes then show.
  function shortenAgain(job, bits) {
    if (Run.active()) return;
    setOptionBits(bits);
    Zip.offer([]);
    Results.reset(job.item);
    startWork([{name: job.name, file: job.file, item: job.item}]);
  }

  // A program chosen anew orders each result's lines for it and asks for its
  // suggestions.
  Programs.listen(() => {
    Programs.reorder(Results.items());
    const reader = Programs.chosen();
    if (reader === null) return;
    for (const job of lastJobs.filter(({item}) => item.readers)) {
      const loaded = job.item.readers.programs.find(({id}) => id === reader).loaded[0];
      Counts.suggest(job.file, reader, loaded, countsFor(job, job.item.readers.bits));
    }
  });

  function endRun() {
    clearTimeout(progressTimer);
    progressBox.hidden = true;
    cancelButton.disabled = true;
    updateShortenButton();
    Zip.offer(Results.shortened());
  }

  byId('form').addEventListener('submit', (event) => {
    event.preventDefault();
    startRun();
  });
  cancelButton.addEventListener('click', () => {
    if (!Run.active()) return;
    Run.cancel();
    shortenButton.focus();
  });
})();
