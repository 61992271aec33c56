'use strict';
// The results: one item for each file of the run, with its sizes, the
// program's ratio line and its download, or the message why it has none.
const Results = (() => {
  const list = document.getElementById('results');
  let downloadUrls = [];
  // Each shortened file of the run by its item, {name, blob}, for the ZIP of
  // them all, in the order picked.
  let shortened = new Map();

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
    shortened = new Map();
  }

  // Empties an item for its file to be shortened once more.
  function reset(item) {
    shortened.delete(item);
    item.replaceChildren(item.querySelector('.name'));
    for (const name of Object.keys(item.dataset)) delete item.dataset[name];
    delete item.readers;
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

  // Why the rewriting stopped, true of the record shown: a datum "WGS" that
  // ends its line fails for its line end, shown as ⏎.
  function stopReason(stop) {
    if (stop.reason === 'unit') return 'die Einheit ist nicht Grad';
    return stop.failedByLineEnd ? 'auf das Kartendatum „WGS“ folgt das Zeilenende statt eines Leerzeichens' :
      'das Kartendatum ist nicht „WGS“';
  }

  // "Ab Zeile 2 nicht umgeschrieben: die Einheit ist nicht Grad (U  0)."
  function stopLine(stop) {
    const element = line('explanation stop',
        `Ab Zeile ${Words.count(stop.line)} nicht umgeschrieben: ${stopReason(stop)} (`);
    const record = document.createElement('code');
    record.textContent = Words.shown(stop.record) + (stop.failedByLineEnd ? '⏎' : '');
    element.append(record, ').');
    return element;
  }

  // Why the output came out larger than the input, in bytes.
  function growthLine({lineFeedsWidened, spacesAdded, lineEndsAdded}) {
    const causes = [];
    if (lineFeedsWidened > 0) {
      causes.push(`die Zeilenenden als CR LF geschrieben werden (${Words.count(lineFeedsWidened)} ${
        lineFeedsWidened === 1 ? 'Zeile endete' : 'Zeilen endeten'} nur mit LF)`);
    }
    if (spacesAdded > 0) {
      causes.push(`${Words.count(spacesAdded)} ${spacesAdded === 1 ? 'Wegpunkt' : 'Wegpunkte'
      } ein zweites Leerzeichen nach dem W ${spacesAdded === 1 ? 'erhält' : 'erhalten'}`);
    }
    if (lineEndsAdded > 0) {
      causes.push(`-c ${Words.count(lineEndsAdded)} ${lineEndsAdded === 1 ? 'Wegpunkt' : 'Wegpunkten'
      } ein Zeilenende anfügt`);
    }
    return causes.length === 0 ? [] : [line('explanation growth', `Größer als vorher, weil ${causes.join(' und ')}.`)];
  }

  // The first waypoint records before and after, each above the other.
  function previewBox({before, after}) {
    const details = document.createElement('details');
    details.className = 'preview';
    const summary = document.createElement('summary');
    summary.textContent = 'Vorschau';
    const pairs = Math.min(before.length, after.length);
    const records = [];
    for (let index = 0; index < pairs; ++index) {
      records.push(`vorher:  ${Words.shown(before[index])}\nnachher: ${Words.shown(after[index])}`);
    }
    const box = document.createElement('pre');
    box.textContent = pairs > 0 ? records.join('\n\n') : 'Am Anfang der Datei steht kein Wegpunkt.';
    // It scrolls sideways on a narrow screen, also from the keyboard.
    box.tabIndex = 0;
    box.setAttribute('aria-label', 'Die ersten Wegpunkte vorher und nachher');
    details.append(summary, box);
    return details;
  }

  function showCompleted(item, name, inputBytes, result) {
    const link = document.createElement('a');
    link.href = urlOf(result.blob);
    link.download = Words.shortenedName(name);
    link.textContent = `${link.download} herunterladen`;
    item.append(
      line('sizes', `Größe: ${Words.bytes(inputBytes)}, gekürzt: ${Words.bytes(result.blob.size)}`),
      line('ratio', `Datei auf ${result.percent}% komprimiert`),
      ...(result.stop ? [stopLine(result.stop)] : []),
      ...(result.blob.size > inputBytes ? growthLine(result.growth) : []),
      link,
      previewBox(result.preview),
    );
    item.dataset.state = 'completed';
    shortened.set(item, {name: link.download, blob: result.blob});
  }

  // The worker's word on one file (see worker.js).
  function show(item, name, inputBytes, result) {
    item.dataset.wasmMemory = result.wasmMemoryBytes;
    item.dataset.core = result.core;
    if (result.reading) item.dataset.reading = result.reading;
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
    clear, add, reset, show, showError, showUnreadable, showCancelled, urlOf,
    items: () => [...list.children],
    shortened: () => [...list.children].filter((item) => shortened.has(item)).map((item) => shortened.get(item)),
  };
})();
