'use strict';
// Picking and dropping files: the list of files the next run will shorten.
// Each entry: {name, file, unreadable}; a dropped folder, or a file the
// system handed over but that is gone, is no file and cannot be read.
const Picking = (() => {
  const fileInput = document.getElementById('files');
  const dropZone = document.getElementById('drop-zone');
  const pickedList = document.getElementById('picked');
  let entries = [];
  let onChange = () => {};

  function fileEntry(file) {
    return {name: file.name, file, unreadable: false};
  }

  function unreadableEntry(name) {
    return {name, file: null, unreadable: true};
  }

  function show() {
    pickedList.replaceChildren(...entries.map((entry) => {
      const item = document.createElement('li');
      item.textContent = entry.unreadable ? entry.name : `${entry.name} (${Words.bytes(entry.file.size)})`;
      return item;
    }));
  }

  // The files of a pick, a drop or a launch take the place of those before.
  function set(picked) {
    entries = picked;
    show();
    onChange(entries);
  }

  function droppedEntry(item) {
    const file = item.getAsFile();
    const entry = typeof item.webkitGetAsEntry === 'function' ? item.webkitGetAsEntry() : null;
    if (!file || (entry !== null && entry.isDirectory)) return unreadableEntry(file ? file.name : entry?.name ?? '');
    return fileEntry(file);
  }

  fileInput.addEventListener('change', () => set([...fileInput.files].map(fileEntry)));

  // A file dropped beside the zone must not make the browser leave the page.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());
  dropZone.addEventListener('dragover', () => dropZone.classList.add('active'));
  dropZone.addEventListener('dragleave', () => dropZone.classList.remove('active'));
  dropZone.addEventListener('drop', (event) => {
    dropZone.classList.remove('active');
    const items = [...event.dataTransfer.items].filter((item) => item.kind === 'file');
    if (items.length > 0) set(items.map(droppedEntry));
  });

  return {
    set,
    fileEntry,
    unreadableEntry,
    entries: () => entries,
    // listener(entries) hears each change of the list.
    listen: (listener) => { onChange = listener; },
  };
})();
