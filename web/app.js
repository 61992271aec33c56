'use strict';
// The page: takes the picked or dropped files and the options, has the worker
// shorten them one after another, and shows each file's result. The rules of
// the file format live only in the core the worker runs.
(() => {
  const PROGRESS_DELAY_MS = 500;
  // While it shortens, the worker reports at least every few hundred
  // milliseconds; only waiting for one read of a file or growing the memory
  // for a long line keeps it quiet longer, and not for this long.
  const WORKER_SILENCE_MS = 60_000;
  const INTERNAL_ERROR = 'Interner Fehler: die Datei wurde nicht gekürzt.';
  const CORE_UNAVAILABLE = 'Interner Fehler: das Programm konnte nicht geladen werden.';
  const byId = (id) => document.getElementById(id);
  const form = byId('form');
  const fileInput = byId('files');
  const dropZone = byId('drop-zone');
  const pickedList = byId('picked');
  const shortenButton = byId('shorten');
  const cancelButton = byId('cancel');
  const progressBox = byId('progress-box');
  const progressBar = byId('progress');
  const resultList = byId('results');
  const zipBox = byId('zip-box');
  const zipButton = byId('zip');
  const zipError = byId('zip-error');

  let worker = null;
  // The files of the run still open go to the worker as run.sent; its
  // messages count them from 0.
  let run = null; // {jobs, sent, options, total, progressTimer, silenceTimer}
  let downloadUrls = [];
  // Each shortened file of the run, {name, blob}, for the ZIP of them all;
  // the ZIP's URL once made.
  let shortened = [];
  let zipUrl = null;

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

  // Each picked entry: {name, file, unreadable}. A dropped folder is no file.
  let picked = [];

  function setPicked(entries) {
    picked = entries;
    pickedList.replaceChildren(...entries.map((entry) => {
      const item = document.createElement('li');
      item.textContent = entry.unreadable ? entry.name : `${entry.name} (${bytes(entry.file.size)})`;
      return item;
    }));
    shortenButton.disabled = run !== null || entries.length === 0;
  }

  fileInput.addEventListener('change', () => {
    setPicked([...fileInput.files].map((file) => ({name: file.name, file, unreadable: false})));
  });

  function droppedEntry(item) {
    const file = item.getAsFile();
    const entry = typeof item.webkitGetAsEntry === 'function' ? item.webkitGetAsEntry() : null;
    const name = file ? file.name : entry ? entry.name : '';
    return {name, file, unreadable: !file || (entry !== null && entry.isDirectory)};
  }

  // A file dropped beside the zone must not make the browser leave the page.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());
  dropZone.addEventListener('dragover', () => dropZone.classList.add('active'));
  dropZone.addEventListener('dragleave', () => dropZone.classList.remove('active'));
  dropZone.addEventListener('drop', (event) => {
    dropZone.classList.remove('active');
    const items = [...event.dataTransfer.items].filter((item) => item.kind === 'file');
    if (items.length > 0) setPicked(items.map(droppedEntry));
  });

  function bytes(count) {
    return `${count.toLocaleString('de-DE')} Bytes`;
  }

  // The name with the addition before its extension, or at its end.
  function withAddition(name, addition) {
    const dot = name.lastIndexOf('.');
    return dot > 0 ? `${name.slice(0, dot)}${addition}${name.slice(dot)}` : `${name}${addition}`;
  }

  // "Alpen.WPT" gives "Alpen-kurz.WPT".
  function shortenedName(name) {
    return withAddition(name, '-kurz');
  }

  function line(className, text) {
    const element = document.createElement('p');
    element.className = className;
    element.textContent = text;
    return element;
  }

  function showError(job, text) {
    job.item.append(line('error', text));
    job.item.dataset.state = 'error';
  }

  function showCompleted(job, result) {
    const url = URL.createObjectURL(result.blob);
    downloadUrls.push(url);
    const link = document.createElement('a');
    link.href = url;
    link.download = shortenedName(job.name);
    link.textContent = `${link.download} herunterladen`;
    job.item.append(
      line('sizes', `Größe: ${bytes(job.file.size)}, gekürzt: ${bytes(result.blob.size)}`),
      line('ratio', `Datei auf ${result.percent}% komprimiert`),
      link,
    );
    job.item.dataset.state = 'completed';
    shortened.push({name: link.download, blob: result.blob});
  }

  function showResult(job, result) {
    job.item.dataset.wasmMemory = result.wasmMemoryBytes;
    if (result.times) job.item.dataset.times = JSON.stringify(result.times);
    if (result.status === 'completed') {
      showCompleted(job, result);
    } else if (result.status === 'readFailed') {
      showError(job, `WPT-OrginalDatei '${job.name}' konnte nicht gelesen werden !`);
    } else {
      showError(job, `WPT-AusgabeDatei '${shortenedName(job.name)}' konnte nicht geschrieben werden !`);
    }
    job.finished = true;
  }

  function newWorker() {
    // "?ohne-simd" on the page's address gives its worker the core without
    // WebAssembly SIMD, which browsers without SIMD get anyway. It goes as
    // the worker's name: the service worker answers for worker.js whatever
    // follows the name.
    const options = {name: new URLSearchParams(location.search).has('ohne-simd') ? 'ohne-simd' : ''};
    // The single-file page carries the worker's script in itself.
    const embedded = document.getElementById('worker-source');
    if (!embedded) return new Worker('worker.js', options);
    const source = new Blob([embedded.textContent], {type: 'text/javascript'});
    return new Worker(URL.createObjectURL(source), options);
  }

  // A replaced worker may still have events underway: only the current one
  // is heard.
  function createWorker() {
    const created = newWorker();
    created.onmessage = (event) => {
      if (created === worker) onWorkerMessage(event.data);
    };
    created.onerror = created.onmessageerror = (event) => {
      event.preventDefault();
      if (created === worker) onWorkerFailure();
    };
    return created;
  }

  function clearResults() {
    downloadUrls.forEach((url) => URL.revokeObjectURL(url));
    downloadUrls = [];
    resultList.replaceChildren();
    shortened = [];
    zipUrl = null;
    zipBox.hidden = true;
    zipError.hidden = true;
  }

  function startRun() {
    if (run !== null || picked.length === 0) return;
    clearResults();
    const jobs = picked.map((entry) => {
      const item = document.createElement('li');
      item.append(line('name', entry.name));
      resultList.append(item);
      return {...entry, item, finished: false};
    });
    jobs.filter((job) => job.unreadable).forEach((job) => {
      showError(job, `WPT-OrginalDatei '${job.name}' konnte nicht gelesen werden !`);
      job.finished = true;
    });
    const work = jobs.filter((job) => !job.unreadable);
    if (work.length === 0) return;
    run = {
      jobs: work,
      sent: [],
      options: optionBits(),
      total: work.reduce((sum, job) => sum + job.file.size, 0),
      progressTimer: setTimeout(() => { progressBox.hidden = false; }, PROGRESS_DELAY_MS),
      silenceTimer: 0,
    };
    progressBar.value = 0;
    shortenButton.disabled = true;
    cancelButton.disabled = false;
    sendOpenJobs();
  }

  // Hands the files not yet done to the worker, a fresh one if there is none.
  function sendOpenJobs() {
    run.sent = run.jobs.filter((job) => !job.finished);
    if (run.sent.length === 0) {
      endRun();
      return;
    }
    if (worker === null) worker = createWorker();
    watchWorker();
    worker.postMessage({files: run.sent.map((job) => job.file), options: run.options});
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
    if (message.type === 'progress') {
      const job = run.sent[message.index];
      const before = run.jobs.slice(0, run.jobs.indexOf(job)).reduce((sum, done) => sum + done.file.size, 0);
      progressBar.value = run.total > 0 ? (before + message.done) / run.total : 1;
    } else if (message.type === 'done') {
      showResult(run.sent[message.index], message);
    } else if (message.type === 'failed') {
      showInternalError(run.sent[message.index], INTERNAL_ERROR);
      restartWorker();
      sendOpenJobs();
    } else if (message.type === 'unavailable') {
      run.jobs.filter((job) => !job.finished).forEach((job) => showInternalError(job, CORE_UNAVAILABLE));
      dropWorker();
      endRun();
    } else if (message.type === 'finished') {
      if (message.memoryGrew) restartWorker();
      endRun();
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
    if (current) showInternalError(current, INTERNAL_ERROR);
    restartWorker();
    sendOpenJobs();
  }

  function showInternalError(job, text) {
    showError(job, text);
    job.finished = true;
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

  function cancelRun() {
    if (run === null) return;
    restartWorker();
    run.jobs.filter((job) => !job.finished).forEach((job) => {
      job.item.append(line('cancelled', 'Abgebrochen'));
      job.item.dataset.state = 'cancelled';
    });
    endRun();
    shortenButton.focus();
  }

  function endRun() {
    if (run !== null) {
      clearTimeout(run.progressTimer);
      clearTimeout(run.silenceTimer);
    }
    run = null;
    progressBox.hidden = true;
    cancelButton.disabled = true;
    shortenButton.disabled = picked.length === 0;
    zipBox.hidden = shortened.length < 2;
  }

  // The core loads while the user picks files.
  worker = createWorker();

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    startRun();
  });
  cancelButton.addEventListener('click', cancelRun);

  // One ZIP of all files shortened in the run. Its entries are named as the
  // single downloads; two of the same name, or of names that differ only in
  // case (as many file systems see them), get distinct ones.
  const ZIP_NAME = 'dravnik-kurz.zip';

  function distinctNames(names) {
    const taken = new Set();
    return names.map((name) => {
      let distinct = name;
      for (let number = 2; taken.has(distinct.toLowerCase()); ++number) {
        distinct = withAddition(name, ` (${number})`);
      }
      taken.add(distinct.toLowerCase());
      return distinct;
    });
  }

  // The entries are stored, not deflated: storing 76 MB of output takes a
  // fifth of a second, deflating it about two seconds, and the ZIP only goes
  // to the user's own disk. The files are read piece by piece, so the page
  // stays responsive.
  async function makeZip(files) {
    const parts = [];
    let failure = null;
    const zip = new fflate.Zip((error, chunk) => {
      if (error) failure = error;
      else parts.push(chunk);
    });
    const names = distinctNames(files.map((file) => file.name));
    for (const [index, {blob}] of files.entries()) {
      const entry = new fflate.ZipPassThrough(names[index]);
      zip.add(entry);
      const reader = blob.stream().getReader();
      for (;;) {
        const {done, value} = await reader.read();
        entry.push(done ? new Uint8Array(0) : value, done);
        if (done) break;
      }
    }
    zip.end();
    if (failure) throw failure;
    return new Blob(parts, {type: 'application/zip'});
  }

  function saveAs(url, name) {
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.click();
  }

  async function downloadZip() {
    const files = shortened;
    zipButton.disabled = true;
    zipError.hidden = true;
    try {
      if (zipUrl === null) {
        const url = URL.createObjectURL(await makeZip(files));
        downloadUrls.push(url);
        // A new run may have begun meanwhile.
        if (files !== shortened) return;
        zipUrl = url;
      }
      saveAs(zipUrl, ZIP_NAME);
    } catch (error) {
      zipError.hidden = false;
    } finally {
      zipButton.disabled = false;
    }
  }

  zipButton.addEventListener('click', downloadZip);

  // An installed page opens .wpt files from the system ("Öffnen mit"): they
  // join the list as a pick or a drop would.
  async function launchedEntry(handle) {
    try {
      const file = await handle.getFile();
      return {name: file.name, file, unreadable: false};
    } catch (error) {
      return {name: handle.name, file: null, unreadable: true};
    }
  }

  if ('launchQueue' in window) {
    window.launchQueue.setConsumer(async (launch) => {
      if (launch.files.length > 0) setPicked(await Promise.all(launch.files.map(launchedEntry)));
    });
  }

  // The service worker keeps the page's files for use with no network. The
  // single-file page runs from the disk, where no service worker can, and
  // needs none.
  if ('serviceWorker' in navigator && !document.getElementById('worker-source') &&
      (location.protocol === 'https:' || location.protocol === 'http:')) {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
})();
