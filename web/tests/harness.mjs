// What the browser tests and the browser benchmark share: a static server for
// the built page, the browsers (an adapter for each engine in engines/), a
// page the tests drive the same way in every engine, and the console program
// for reference outputs.
//
// The tests run in each engine named in DRAVNIK_ENGINES (a comma-separated
// list; all three when unset): chromium, firefox, webkit.
import {spawnSync} from 'node:child_process';
import {existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {extname, join, normalize, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before, describe} from 'node:test';

export const REPO = resolve(fileURLToPath(new URL('.', import.meta.url)), '..', '..');
export const SITE = process.env.DRAVNIK_SITE || join(REPO, 'build-web', 'site');
export const NATIVE = process.env.DRAVNIK_NATIVE || join(REPO, 'build', 'dravnik');
export const SAMPLE = join(REPO, 'examples', 'sample.wpt');
// What the five programs load from a file, as the native build counts it.
export const READERS_COUNT = process.env.DRAVNIK_READERS_COUNT || join(REPO, 'build', 'tests', 'dravnik_readers_count');
// The page once more with a small maximum of WebAssembly memory, so that a
// line of 100 MB does not fit it.
export const SMALL_MEMORY_BYTES = 64 * 1024 * 1024;
const SMALL_MEMORY_BUILD = join(REPO, 'build-web-small');

export const ALL_ENGINES = ['chromium', 'firefox', 'webkit'];
export const ENGINES = process.env.DRAVNIK_ENGINES ? process.env.DRAVNIK_ENGINES.split(',') : ALL_ENGINES;

// What an engine or its driver cannot do, by engine: the reason a test that
// needs it is skipped there. Installing the page, and so its launch queue
// and the browser's reading of its manifest, are Chromium's.
const CANNOT = {
  chromium: {},
  firefox: {
    installing: 'Firefox does not install web apps',
    workerRequests: 'WebDriver BiDi in puppeteer does not report a worker\'s requests',
  },
  webkit: {
    byob: 'WebKitGTK 2.50 streams have no BYOB reader',
    installing: 'WebKitGTK does not install web apps (Safari only adds a page to the home screen)',
    requests: 'WebKitWebDriver reports no requests',
    workerRequests: 'WebKitWebDriver reports no requests',
  },
};

// The reason the engine cannot run a test that needs this, or false.
export function lacks(engine, need) {
  return CANNOT[engine][need] ?? false;
}

// Starts the engine's browser; options go to its adapter.
export async function launchEngine(engine, options) {
  if (!ALL_ENGINES.includes(engine)) throw new Error(`no engine ${engine}: ${ALL_ENGINES.join(', ')}`);
  const {launch} = await import(`./engines/${engine}.mjs`);
  return launch(options);
}

// The tests of body(engine, browser) once in each engine, each engine's in a
// suite of its name; browser.current is the running browser.
export function forEachEngine(body) {
  for (const engine of ENGINES) {
    describe(engine, () => {
      const browser = {current: null};
      before(async () => {
        browser.current = await launchEngine(engine);
      });
      after(async () => {
        await browser.current?.close();
      });
      body(engine, browser);
    });
  }
}

// As a plain static host such as `python3 -m http.server` sends them, without
// a charset: the page must declare its encoding itself.
const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

function fileIn(folder, path) {
  const file = join(folder, path.endsWith('/') ? join(path, 'index.html') : path);
  try {
    return file.startsWith(folder) && statSync(file).isFile() ? file : null;
  } catch {
    return null;
  }
}

// Serves a folder on 127.0.0.1 at a free port, as a static host would, with
// what the tests plant in it: resolves to a site with
// - origin, and hits: the paths asked for, in order;
// - folder: the folder served, which a test may change (a new build deployed);
// - plant(path, change): change(bytes, hit) gives the response to the nth
//   request for path, 1 the first: {status} or {body, headers}, or null for the file
//   as it is; unplant(path) ends it;
// - hold(path): requests for path wait until the function returned is called;
// - offline: while true, every connection is dropped, as with no network;
// - headers: sent with every response;
// - close().
export function serveSite(folder = SITE) {
  const plants = new Map();
  const held = new Map();
  const site = {folder, hits: [], offline: false, headers: {}};
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    site.hits.push(request.url);
    if (site.offline) {
      request.socket.destroy();
      return;
    }
    await held.get(path);
    const file = fileIn(site.folder, path);
    const hit = site.hits.filter((url) => new URL(url, 'http://x').pathname === path).length;
    const planted = plants.has(path) ? plants.get(path)(file ? readFileSync(file) : null, hit) : null;
    if (planted?.status || (!planted && !file)) {
      response.writeHead(planted?.status ?? 404, site.headers).end();
      return;
    }
    const body = planted?.body ?? readFileSync(file);
    response.writeHead(200, {
      ...site.headers,
      ...planted?.headers,
      'Content-Type': TYPES[extname(path.endsWith('/') ? 'index.html' : path)] || 'application/octet-stream',
      'Content-Length': body.length,
    });
    response.end(body);
  });
  site.plant = (path, change) => plants.set(path, change);
  site.unplant = (path) => plants.delete(path);
  site.hold = (path) => {
    let release;
    held.set(path, new Promise((done) => { release = done; }));
    return () => {
      held.delete(path);
      release();
    };
  };
  site.close = () => {
    server.close();
    server.closeAllConnections();
  };
  return new Promise((done) => {
    server.listen(0, '127.0.0.1', () => {
      site.origin = `http://127.0.0.1:${server.address().port}`;
      done(site);
    });
  });
}

// A planted change to a script: its text with line put in just after the
// given text, which it must hold.
export function insertAfter(text, line) {
  return (bytes) => {
    const script = bytes.toString('utf8');
    if (!script.includes(text)) throw new Error(`no '${text}' in the script`);
    return {body: Buffer.from(script.replace(text, `${text}\n${line}`))};
  };
}

// The channel on which a worker with a planted hold tells that it holds,
// and on which the test lets it go on.
const HOLD_CHANNEL = 'dravnik-test-hold';

// Plants a hold into the site's worker: after the first block of each file
// it waits until the test lets it go on (Page.letGo), so that a test that
// needs a long run holds one on purpose rather than count on a slow machine.
// The page's own watch on a silent worker is not held: it waits a minute.
export function plantHold(site) {
  site.plant('/worker.js', insertAfter('    reportProgress(job);', `
    if (job.done === block.length) {
      const channel = new BroadcastChannel('${HOLD_CHANNEL}');
      await new Promise((go) => {
        channel.onmessage = go;
        channel.postMessage({held: job.index});
      });
      channel.close();
    }`));
}

// Configures (once) and brings up to date the small-memory page, like the
// preset 'web' with a smaller maximum; returns its site folder.
// DRAVNIK_SMALL_SITE names a site built elsewhere.
export function buildSmallMemoryPage() {
  if (process.env.DRAVNIK_SMALL_SITE) return process.env.DRAVNIK_SMALL_SITE;
  const env = {...process.env, NODE_PATH: '/usr/share/nodejs'};
  const steps = [
    ['--build', SMALL_MEMORY_BUILD, '-j2'],
  ];
  if (!existsSync(join(SMALL_MEMORY_BUILD, 'CMakeCache.txt'))) {
    steps.unshift(['--preset', 'web', '-B', SMALL_MEMORY_BUILD,
      `-DDRAVNIK_WEB_MAXIMUM_MEMORY=${SMALL_MEMORY_BYTES}`]);
  }
  for (const step of steps) {
    const result = spawnSync('cmake', step, {cwd: REPO, env, encoding: 'utf8'});
    if (result.status !== 0) throw new Error(`cmake ${step.join(' ')}:\n${result.stdout}${result.stderr}`);
  }
  return join(SMALL_MEMORY_BUILD, 'site');
}

// A scratch folder for one test file, removed with rmScratch().
export function makeScratch(prefix) {
  return mkdtempSync(join(tmpdir(), `dravnik-${prefix}-`));
}

export function rmScratch(folder) {
  if (folder) rmSync(folder, {recursive: true, force: true});
}

let namedFiles = 0;
// A file of the given name and bytes for picking, in a folder of its own
// inside scratch, so that several files of one name can be picked at once.
export function namedFile(scratch, name, bytes) {
  const folder = join(scratch, `named-${++namedFiles}`);
  mkdirSync(folder);
  writeFileSync(join(folder, name), bytes);
  return join(folder, name);
}

// Runs the console program in a scratch folder: {status, stdout, output}.
export function runNative(options, input) {
  const folder = mkdtempSync(join(tmpdir(), 'dravnik-native-'));
  try {
    const result = spawnSync(NATIVE, [...options, input, join(folder, 'out.wpt')]);
    return {
      status: result.status,
      stdout: result.stdout.toString('latin1'),
      output: result.status === 1 ? readFileSync(join(folder, 'out.wpt')) : null,
    };
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// What each program loads from each file, as the native build counts it:
// [{gpsbabel: loaded, ...}] in the files' order.
export function readersCount(files) {
  const result = spawnSync(READERS_COUNT, files, {encoding: 'utf8', maxBuffer: 1 << 24});
  if (result.status !== 0) throw new Error(`${READERS_COUNT}: ${result.stderr}`);
  return result.stdout.trim().split('\n').map((line) => Object.fromEntries(
      Object.entries(JSON.parse(line)).map(([id, [loaded]]) => [id, loaded])));
}

// The console's closing line, "Datei auf N% komprimiert", without its line ends.
export function ratioLine(stdout) {
  const match = /Datei auf \d+% komprimiert/.exec(stdout);
  if (!match) throw new Error(`no ratio in the console's output: ${JSON.stringify(stdout)}`);
  return match[0];
}

export function generateWaypoints(size, file) {
  const result = spawnSync('python3', [join(REPO, 'bench', 'waypoint_generator.py'), String(size), file]);
  if (result.status !== 0) throw new Error(`generator failed: ${result.stderr}`);
}

const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const OPTION_LETTERS = ['n', 'd', 't', 'c', 'w', 'm'];
const BLOB_CHUNK_BYTES = 4 * 1024 * 1024;

// Keeps every Blob the page makes a URL for, and takes each download the
// page offers (a click on a link with a download name) instead of the
// browser: window.dravnikTest.saved lists them as {name, url}. The page's
// policy lets no script of ours fetch a blob: URL.
function catchDownloads() {
  if (window.dravnikTest) return;
  const blobs = new Map();
  const saved = [];
  window.dravnikTest = {blobs, saved, holds: 0};
  // A worker with a planted hold (plantHold) tells here each time it holds.
  const holdChannel = new BroadcastChannel('dravnik-test-hold');
  holdChannel.onmessage = (event) => {
    if ('held' in event.data) ++window.dravnikTest.holds;
  };
  window.dravnikTest.holdChannel = holdChannel;
  const createObjectURL = URL.createObjectURL;
  URL.createObjectURL = (object) => {
    const url = createObjectURL.call(URL, object);
    blobs.set(url, object);
    return url;
  };
  document.addEventListener('click', (event) => {
    const link = event.target.closest && event.target.closest('a[download]');
    if (!link) return;
    event.preventDefault();
    saved.push({name: link.download, url: link.href});
  }, true);
}

// A piece of a kept Blob in base64: {size, data}.
async function blobPiece(url, offset, length) {
  const blob = window.dravnikTest.blobs.get(url);
  const bytes = new Uint8Array(await blob.slice(offset, offset + length).arrayBuffer());
  let binary = '';
  for (let at = 0; at < bytes.length; at += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return {size: blob.size, data: btoa(binary)};
}

// A page of the site in one engine, driven the same way in each.
export class Page {
  constructor(driver) {
    this.driver = driver;
  }

  // Opens url in a session (see the adapters) and makes it ready for tests.
  static async open(session, url) {
    const page = new Page(await session.open(url));
    await page.run(catchDownloads);
    return page;
  }

  async goto(url) {
    await this.driver.goto(url);
    await this.run(catchDownloads);
  }

  async reload() {
    await this.driver.reload();
    await this.run(catchDownloads);
  }

  // fn(...args) in the page, awaited; args and result as JSON.
  run(fn, ...args) {
    return this.driver.run(`(${fn})(...${JSON.stringify(args)})`);
  }

  close() {
    return this.driver.close();
  }

  click(selector) {
    return this.driver.click(selector);
  }

  pick(paths) {
    return this.driver.pickFiles('#files', [paths].flat());
  }

  press(key) {
    return this.driver.press(key);
  }

  setViewport(size) {
    return this.driver.setViewport(size);
  }

  screenshot(path) {
    return this.driver.screenshot(path);
  }

  focus(selector) {
    return this.run((s) => document.querySelector(s).focus(), selector);
  }

  text(selector) {
    return this.run((s) => document.querySelector(s)?.textContent ?? null, selector);
  }

  texts(selector) {
    return this.run((s) => [...document.querySelectorAll(s)].map((element) => element.textContent), selector);
  }

  count(selector) {
    return this.run((s) => document.querySelectorAll(s).length, selector);
  }

  attribute(selector, name) {
    return this.run((s, n) => document.querySelector(s)?.getAttribute(n) ?? null, selector, name);
  }

  isVisible(selector) {
    return this.run((s) => {
      const element = document.querySelector(s);
      return element !== null && element.getClientRects().length > 0 &&
          getComputedStyle(element).visibility !== 'hidden';
    }, selector);
  }

  isEnabled(selector) {
    return this.run((s) => !document.querySelector(s).disabled, selector);
  }

  // The element with the focus: its id, text and outline style.
  focused() {
    return this.run(() => {
      const element = document.activeElement;
      return {id: element.id, text: element.textContent, outline: getComputedStyle(element).outlineStyle};
    });
  }

  // [scroll width, window width] of the page.
  widths() {
    return this.run(() => [document.documentElement.scrollWidth, window.innerWidth]);
  }

  // Polls fn(...args) in the page until it gives a true value, which it
  // returns.
  async waitFor(fn, args = [], {timeout = 120_000, message = 'the page did not get there'} = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.run(fn, ...args);
      if (value) return value;
      if (Date.now() > end) throw new Error(`${message} within ${timeout} ms`);
      await new Promise((done) => setTimeout(done, 50));
    }
  }

  // Ticks exactly the boxes of the given console options ("-m", "+w", ...)
  // by clicks; "-m" is ticked as a user would, and ticks -n -d -t itself.
  async setOptions(options) {
    const letters = options.map((option) => option[1].toLowerCase());
    for (const letter of OPTION_LETTERS) {
      if (await this.run((id) => document.getElementById(id).checked, `opt-${letter}`)) {
        await this.click(`#opt-${letter}`);
      }
    }
    for (const letter of letters) {
      if (!await this.run((id) => document.getElementById(id).checked, `opt-${letter}`)) {
        await this.click(`#opt-${letter}`);
      }
    }
  }

  // Waits until a worker with a planted hold (plantHold) has held count
  // times since the page was opened.
  waitUntilHeld(count = 1) {
    return this.waitFor((n) => window.dravnikTest.holds >= n, [count],
        {message: `the worker did not hold ${count} times`});
  }

  // Lets a held worker go on.
  letGo() {
    return this.run(() => window.dravnikTest.holdChannel.postMessage({go: true}));
  }

  // Clicks "Kürzen" and waits until every file of the run has its result.
  async shorten({timeout = 120_000} = {}) {
    await this.click('#shorten');
    await this.waitForResults(timeout);
  }

  waitForResults(timeout = 120_000) {
    return this.waitFor(() => {
      const items = [...document.querySelectorAll('#results li')];
      return items.length > 0 && items.every((item) => item.dataset.state) &&
          document.getElementById('cancel').disabled;
    }, [], {timeout, message: 'the run did not end'});
  }

  // What each result shows: [{state, error, ratio, sizes, memory, core, reading, build}].
  results() {
    return this.run(() => [...document.querySelectorAll('#results li')].map((item) => ({
      state: item.dataset.state ?? null,
      error: item.querySelector('.error')?.textContent ?? null,
      ratio: item.querySelector('.ratio')?.textContent ?? null,
      sizes: item.querySelector('.sizes')?.textContent ?? null,
      memory: Number(item.dataset.wasmMemory ?? 0),
      core: item.dataset.core ?? null,
      reading: item.dataset.reading ?? null,
      build: item.dataset.build ?? null,
    })));
  }

  // Waits until no result's lines of the programs are still to come, nor,
  // with a program chosen, its suggestion. They are placed above the links
  // and the ZIP button: a click at where a link was before they came would
  // miss it.
  settled() {
    return this.waitFor(() => {
      const programChosen = document.getElementById('reader').value !== '';
      return [...document.querySelectorAll('#results li')].every((item) =>
        item.dataset.counting !== 'pending' &&
        (!programChosen || item.dataset.counting !== 'done' || item.querySelector('.suggestion') !== null));
    }, [], {message: 'the results still change'});
  }

  // Clicks what offers a download, once the results are settled, and
  // resolves to what the page gave: {name, bytes}.
  async saveBy(click) {
    await this.settled();
    const before = await this.run(() => window.dravnikTest.saved.length);
    await click();
    const {name, url} = await this.waitFor((count) => window.dravnikTest.saved[count], [before],
        {message: 'no download was offered'});
    const pieces = [];
    for (let offset = 0; ; offset += BLOB_CHUNK_BYTES) {
      const {size, data} = await this.run(blobPiece, url, offset, BLOB_CHUNK_BYTES);
      pieces.push(Buffer.from(data, 'base64'));
      if (offset + BLOB_CHUNK_BYTES >= size) break;
    }
    return {name, bytes: Buffer.concat(pieces)};
  }

  // The n-th result's download (1-based).
  download(n) {
    return this.saveBy(() => this.click(`#results li:nth-child(${n}) a`));
  }

  // What axe-core finds wrong with the page's accessibility, as "rule: elements".
  async axeViolations() {
    await this.driver.run(`(function () {\n${AXE_SOURCE}\n}).call(window)`);
    return this.run(async () => (await window.axe.run(document)).violations.map(
        (violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(', ')}`));
  }
}
