'use strict';
// The results: one item for each file of the run, with its sizes, the
// program's ratio line and its download, or the message why it has none.
const Results = (() => {
  const list = document.getElementById('results');
  let downloadUrls = [];
  // Each shortened file of the run, {name, blob}, for the ZIP of them all.
  let shortened = [];

  function line(className, text) {
    const element = document.createElement('p');
    element.className = className;
    element.textContent = text;
    return element;
  }

  function clear() {
    downloadUrls.forEach((url) => URL.revokeObjectURL(url));
    downloadUrls = [];
    list.replaceChildren();
    shortened = [];
  }

  // A URL for the blob, given back when the results are cleared.
  function urlOf(blob) {
    const url = URL.createObjectURL(blob);
    downloadUrls.push(url);
    return url;
  }

  // The item of a file, in the order picked.
  function add(name) {
    const item = document.createElement('li');
    item.append(line('name', name));
    list.append(item);
    return item;
  }

  function showError(item, text) {
    item.append(line('error', text));
    item.dataset.state = 'error';
  }

  function showUnreadable(item, name) {
    showError(item, `WPT-OrginalDatei '${name}' konnte nicht gelesen werden !`);
  }

  function showCancelled(item) {
    item.append(line('cancelled', 'Abgebrochen'));
    item.dataset.state = 'cancelled';
  }

  function showCompleted(item, name, inputBytes, result) {
    const link = document.createElement('a');
    link.href = urlOf(result.blob);
    link.download = Words.shortenedName(name);
    link.textContent = `${link.download} herunterladen`;
    item.append(
      line('sizes', `Größe: ${Words.bytes(inputBytes)}, gekürzt: ${Words.bytes(result.blob.size)}`),
      line('ratio', `Datei auf ${result.percent}% komprimiert`),
      link,
    );
    item.dataset.state = 'completed';
    shortened.push({name: link.download, blob: result.blob});
  }

  // The worker's word on one file (see worker.js).
  function show(item, name, inputBytes, result) {
    item.dataset.wasmMemory = result.wasmMemoryBytes;
    item.dataset.core = result.core;
    item.dataset.build = result.build;
    if (result.times) item.dataset.times = JSON.stringify(result.times);
    if (result.status === 'completed') {
      showCompleted(item, name, inputBytes, result);
    } else if (result.status === 'readFailed') {
      showUnreadable(item, name);
    } else {
      showError(item, `WPT-AusgabeDatei '${Words.shortenedName(name)}' konnte nicht geschrieben werden !`);
    }
  }

  return {
    clear, add, show, showError, showUnreadable, showCancelled, urlOf,
    shortened: () => shortened,
  };
})();
