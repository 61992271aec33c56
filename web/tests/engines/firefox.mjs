// Debian's firefox-esr, headless, driven by puppeteer-core over WebDriver BiDi.
import puppeteer from 'puppeteer-core';

function pageOf(page) {
  return {
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    run: (script) => page.evaluate(script),
    click: (selector) => page.click(selector),
    async pickFiles(selector, paths) {
      const input = await page.$(selector);
      await input.uploadFile(...paths);
    },
    // puppeteer names the space bar by its character.
    press: (key) => page.keyboard.press(key === 'Space' ? ' ' : key),
    setViewport: (size) => page.setViewport(size),
    screenshot: (path) => page.screenshot({path, fullPage: true}),
    close: () => page.close(),
    puppeteer: page,
  };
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
          return pageOf(page);
        },
        close: () => (privateSessions ? context.close() : Promise.resolve()),
      };
    },
    close: () => browser.close(),
  };
}
