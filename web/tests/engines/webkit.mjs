// WebKitGTK's MiniBrowser (Debian's libwebkit2gtk-4.1-0), the engine of
// Safari, driven by selenium-webdriver through WebKitWebDriver (Debian's
// webkit2gtk-driver), in a virtual X display (Debian's xvfb).
import {spawn} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {Builder, By, Key} from 'selenium-webdriver';

const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
// MiniBrowser's tool bar keeps its window 447 px wide at the least; with
// the GTK style sheet of a home of our own, the window, and so the page,
// can be as narrow as a phone.
const NARROW_TOOLBAR = '* { min-width: 0; min-height: 0; padding: 0; margin: 0; font-size: 4px; }\n';
const KEYS = {Tab: Key.TAB, Space: Key.SPACE, Enter: Key.ENTER};
const SCRIPT_TIMEOUT_MS = 600_000;

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => done(port));
    });
  });
}

// With no window manager the X server gives the keys to the window under
// the pointer, which rests at the screen's centre; the windows open at the
// top left. The screen is small enough for its centre to lie inside the
// narrowest window, 360 by 600 px; the windows may be larger than the screen.
const SCREEN = '600x1000x24';

// Starts Xvfb on a display it picks itself; resolves to {process, display}.
function startDisplay() {
  return new Promise((done, fail) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', SCREEN, '-nolisten', 'tcp'],
        {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
    xvfb.on('error', fail);
    xvfb.stdio[3].once('data', (data) => done({process: xvfb, display: `:${String(data).trim()}`}));
  });
}

async function waitForDriver(url) {
  for (let attempt = 0; attempt < 100; ++attempt) {
    try {
      if ((await fetch(`${url}/status`)).ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((done) => setTimeout(done, 100));
  }
  throw new Error(`WebKitWebDriver did not answer at ${url}`);
}

// A page is a window of the session's one browser; each command goes to it.
// Closing the last window would end the session: a blank one is kept for the
// next page.
function pageOf(session, handle) {
  const {driver} = session;
  const here = () => driver.switchTo().window(handle);
  const element = async (selector) => {
    await here();
    return driver.findElement(By.css(selector));
  };
  return {
    goto: async (url) => { await here(); await driver.get(url); },
    reload: async () => { await here(); await driver.navigate().refresh(); },
    async run(script) {
      await here();
      const result = await driver.executeAsyncScript(
          `const done = arguments[arguments.length - 1];
           Promise.resolve().then(() => ${script})
             .then((value) => done({value}), (error) => done({error: String(error?.stack ?? error)}));`);
      if ('error' in result) throw new Error(result.error);
      return result.value;
    },
    click: async (selector) => (await element(selector)).click(),
    async pickFiles(selector, paths) {
      const input = await element(selector);
      // Without clear() the files join those picked before.
      await input.clear();
      await input.sendKeys(paths.join('\n'));
    },
    press: async (key) => { await here(); await driver.actions().sendKeys(KEYS[key]).perform(); },
    setViewport: async ({width, height}) => { await here(); await driver.manage().window().setRect({width, height}); },
    async screenshot(path) {
      await here();
      writeFileSync(path, Buffer.from(await driver.takeScreenshot(), 'base64'));
    },
    async close() {
      if ((await driver.getAllWindowHandles()).length === 1) {
        await driver.switchTo().newWindow('window');
        session.unused = await driver.getWindowHandle();
      }
      await here();
      await driver.close();
      // The commands that follow need a window that is still open.
      const [open] = await driver.getAllWindowHandles();
      await driver.switchTo().window(open);
    },
  };
}

export async function launch() {
  const home = mkdtempSync(join(tmpdir(), 'dravnik-webkit-'));
  mkdirSync(join(home, '.config', 'gtk-3.0'), {recursive: true});
  writeFileSync(join(home, '.config', 'gtk-3.0', 'gtk.css'), NARROW_TOOLBAR);
  const display = await startDisplay();
  const port = await freePort();
  const webDriver = spawn('WebKitWebDriver', [`--port=${port}`], {
    stdio: 'ignore', env: {...process.env, DISPLAY: display.display, HOME: home},
  });
  const url = `http://127.0.0.1:${port}`;
  await waitForDriver(url);
  const capabilities = {
    browserName: 'MiniBrowser',
    'webkitgtk:browserOptions': {binary: MINIBROWSER, args: ['--automation']},
  };
  const drivers = new Set();
  async function openDriver() {
    const driver = await new Builder().usingServer(url).withCapabilities(capabilities).build();
    drivers.add(driver);
    await driver.manage().setTimeouts({script: SCRIPT_TIMEOUT_MS, pageLoad: SCRIPT_TIMEOUT_MS});
    return driver;
  }
  async function quit(driver) {
    drivers.delete(driver);
    await driver.quit().catch(() => {});
  }
  const first = await openDriver();
  const version = (await first.getCapabilities()).get('browserVersion');
  await quit(first);
  return {
    version,
    // A session is a MiniBrowser of its own, its pages windows of it.
    async newSession({viewport = {width: 1280, height: 1000}} = {}) {
      const driver = await openDriver();
      const session = {driver, unused: await driver.getWindowHandle()};
      return {
        // WebKitWebDriver reports no requests.
        requests: null,
        async open(pageUrl) {
          if (session.unused === null) await driver.switchTo().newWindow('window');
          const handle = session.unused ?? await driver.getWindowHandle();
          session.unused = null;
          await driver.switchTo().window(handle);
          await driver.manage().window().setRect(viewport);
          await driver.get(pageUrl);
          return pageOf(session, handle);
        },
        close: () => quit(driver),
      };
    },
    async close() {
      await Promise.all([...drivers].map(quit));
      webDriver.kill();
      display.process.kill();
      rmSync(home, {recursive: true, force: true});
    },
  };
}
