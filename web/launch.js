'use strict';
// The page as an installed app: .wpt files opened from the system join the
// list, and the service worker keeps the page's files for use with no
// network.
(() => {
  // An installed page opens .wpt files from the system ("Öffnen mit"): they
  // join the list as a pick or a drop would.
  async function launchedEntry(handle) {
    try {
      return Picking.fileEntry(await handle.getFile());
    } catch (error) {
      return Picking.unreadableEntry(handle.name);
    }
  }

  if ('launchQueue' in window) {
    window.launchQueue.setConsumer(async (launch) => {
      if (launch.files.length > 0) Picking.set(await Promise.all(launch.files.map(launchedEntry)));
    });
  }

  // The single-file page runs from the disk, where no service worker can,
  // and needs none.
  if ('serviceWorker' in navigator && !document.getElementById('worker-source') &&
      (location.protocol === 'https:' || location.protocol === 'http:')) {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
})();
