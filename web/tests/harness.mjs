// What the browser tests and the browser benchmark share: a static server for
// the built page, Debian's chromium driven by playwright-core, the console
// program for reference outputs, and the page's controls.
import {spawnSync} from 'node:child_process';
import {createReadStream, existsSync, mkdtempSync, readFileSync, rmSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {extname, join, normalize, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

export const REPO = resolve(fileURLToPath(new URL('.', import.meta.url)), '..', '..');
export const SITE = process.env.DRAVNIK_SITE || join(REPO, 'build-web', 'site');
export const NATIVE = process.env.DRAVNIK_NATIVE || join(REPO, 'build', 'dravnik');
export const SAMPLE = join(REPO, 'examples', 'sample.wpt');
// The page once more with a small maximum of WebAssembly memory, so that a
// line of 100 MB does not fit it.
export const SMALL_MEMORY_BYTES = 64 * 1024 * 1024;
const SMALL_MEMORY_BUILD = join(REPO, 'build-web-small');

// The machine has no network: nothing may start a download of its own.
const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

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

// Serves the folder on 127.0.0.1 at a free port; resolves to {server, origin}.
export function serveSite(folder = SITE) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(folder, path.endsWith('/') ? join(path, 'index.html') : path);
    let size = -1;
    try {
      if (file.startsWith(folder)) size = statSync(file).isFile() ? statSync(file).size : -1;
    } catch {
      size = -1;
    }
    if (size < 0) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Content-Length': size,
    });
    createReadStream(file).pipe(response);
  });
  return new Promise((done) => {
    server.listen(0, '127.0.0.1', () => done({server, origin: `http://127.0.0.1:${server.address().port}`}));
  });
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

// A file for setInputFiles, under a name of the test's choosing.
export function namedFile(name, buffer) {
  return {name, mimeType: 'application/octet-stream', buffer};
}

// What axe-core finds wrong with the page's accessibility, as "rule: elements".
export async function axeViolations(page) {
  await page.evaluate(readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8'));
  const result = await page.evaluate(() => window.axe.run(document));
  return result.violations.map((violation) => `${violation.id}: ${violation.nodes.map((n) => n.target).join(', ')}`);
}

export function launchChromium() {
  return chromium.launch({executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS});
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

// The console's closing line, "Datei auf N% komprimiert", without its line ends.
export function ratioLine(stdout) {
  const match = /Datei auf \d+% komprimiert/.exec(stdout);
  if (!match) throw new Error(`no ratio in the console's output: ${JSON.stringify(stdout)}`);
  return match[0];
}

const OPTION_LETTERS = ['n', 'd', 't', 'c', 'w', 'm'];

// Ticks exactly the boxes of the given console options ("-m", "+w", ...);
// "-m" is ticked as a user would, and ticks -n -d -t itself.
export async function setOptions(page, options) {
  const letters = options.map((option) => option[1].toLowerCase());
  for (const letter of OPTION_LETTERS) await page.setChecked(`#opt-${letter}`, false);
  for (const letter of letters) await page.setChecked(`#opt-${letter}`, true);
}

// Clicks "Kürzen" and waits until every file of the run has its result.
export async function shorten(page, {timeout = 120_000} = {}) {
  await page.click('#shorten');
  await waitForResults(page, timeout);
}

export async function waitForResults(page, timeout = 120_000) {
  await page.waitForFunction(() => {
    const items = [...document.querySelectorAll('#results li')];
    return items.length > 0 && items.every((item) => item.dataset.state) &&
        document.getElementById('cancel').disabled;
  }, null, {timeout, polling: 50});
}

// The n-th result's download (1-based): {name, bytes}.
export async function download(page, n) {
  const [event] = await Promise.all([
    page.waitForEvent('download'),
    page.click(`#results li:nth-child(${n}) a`),
  ]);
  const path = await event.path();
  return {name: event.suggestedFilename(), bytes: readFileSync(path)};
}

export function generateWaypoints(size, file) {
  const result = spawnSync('python3', [join(REPO, 'bench', 'waypoint_generator.py'), String(size), file]);
  if (result.status !== 0) throw new Error(`generator failed: ${result.stderr}`);
}
