// Browser tests of the page when a file or the worker fails: the file ends
// with a message, the other files still run, and the page takes the next run.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {closeSync, mkdtempSync, openSync, readFileSync, rmSync, writeSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {
  NATIVE, SAMPLE, SITE, SMALL_MEMORY_BYTES, buildSmallMemoryPage, download, launchChromium, namedFile,
  ratioLine, runNative, serveSite, setOptions, shorten, waitForResults,
} from './harness.mjs';

const INITIAL_MEMORY_BYTES = 4 * 1024 * 1024;
const INTERNAL_ERROR = 'Interner Fehler: die Datei wurde nicht gekürzt.';
const CORE_UNAVAILABLE = 'Interner Fehler: das Programm konnte nicht geladen werden.';

let browser;
let scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'dravnik-recovery-'));
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  if (scratch) rmSync(scratch, {recursive: true, force: true});
});

// A fresh context on the site; plant(context) may set up routes first. The
// service worker would keep a planted file beyond the test, and serve it past
// the routes.
async function openPage(origin, plant = async () => {}) {
  const context = await browser.newContext({locale: 'de-DE', serviceWorkers: 'block'});
  await plant(context);
  const page = await context.newPage();
  await page.goto(`${origin}/index.html`);
  return {context, page};
}

async function results(page) {
  return page.$$eval('#results li', (all) => all.map((item) => ({
    state: item.dataset.state,
    error: item.querySelector('.error')?.textContent ?? null,
    memory: Number(item.dataset.wasmMemory ?? 0),
  })));
}

// The sample under a name the planted fault looks for.
function sampleAs(name) {
  return namedFile(name, readFileSync(SAMPLE));
}

async function assertSampleDownload(page, n, options) {
  const native = runNative(options, SAMPLE);
  assert.equal(await page.textContent(`#results li:nth-child(${n}) .ratio`), ratioLine(native.stdout));
  assert.ok((await download(page, n)).bytes.equals(native.output), 'download differs from the console');
}

describe('a line too long for the page\'s memory', () => {
  let server;
  let origin;
  let latitude;
  before(async () => {
    ({server, origin} = await serveSite(buildSmallMemoryPage()));
    // A latitude of 100 MiB digits, which -n must hold whole to trim it.
    latitude = join(scratch, 'breite.wpt');
    const file = openSync(latitude, 'w');
    writeSync(file, Buffer.from('G  WGS 84\r\nU  1\r\nW  N A 47.', 'latin1'));
    const digits = Buffer.alloc(1 << 20, '5');
    for (let mib = 0; mib < 100; ++mib) writeSync(file, digits);
    writeSync(file, Buffer.from('0\xbaN 11.0\xbaE x y 1.0 d\r\nW  N A 47.50\xbaN 11.0\xbaE x y 1.0 d\r\n', 'latin1'));
    closeSync(file);
  });
  after(() => server?.close());

  test('is a read failure as in the console; the next file runs, then the memory is given back', async () => {
    const limited = spawnSync('sh', ['-c', `ulimit -v ${SMALL_MEMORY_BYTES / 1024}; exec "$0" "$@"`,
      NATIVE, '-n', latitude, join(scratch, 'aus.wpt')], {encoding: 'latin1'});
    assert.equal(limited.status, 0);
    assert.match(limited.stdout, /WPT-OrginalDatei '[^']*breite\.wpt'\r\nkonnte nicht gelesen werden !/);

    const {context, page} = await openPage(origin);
    await setOptions(page, ['-n']);
    await page.setInputFiles('#files', [latitude, SAMPLE]);
    await shorten(page);
    const [failed, completed] = await results(page);
    assert.deepEqual([failed.state, failed.error, completed.state],
        ['error', "WPT-OrginalDatei 'breite.wpt' konnte nicht gelesen werden !", 'completed']);
    assert.equal(await page.$$eval('#results li:nth-child(1) a', (links) => links.length), 0);
    await assertSampleDownload(page, 2, ['-n']);
    assert.ok(completed.memory > 4 * INITIAL_MEMORY_BYTES, `memory ${completed.memory} bytes`);
    assert.ok(await page.isEnabled('#shorten'));

    await page.setInputFiles('#files', SAMPLE);
    await shorten(page);
    assert.equal((await results(page))[0].memory, INITIAL_MEMORY_BYTES);
    await context.close();
  });
});

// Puts a line into the worker's script just after the given text.
function plantInWorker(after, line) {
  return async (context) => {
    await context.route('**/worker.js', async (route) => {
      const response = await route.fetch();
      const text = await response.text();
      assert.ok(text.includes(after), `no '${after}' in worker.js`);
      await route.fulfill({response, body: text.replace(after, `${after}\n${line}`)});
    });
  };
}

describe('a failure in the worker', () => {
  let server;
  let origin;
  before(async () => {
    ({server, origin} = await serveSite(SITE));
  });
  after(() => server?.close());

  // Each planted fault hits the file named "kaputt.wpt"; the sample after it
  // must still be shortened.
  const cases = [
    {
      name: 'an exception while shortening',
      plant: plantInWorker('function shorten(file, index, options) {',
          "if (file.name === 'kaputt.wpt') throw new Error('geplant');"),
    },
    {
      name: 'an exception in the message handler, which the page hears as the worker\'s error',
      plant: plantInWorker("'use strict';", `
        addEventListener('message', (event) => {
          if (event.data.files[0].name === 'kaputt.wpt') {
            event.stopImmediatePropagation();
            throw new Error('geplant');
          }
        });`),
    },
    {
      name: 'a worker that ends itself without a word',
      plant: plantInWorker("'use strict';", `
        addEventListener('message', (event) => {
          if (event.data.files[0].name === 'kaputt.wpt') {
            event.stopImmediatePropagation();
            close();
          }
        });`),
      silent: true,
    },
  ];
  for (const {name, plant, silent} of cases) {
    test(`${name}: that file gets a message, the next file runs`, async () => {
      const {context, page} = await openPage(origin, plant);
      // The page waits a minute for a silent worker: the test skips it.
      if (silent) await page.clock.install();
      await setOptions(page, ['-m', '-c']);
      await page.setInputFiles('#files', [sampleAs('kaputt.wpt'), sampleAs('gut.wpt')]);
      await page.click('#shorten');
      if (silent) {
        await page.waitForTimeout(1000);
        await page.clock.fastForward('02:00');
      }
      await waitForResults(page);
      const [broken, completed] = await results(page);
      assert.deepEqual([broken.state, broken.error, completed.state], ['error', INTERNAL_ERROR, 'completed']);
      await assertSampleDownload(page, 2, ['-m', '-c']);
      assert.ok(await page.isEnabled('#shorten'));
      await context.close();
    });
  }

  test('a worker whose script fails to load is replaced at the next run', async () => {
    let requests = 0;
    const {context, page} = await openPage(origin, (planted) => planted.route('**/worker.js', (route) => {
      requests += 1;
      return requests === 1 ? route.fulfill({status: 404}) : route.continue();
    }));
    // The worker fails as the page loads, long before a user could press a
    // button.
    await page.waitForTimeout(1000);
    await setOptions(page, []);
    await page.setInputFiles('#files', SAMPLE);
    await shorten(page);
    assert.equal(requests, 2);
    await assertSampleDownload(page, 1, []);
    await context.close();
  });

  test('a WebAssembly module that cannot be instantiated: every file gets a message, the next run works', async () => {
    const broken = (route) => route.fulfill({
      contentType: 'application/wasm', headers: {'Cache-Control': 'no-store'}, body: Buffer.from('kein wasm'),
    });
    const {context, page} = await openPage(origin, (planted) => planted.route('**/dravnik.wasm', broken));
    await setOptions(page, []);
    await page.setInputFiles('#files', [sampleAs('eins.wpt'), sampleAs('zwei.wpt')]);
    await shorten(page);
    const failed = await results(page);
    assert.deepEqual(failed.map((result) => [result.state, result.error]),
        [['error', CORE_UNAVAILABLE], ['error', CORE_UNAVAILABLE]]);
    assert.ok(await page.isEnabled('#shorten'));

    await context.unroute('**/dravnik.wasm', broken);
    await shorten(page);
    await assertSampleDownload(page, 1, []);
    await assertSampleDownload(page, 2, []);
    await context.close();
  });
});
