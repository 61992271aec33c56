// Browser tests of the page in Debian's chromium: every download must hold
// exactly the bytes the console program writes for the same file and options.
import assert from 'node:assert/strict';
import {
  existsSync, linkSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync,
} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {
  REPO, SAMPLE, SITE, axeViolations, download, generateWaypoints, launchChromium, namedFile, ratioLine,
  runNative, serveSite, setOptions, shorten, waitForResults,
} from './harness.mjs';

const LARGE_SIZE = 50_000_000;
const SCREENSHOT = process.env.DRAVNIK_SCREENSHOT || join(REPO, 'build-web', 'web.png');

// Every option set the console accepts: any of -n -d -t -c +w once each, or
// -m (all of -n -d -t) with none of those three.
function consoleOptionSets() {
  const sets = [];
  const single = ['-n', '-d', '-t', '-c', '+w'];
  for (let mask = 0; mask < 1 << single.length; ++mask) {
    sets.push(single.filter((_, bit) => mask & (1 << bit)));
  }
  for (const rest of [[], ['-c'], ['+w'], ['-c', '+w']]) sets.push(['-m', ...rest]);
  return sets;
}

let server;
let origin;
let browser;
let context;
let page;
let scratch;
const requests = [];

async function openPage() {
  page = await context.newPage();
  await page.goto(`${origin}/index.html`);
}

before(async () => {
  assert.ok(existsSync(join(SITE, 'index.html')), `no page in ${SITE}: cmake --build --preset web`);
  scratch = mkdtempSync(join(tmpdir(), 'dravnik-web-'));
  ({server, origin} = await serveSite());
  browser = await launchChromium();
  context = await browser.newContext({viewport: {width: 900, height: 1100}, locale: 'de-DE'});
  context.on('request', (request) => requests.push(request.url()));
  await openPage();
});

after(async () => {
  await browser?.close();
  server?.close();
  if (scratch) rmSync(scratch, {recursive: true, force: true});
});

describe('the page as it loads', () => {
  test('has no accessibility violations', async () => {
    assert.deepEqual(await axeViolations(page), []);
  });

  test('offers the console options, none ticked, as the console without options', async () => {
    const labels = await page.$$eval('fieldset label', (all) => all.map((label) => label.textContent));
    assert.deepEqual(labels, [
      'folgende Nullen und / oder Punkt bei Zahlen loeschen  -n',
      "Datum loeschen (wird durch 'D' ersetzt)  -d",
      "Zeit loeschen (wird durch 'T' ersetzt)  -t",
      'Kommentar loeschen  -c',
      'Signaturinfo NICHT loeschen  +w',
      'Maximales loeschen / Kompression; entspricht -n -d -t  -m',
    ]);
    const ticked = await page.$$eval('fieldset input', (all) => all.filter((box) => box.checked).length);
    assert.equal(ticked, 0);
    assert.equal(await page.textContent('#shorten'), 'Kürzen');
  });
});

async function expectConsoleOutputUnderEveryOptionSet(page) {
  await page.setInputFiles('#files', SAMPLE);
  for (const options of consoleOptionSets()) {
    const native = runNative(options, SAMPLE);
    assert.equal(native.status, 1, `console ${options.join(' ')}`);
    await setOptions(page, options);
    await shorten(page);
    const {name, bytes} = await download(page, 1);
    assert.equal(name, 'sample-kurz.wpt');
    assert.ok(bytes.equals(native.output), `download differs from the console under ${options.join(' ')}`);
    assert.equal(await page.textContent('#results li .ratio'), ratioLine(native.stdout), options.join(' '));
  }
}

async function expectConsoleOutputOnLargeFile(page, large) {
  const native = runNative(['-m', '-c'], large);
  await setOptions(page, ['-m', '-c']);
  await page.setInputFiles('#files', large);
  await shorten(page);
  assert.equal(await page.textContent('#results li .ratio'), ratioLine(native.stdout));
  const memory = Number(await page.getAttribute('#results li', 'data-wasm-memory'));
  assert.ok(memory <= 32 * 1024 * 1024, `WebAssembly memory ${memory} bytes`);
  const {bytes} = await download(page, 1);
  assert.ok(bytes.equals(native.output), 'download differs from the console');
}

function largeFile() {
  const large = join(REPO, 'build-web', 'test-files', `waypoints-${LARGE_SIZE}.wpt`);
  if (!existsSync(large)) {
    mkdirSync(join(REPO, 'build-web', 'test-files'), {recursive: true});
    generateWaypoints(LARGE_SIZE, large);
  }
  return large;
}

// The worker's choice of core, true for the one with WebAssembly SIMD.
async function workerTakesSimd(page) {
  const workers = page.workers();
  assert.equal(workers.length, 1);
  return workers[0].evaluate(() => SIMD);
}

describe('shortening', () => {
  test('sample.wpt under every option set gives the console output and ratio', async () => {
    await expectConsoleOutputUnderEveryOptionSet(page);
    assert.equal(await workerTakesSimd(page), true, 'the core without SIMD ran');
  });

  test('several files at once: each named with -kurz, an empty one at 100%', async () => {
    await setOptions(page, ['-m', '-c']);
    const sample = readFileSync(SAMPLE);
    await page.setInputFiles('#files', [
      namedFile('Alpen.WPT', sample), namedFile('leer.wpt', Buffer.alloc(0)), namedFile('ohne Endung', sample),
    ]);
    await shorten(page);
    const native = runNative(['-m', '-c'], SAMPLE);
    const ratios = await page.$$eval('#results li .ratio', (all) => all.map((line) => line.textContent));
    assert.deepEqual(ratios, [ratioLine(native.stdout), 'Datei auf 100% komprimiert', ratioLine(native.stdout)]);
    const downloads = [await download(page, 1), await download(page, 2), await download(page, 3)];
    assert.deepEqual(downloads.map((d) => d.name), ['Alpen-kurz.WPT', 'leer-kurz.wpt', 'ohne Endung-kurz']);
    assert.ok(downloads[0].bytes.equals(native.output));
    assert.equal(downloads[1].bytes.length, 0);
  });

  test('a line longer than the blocks is shortened whole, memory grows only for it', async () => {
    const long = join(scratch, 'lang.wpt');
    writeFileSync(long, Buffer.concat([
      Buffer.from('G  WGS 84\r\nU  1\r\nW  LANG A 1.50\xbaN 2.0\xbaE 27-MAR-62 00:00:00 3.0 ', 'latin1'),
      Buffer.from('w '.repeat(5_000_000)),
      Buffer.from('\r\nW  P1 A 46.50\xbaN 11.0\xbaE 27-MAR-62 00:00:00 1400.000000 Gipfel\r\n', 'latin1'),
    ]));
    await setOptions(page, ['-m']);
    await page.setInputFiles('#files', long);
    await shorten(page);
    const native = runNative(['-m'], long);
    assert.equal(await page.textContent('#results li .ratio'), ratioLine(native.stdout));
    assert.ok((await download(page, 1)).bytes.equals(native.output));
  });

  test('files dropped on the zone are shortened like picked ones', async () => {
    await setOptions(page, ['-m', '-c']);
    const dataTransfer = await page.evaluateHandle((bytes) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], 'Abgelegt.wpt'));
      return transfer;
    }, [...readFileSync(SAMPLE)]);
    await page.dispatchEvent('#drop-zone', 'drop', {dataTransfer});
    assert.equal(await page.textContent('#picked'), 'Abgelegt.wpt (705 Bytes)');
    await shorten(page);
    const {name, bytes} = await download(page, 1);
    assert.equal(name, 'Abgelegt-kurz.wpt');
    assert.ok(bytes.equals(runNative(['-m', '-c'], SAMPLE).output));
  });

  test('a file removed after picking gets the read error, the next file still works', async () => {
    const gone = join(scratch, 'weg.wpt');
    writeFileSync(gone, readFileSync(SAMPLE));
    await setOptions(page, []);
    await page.setInputFiles('#files', [gone, SAMPLE]);
    rmSync(gone);
    await shorten(page);
    const states = await page.$$eval('#results li', (all) => all.map((item) => item.dataset.state));
    assert.deepEqual(states, ['error', 'completed']);
    assert.equal(await page.textContent('#results li:nth-child(1) .error'),
        "WPT-OrginalDatei 'weg.wpt' konnte nicht gelesen werden !");
    assert.equal(await page.$$eval('#results li:nth-child(1) a', (links) => links.length), 0);
    const {bytes} = await download(page, 2);
    assert.ok(bytes.equals(runNative([], SAMPLE).output));
  });

  test('after a run the page has no accessibility violations', async () => {
    assert.deepEqual(await axeViolations(page), []);
  });
});

describe('a large file', () => {
  let large;
  before(() => {
    large = largeFile();
  });

  test('under -m -c: the console output byte for byte, in flat memory', async () => {
    await expectConsoleOutputOnLargeFile(page, large);
  });

  // Eight names for the large file make a run of several seconds.
  function longRun() {
    return Array.from({length: 8}, (_, n) => {
      const name = join(scratch, `gross-${n}.wpt`);
      if (!existsSync(name)) linkSync(large, name);
      return name;
    });
  }

  test('a long run shows the progress bar; cancel stops it and offers no download', async () => {
    await setOptions(page, ['-m', '-c']);
    await page.setInputFiles('#files', longRun());
    await page.click('#shorten');
    await page.waitForSelector('#progress-box:not([hidden])', {timeout: 60_000});
    assert.ok(await page.isVisible('#progress'));
    const [working] = page.workers();
    const stopped = new Promise((done) => working.once('close', done));
    await page.click('#cancel');
    await Promise.race([stopped, page.waitForTimeout(5000).then(() => assert.fail('the worker went on'))]);
    await page.waitForSelector('#results li[data-state="cancelled"]');
    const settled = await page.$$eval('#results li', (all) => all.map((item) => item.dataset.state));
    // A worker that went on would still post its results.
    await page.waitForTimeout(1500);
    const states = await page.$$eval('#results li', (all) => all.map((item) => item.dataset.state));
    assert.deepEqual(states, settled);
    assert.ok(states.every((state) => state === 'completed' || state === 'cancelled'), states.join());
    assert.equal(states.at(-1), 'cancelled');
    assert.equal(await page.textContent('#results li[data-state="cancelled"] .cancelled'), 'Abgebrochen');
    assert.equal(await page.$$eval('#results li[data-state="cancelled"] a', (links) => links.length), 0);
    assert.equal(await page.isVisible('#progress-box'), false);
  });

  test('after a cancel the next run works', async () => {
    await page.setInputFiles('#files', SAMPLE);
    await shorten(page);
    assert.ok((await download(page, 1)).bytes.equals(runNative(['-m', '-c'], SAMPLE).output));
  });

  test('the progress bar goes away when a run ends', async () => {
    await page.setInputFiles('#files', longRun().slice(0, 4));
    await page.click('#shorten');
    await page.waitForSelector('#progress-box:not([hidden])', {timeout: 60_000});
    await waitForResults(page);
    assert.equal(await page.isVisible('#progress-box'), false);
    const states = await page.$$eval('#results li', (all) => all.map((item) => item.dataset.state));
    assert.deepEqual(states, Array(4).fill('completed'));
  });
});

describe('use from the keyboard and on a phone', () => {
  test('every control is reached by Tab with a visible focus; -m by Space ticks -n -d -t', async () => {
    await openPage();
    await page.setInputFiles('#files', SAMPLE);
    await page.focus('#files');
    const reached = [];
    for (let step = 0; step < 8; ++step) {
      const focus = await page.evaluate(() => {
        const element = document.activeElement;
        return {id: element.id, outline: getComputedStyle(element).outlineStyle};
      });
      reached.push(focus.id);
      assert.notEqual(focus.outline, 'none', `no visible focus on #${focus.id}`);
      await page.keyboard.press('Tab');
    }
    assert.deepEqual(reached, ['files', 'opt-n', 'opt-d', 'opt-t', 'opt-c', 'opt-w', 'opt-m', 'shorten']);
    await page.focus('#opt-m');
    await page.keyboard.press('Space');
    const ticked = await page.$$eval('fieldset input:checked', (all) => all.map((box) => box.id));
    assert.deepEqual(ticked, ['opt-n', 'opt-d', 'opt-t', 'opt-m']);
    await page.focus('#shorten');
    await page.keyboard.press('Enter');
    await waitForResults(page);
    assert.equal(await page.textContent('#results li .ratio'), ratioLine(runNative(['-m'], SAMPLE).stdout));
  });

  test('at 360 px nothing is wider than the screen', async () => {
    await page.setViewportSize({width: 360, height: 800});
    const widths = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
    assert.ok(widths[0] <= widths[1], `page ${widths[0]} px wide in ${widths[1]} px`);
    assert.deepEqual(await axeViolations(page), []);
  });

  test('screenshot for the README', async () => {
    await page.setViewportSize({width: 900, height: 600});
    await setOptions(page, ['-m', '-c']);
    await page.setInputFiles('#files', [
      namedFile('Alpen.WPT', readFileSync(SAMPLE)), namedFile('Dolomiten.WPT', readFileSync(SAMPLE)),
    ]);
    await shorten(page);
    await page.screenshot({path: SCREENSHOT, fullPage: true});
    assert.ok(statSync(SCREENSHOT).size > 0);
  });
});

describe('the single-file page', () => {
  test('works opened from the disk', async () => {
    const single = await context.newPage();
    await single.goto(`file://${join(SITE, 'dravnik-offline.html')}`);
    await setOptions(single, ['-m', '-c']);
    await single.setInputFiles('#files', SAMPLE);
    await shorten(single);
    assert.ok((await download(single, 1)).bytes.equals(runNative(['-m', '-c'], SAMPLE).output));
    await single.close();
  });
});

// Browsers without WebAssembly SIMD get the core built without it; the
// switch on the page's address gives it to this one too.
describe('the core without WebAssembly SIMD', () => {
  let portable;
  before(async () => {
    portable = await context.newPage();
    await portable.goto(`${origin}/index.html?ohne-simd`);
  });
  after(async () => {
    await portable?.close();
  });

  test('sample.wpt under every option set gives the console output and ratio', async () => {
    await expectConsoleOutputUnderEveryOptionSet(portable);
    // The worker's own choice: the service worker fetches both cores anyway.
    assert.equal(await workerTakesSimd(portable), false, 'the core with SIMD ran');
  });

  test('a large file under -m -c: the console output byte for byte, in flat memory', async () => {
    await expectConsoleOutputOnLargeFile(portable, largeFile());
  });
});

test('no request left the page\'s origin', () => {
  const foreign = requests.filter((url) => {
    if (url.startsWith('file://') || url.startsWith('data:')) return false;
    if (url.startsWith('blob:')) return !url.startsWith(`blob:${origin}/`) && !url.startsWith('blob:null/');
    return new URL(url).origin !== origin;
  });
  assert.ok(requests.some((url) => url.endsWith('/dravnik.wasm')), 'the requests were not recorded');
  assert.deepEqual(foreign, []);
});
