// Browser tests of the page when a file, the reading or the worker fails, in
// every engine: the file ends with the right message, the other files still
// run, and the page takes the next run. The faults are planted by the test
// server, where every engine meets them alike.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {closeSync, openSync, readFileSync, rmSync, writeFileSync, writeSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {
  NATIVE, Page, SAMPLE, SITE, SMALL_MEMORY_BYTES, buildSmallMemoryPage, forEachEngine, insertAfter, makeScratch,
  namedFile, ratioLine, rmScratch, runNative, serveSite,
} from './harness.mjs';

const INITIAL_MEMORY_BYTES = 4 * 1024 * 1024;
const INTERNAL_ERROR = 'Interner Fehler: die Datei wurde nicht gekürzt.';
const CORE_UNAVAILABLE = 'Interner Fehler: das Programm konnte nicht geladen werden.';

let scratch;
let latitude;
let smallSite;

before(() => {
  scratch = makeScratch('recovery');
  smallSite = buildSmallMemoryPage();
  // A latitude of 100 MiB digits, which -n must hold whole to trim it.
  latitude = join(scratch, 'breite.wpt');
  const file = openSync(latitude, 'w');
  writeSync(file, Buffer.from('G  WGS 84\r\nU  1\r\nW  N A 47.', 'latin1'));
  const digits = Buffer.alloc(1 << 20, '5');
  for (let mib = 0; mib < 100; ++mib) writeSync(file, digits);
  writeSync(file, Buffer.from('0\xbaN 11.0\xbaE x y 1.0 d\r\nW  N A 47.50\xbaN 11.0\xbaE x y 1.0 d\r\n', 'latin1'));
  closeSync(file);
});

after(() => rmScratch(scratch));

test('the console, under the small page\'s memory, reports the long latitude as a read failure', () => {
  const limited = spawnSync('sh', ['-c', `ulimit -v ${SMALL_MEMORY_BYTES / 1024}; exec "$0" "$@"`,
    NATIVE, '-n', latitude, join(scratch, 'aus.wpt')], {encoding: 'latin1'});
  assert.equal(limited.status, 0);
  assert.match(limited.stdout, /WPT-OrginalDatei '[^']*breite\.wpt'\r\nkonnte nicht gelesen werden !/);
});

// The sample under a name a planted fault looks for.
function sampleAs(name) {
  return namedFile(scratch, name, readFileSync(SAMPLE));
}

async function assertSampleDownload(page, n, options) {
  const native = runNative(options, SAMPLE);
  assert.equal((await page.results())[n - 1].ratio, ratioLine(native.stdout));
  assert.ok((await page.download(n)).bytes.equals(native.output), 'download differs from the console');
}

forEachEngine((engine, browser) => {
  // A site of its own for each test, with no service worker: it would keep a
  // planted file beyond the test. plant(site) plants the faults.
  async function openPage(folder, plant = () => {}) {
    const site = await serveSite(folder);
    site.plant('/sw.js', () => ({status: 404}));
    plant(site);
    const session = await browser.current.newSession();
    const page = await Page.open(session, `${site.origin}/index.html`);
    return {site, page, close: async () => {
      await session.close();
      site.close();
    }};
  }

  test('a line too long for the page\'s memory is a read failure; the next file runs, then the memory is given back',
      async () => {
        const {page, close} = await openPage(smallSite);
        try {
          await page.setOptions(['-n']);
          await page.pick([latitude, SAMPLE]);
          await page.shorten();
          const [failed, completed] = await page.results();
          assert.deepEqual([failed.state, failed.error, completed.state],
              ['error', "WPT-OrginalDatei 'breite.wpt' konnte nicht gelesen werden !", 'completed']);
          assert.equal(await page.count('#results li:nth-child(1) a'), 0);
          await assertSampleDownload(page, 2, ['-n']);
          assert.ok(completed.memory > 4 * INITIAL_MEMORY_BYTES, `memory ${completed.memory} bytes`);
          assert.ok(await page.isEnabled('#shorten'));

          await page.pick(SAMPLE);
          await page.shorten();
          assert.equal((await page.results())[0].memory, INITIAL_MEMORY_BYTES);
        } finally {
          await close();
        }
      });

  describe('reading the file where the browser lacks a way', () => {
    // Each planted lack turns the engine into one that has it; the outputs
    // must still be the console's, and only a file that cannot be read gets
    // the read failure.
    const lacks = [
      {
        name: 'streams without a BYOB reader (WebKit before late 2025)',
        reading: 'slices',
        plant: insertAfter("'use strict';", `
          ReadableStream.prototype.getReader = ((getReader) => function (options) {
            if (options && options.mode === 'byob') throw new TypeError('geplant: kein BYOB');
            return getReader.call(this, options);
          })(ReadableStream.prototype.getReader);`),
      },
      {
        name: 'a worker that may not read the files handed to it (WebKit, from the disk)',
        reading: 'page',
        plant: insertAfter('function own(file) {', "throw new DOMException('geplant', 'NotReadableError');"),
      },
    ];
    for (const {name, reading, plant} of lacks) {
      test(`${name}: read by ${reading}, outputs as the console's, a removed file gets the read failure`, async () => {
        const {page, close} = await openPage(SITE, (site) => site.plant('/reading.js', plant));
        try {
          const gone = join(scratch, 'weg.wpt');
          writeFileSync(gone, readFileSync(SAMPLE));
          // Three blocks of reading.
          const large = join(scratch, 'gross.wpt');
          writeFileSync(large, Buffer.concat(Array(30_000).fill(readFileSync(SAMPLE))));
          await page.setOptions(['-m', '-c']);
          await page.pick([gone, SAMPLE, large]);
          rmSync(gone);
          await page.shorten();
          const results = await page.results();
          assert.deepEqual(results.map((result) => [result.state, result.error, result.reading]), [
            ['error', "WPT-OrginalDatei 'weg.wpt' konnte nicht gelesen werden !", null], ['completed', null, reading],
            ['completed', null, reading],
          ]);
          await assertSampleDownload(page, 2, ['-m', '-c']);
          assert.ok((await page.download(3)).bytes.equals(runNative(['-m', '-c'], large).output));
        } finally {
          await close();
        }
      });
    }
  });

  describe('a failure in the worker', () => {
    // Each planted fault hits the file named "kaputt.wpt"; the sample after
    // it must still be shortened.
    const cases = [
      {
        name: 'an exception while shortening',
        plant: (site) => site.plant('/worker.js', insertAfter('function shorten(file, index, options) {',
            "if (file.name === 'kaputt.wpt') throw new Error('geplant');")),
      },
      {
        name: 'an exception in the message handler, which the page hears as the worker\'s error',
        plant: (site) => site.plant('/worker.js', insertAfter("'use strict';", `
          addEventListener('message', (event) => {
            if (event.data.files && event.data.files[0].name === 'kaputt.wpt') {
              event.stopImmediatePropagation();
              throw new Error('geplant');
            }
          });`)),
      },
      {
        // The page waits a minute for a silent worker: here, three seconds.
        name: 'a worker that ends itself without a word',
        plant: (site) => {
          site.plant('/worker.js', insertAfter("'use strict';", `
            addEventListener('message', (event) => {
              if (event.data.files && event.data.files[0].name === 'kaputt.wpt') {
                event.stopImmediatePropagation();
                close();
              }
            });`));
          site.plant('/run.js', (bytes) => ({
            body: Buffer.from(bytes.toString('utf8').replace('WORKER_SILENCE_MS = 60_000', 'WORKER_SILENCE_MS = 3_000')),
          }));
        },
      },
    ];
    for (const {name, plant} of cases) {
      test(`${name}: that file gets a message, the next file runs`, async () => {
        const {page, close} = await openPage(SITE, plant);
        try {
          await page.setOptions(['-m', '-c']);
          await page.pick([sampleAs('kaputt.wpt'), sampleAs('gut.wpt')]);
          await page.shorten();
          const [broken, completed] = await page.results();
          assert.deepEqual([broken.state, broken.error, completed.state], ['error', INTERNAL_ERROR, 'completed']);
          await assertSampleDownload(page, 2, ['-m', '-c']);
          assert.ok(await page.isEnabled('#shorten'));
        } finally {
          await close();
        }
      });
    }

    test('a worker whose script fails to load is replaced at the next run', async () => {
      const {page, site, close} = await openPage(SITE,
          (planted) => planted.plant('/worker.js', (bytes, hit) => (hit === 1 ? {status: 404} : null)));
      try {
        // The worker fails as the page loads, long before a user could press
        // a button.
        await new Promise((done) => setTimeout(done, 1000));
        await page.setOptions([]);
        await page.pick(SAMPLE);
        await page.shorten();
        assert.equal(site.hits.filter((url) => url.startsWith('/worker.js')).length, 2);
        await assertSampleDownload(page, 1, []);
      } finally {
        await close();
      }
    });

    test('a WebAssembly module that cannot be instantiated: every file gets a message, the next run works',
        async () => {
          const {page, site, close} = await openPage(SITE,
              (planted) => planted.plant('/dravnik.wasm',
                  () => ({body: Buffer.from('kein wasm'), headers: {'Cache-Control': 'no-store'}})));
          try {
            await page.setOptions([]);
            await page.pick([sampleAs('eins.wpt'), sampleAs('zwei.wpt')]);
            await page.shorten();
            assert.deepEqual((await page.results()).map((result) => [result.state, result.error]),
                [['error', CORE_UNAVAILABLE], ['error', CORE_UNAVAILABLE]]);
            assert.ok(await page.isEnabled('#shorten'));

            site.unplant('/dravnik.wasm');
            await page.shorten();
            await assertSampleDownload(page, 1, []);
            await assertSampleDownload(page, 2, []);
          } finally {
            await close();
          }
        });
  });
});
