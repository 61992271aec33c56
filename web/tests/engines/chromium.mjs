// Debian's chromium, headless, driven by playwright-core.
import {chromium} from 'playwright-core';
import {pageOf} from './page_calls.mjs';

// The machine has no network: nothing may start a download of its own.
const ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

function chromiumPage(page) {
  return pageOf(page, {
    pickFiles: (selector, paths) => page.setInputFiles(selector, paths),
    setViewport: (size) => page.setViewportSize(size),
    // For what only Chromium has (its DevTools protocol, the launch queue).
    playwright: page,
  });
}

function sessionOf(context, viewport, allRequests) {
  const requests = [];
  context.on('request', (request) => {
    requests.push(request.url());
    allRequests.push(request.url());
  });
  return {
    // Every request of the session's pages and workers, service workers too.
    requests,
    async open(url) {
      const page = await context.newPage();
      if (viewport) await page.setViewportSize(viewport);
      await page.goto(url);
      return chromiumPage(page);
    },
    close: () => context.close(),
    // A script for every page before its own (the launch queue the system
    // would give an installed page).
    addInitScript: (script) => context.addInitScript(script),
  };
}

// userDataDir: a profile kept on disk, as every user has, in place of the
// private windows of newContext; its one session is that profile.
export async function launch({userDataDir} = {}) {
  // Every request of every session.
  const requests = [];
  if (userDataDir) {
    const context = await chromium.launchPersistentContext(userDataDir,
        {executablePath: '/usr/bin/chromium', args: ARGS, locale: 'de-DE', viewport: null});
    return {
      version: context.browser()?.version() ?? 'unknown',
      requests,
      newSession: async ({viewport} = {}) => sessionOf(context, viewport, requests),
      close: () => context.close(),
    };
  }
  const browser = await chromium.launch({executablePath: '/usr/bin/chromium', args: ARGS});
  return {
    version: browser.version(),
    requests,
    newSession: async ({viewport} = {}) =>
      sessionOf(await browser.newContext({viewport, locale: 'de-DE'}), null, requests),
    close: () => browser.close(),
  };
}
