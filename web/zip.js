'use strict';
// One ZIP of all files shortened in the run, made with fflate when the user
// asks for it. Its entries are named as the single downloads, made distinct
// as the systems the ZIP is unpacked on compare names.
const Zip = (() => {
  const ZIP_NAME = 'dravnik-kurz.zip';
  const box = document.getElementById('zip-box');
  const button = document.getElementById('zip');
  const error = document.getElementById('zip-error');
  // The files of the run the ZIP is for, and the ZIP's URL once made.
  let files = [];
  let url = null;

  // Many Windows unzippers take a backslash in an entry's name for a folder
  // (a Linux file may carry one); the ZIP's own separator is the slash.
  function entryName(name) {
    return name.replace(/[\\/]/g, '_');
  }

  // Windows and macOS take names for one that differ only in case, and macOS
  // also those that differ only in Unicode normalisation ("Müller" with ü as
  // one character or as u and a combining diaeresis): unpacked there, one
  // would overwrite the other. Upper then lower case folds ß and SS alike,
  // which may number a name that needed none, never the other way round.
  function sameNameKey(name) {
    return name.normalize('NFC').toUpperCase().toLowerCase().normalize('NFC');
  }

  // The names as given, the second and later of names taken for one another
  // numbered: "Alpen-kurz (2).WPT".
  function distinctNames(names) {
    const taken = new Set();
    return names.map((name) => {
      let distinct = name;
      for (let number = 2; taken.has(sameNameKey(distinct)); ++number) {
        distinct = Words.withAddition(name, ` (${number})`);
      }
      taken.add(sameNameKey(distinct));
      return distinct;
    });
  }

  // The entries are stored, not deflated: storing 76 MB of output takes a
  // fifth of a second, deflating it about two seconds, and the ZIP only goes
  // to the user's own disk. The files are read in slices, so the page stays
  // responsive: WebKit's stream of a Blob stalls while a worker reads slices
  // of the same Blob, as the counting worker may still do.
  const PIECE_BYTES = 8 * 1024 * 1024;

  async function make(shortened) {
    const parts = [];
    let failure = null;
    const zip = new fflate.Zip((zipError, chunk) => {
      if (zipError) failure = zipError;
      else parts.push(chunk);
    });
    const names = distinctNames(shortened.map((file) => entryName(file.name)));
    for (const [index, {blob}] of shortened.entries()) {
      const entry = new fflate.ZipPassThrough(names[index]);
      zip.add(entry);
      if (blob.size === 0) entry.push(new Uint8Array(0), true);
      for (let at = 0; at < blob.size; at += PIECE_BYTES) {
        const piece = new Uint8Array(await blob.slice(at, at + PIECE_BYTES).arrayBuffer());
        entry.push(piece, at + PIECE_BYTES >= blob.size);
      }
    }
    zip.end();
    if (failure) throw failure;
    return new Blob(parts, {type: 'application/zip'});
  }

  // Some browsers download from a link only while it is in the document.
  function saveAs(href, name) {
    const link = document.createElement('a');
    link.href = href;
    link.download = name;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
  }

  async function download() {
    const forFiles = files;
    button.disabled = true;
    error.hidden = true;
    try {
      if (url === null) {
        const made = Results.urlOf(await make(forFiles));
        // A new run may have begun meanwhile.
        if (forFiles !== files) return;
        url = made;
      }
      saveAs(url, ZIP_NAME);
    } catch (failure) {
      error.hidden = false;
    } finally {
      button.disabled = false;
    }
  }

  // The ZIP is offered for two or more shortened files.
  function offer(shortened) {
    files = shortened;
    url = null;
    box.hidden = shortened.length < 2;
    error.hidden = true;
  }

  button.addEventListener('click', download);

  return {offer, distinctNames, entryName};
})();
