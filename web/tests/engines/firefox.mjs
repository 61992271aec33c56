// Debian's firefox-esr, headless, driven by puppeteer-core over WebDriver BiDi.
import puppeteer from 'puppeteer-core';
import {pageOf} from './page_calls.mjs';

function firefoxPage(page) {
  return pageOf(page, {
    async pickFiles(selector, paths) {
      const input = await page.$(selector);
      await input.uploadFile(...paths);
    },
    setViewport: (size) => page.setViewport(size),
    // puppeteer names the space bar by its character.
    keyName: (key) => (key === 'Space' ? ' ' : key),
  });
}

// private: a private window each session, rather than the browser's one
// profile, which every user has.
export async function launch({privateSessions = true} = {}) {
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
    protocolTimeout: 600_000,
  });
  return {
    version: await browser.version(),
    async newSession({viewport = {width: 1280, height: 1000}} = {}) {
      const context = privateSessions ? await browser.createBrowserContext() : browser.defaultBrowserContext();
      const requests = [];
      return {
        // The requests of the session's pages; a worker's are not reported.
        requests,
        async open(url) {
          const page = await context.newPage();
          page.on('request', (request) => requests.push(request.url()));
          await page.setViewport(viewport);
          await page.goto(url);
          return firefoxPage(page);
        },
        close: () => (privateSessions ? context.close() : Promise.resolve()),
      };
    },
    close: () => browser.close(),
  };
}
