// Browser tests of the page when a file, the reading or the worker fails, in
// every engine: the file ends with the right message, the other files still
// run, and the page takes the next run. The faults are planted by the test
// server, where every engine meets them alike.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {closeSync, openSync, readFileSync, rmSync, truncateSync, writeFileSync, writeSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {
  NATIVE, Page, SAMPLE, SITE, SMALL_MEMORY_BYTES, buildSmallMemoryPage, forEachEngine, insertAfter, lacks, makeScratch,
  namedFile, plantHold, ratioLine, rmScratch, runNative, serveSite,
} from './harness.mjs';

const INITIAL_MEMORY_BYTES = 4 * 1024 * 1024;
const INTERNAL_ERROR = 'Interner Fehler: die Datei wurde nicht gekürzt.';
const CORE_UNAVAILABLE = 'Interner Fehler: das Programm konnte nicht geladen werden.';

let scratch;
let latitude;
let smallSite;
// Seven blocks of reading and more, so that blocks are still to be read
// after the first, whichever way reads it ahead.
let large;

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
  large = join(scratch, 'gross.wpt');
  writeFileSync(large, Buffer.concat(Array(80_000).fill(readFileSync(SAMPLE))));
});

after(() => rmScratch(scratch));

test('the console, under the small page\'s memory, reports the long latitude as a read failure', () => {
  const limited = spawnSync('sh', ['-c', `ulimit -v ${SMALL_MEMORY_BYTES / 1024}; exec "$0" "$@"`,
    NATIVE, '-n', latitude, join(scratch, 'aus.wpt')], {encoding: 'latin1'});
  assert.equal(limited.status, 0);
  assert.match(limited.stdout, /WPT-OrginalDatei '[^']*breite\.wpt'\r\nkonnte nicht gelesen werden !/);
});

// The ways of reading a file that a browser may lack, each planted into the
// worker's reading: the outputs must still be the console's, and only a file
// that cannot be read gets the read failure.
const NO_BLOB_BUFFER = 'delete Blob.prototype.arrayBuffer;';
const NO_BYOB = `
  ReadableStream.prototype.getReader = ((getReader) => function (options) {
    if (options && options.mode === 'byob') throw new TypeError('geplant: kein BYOB');
    return getReader.call(this, options);
  })(ReadableStream.prototype.getReader);`;
const LACKS = [
  {
    // Chromium's reading takes the thread that asked: its worker has a reader
    // of its own; here every engine is made to believe so.
    name: 'a reader in a worker of its own, where reading takes the worker\'s thread',
    reading: 'reader',
    // A file of fewer than four blocks is not worth a reader.
    readingOfSmall: 'slices',
    plant: (bytes) => {
      const script = bytes.toString('utf8');
      assert.ok(script.includes('let known = null;'), 'no probe in the reading');
      return {body: Buffer.from(script.replace('let known = null;', 'let known = {takesThread: true};'))};
    },
  },
  {
    name: 'Blobs that cannot be read whole (browsers before 2020)',
    reading: 'byob',
    needs: 'byob',
    plant: insertAfter("'use strict';", NO_BLOB_BUFFER),
  },
  {
    name: 'Blobs that cannot be read whole and streams without a BYOB reader (Safari before 14)',
    reading: 'sync',
    plant: insertAfter("'use strict';", NO_BLOB_BUFFER + NO_BYOB),
  },
  {
    name: 'a worker that may not read the files handed to it (WebKit, from the disk)',
    reading: 'page',
    plant: insertAfter('function own(file) {', "throw new DOMException('geplant', 'NotReadableError');"),
  },
];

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
    for (const {name, reading, readingOfSmall = reading, needs, plant} of LACKS) {
      test(`${name}: read by ${reading}, outputs as the console's, a removed file gets the read failure`,
          {skip: needs && lacks(engine, needs)}, async () => {
        const {page, close} = await openPage(SITE, (site) => site.plant('/reading.js', plant));
        try {
          const gone = join(scratch, 'weg.wpt');
          writeFileSync(gone, readFileSync(SAMPLE));
          await page.setOptions(['-m', '-c']);
          await page.pick([gone, SAMPLE, large]);
          rmSync(gone);
          await page.shorten();
          const results = await page.results();
          assert.deepEqual(results.map((result) => [result.state, result.error, result.reading]), [
            ['error', "WPT-OrginalDatei 'weg.wpt' konnte nicht gelesen werden !", null],
            ['completed', null, readingOfSmall], ['completed', null, reading],
          ]);
          await assertSampleDownload(page, 2, ['-m', '-c']);
          assert.ok((await page.download(3)).bytes.equals(runNative(['-m', '-c'], large).output));
        } finally {
          await close();
        }
      });
    }
  });

  // A file that changes while it is read is never offered as shortened: the
  // worker holds after the file's first block, the file is cut short, and
  // the reading must notice, however the engine delivers what is gone.
  describe('a file cut short while it is read', () => {
    // Unplanted, the engine reads by slices, or by a reader of the worker's
    // own where reading takes its thread.
    for (const {reading, needs, plant} of [{reading: ['slices', 'reader'], plant: null}, ...LACKS]) {
      test(`read by ${reading}: a read failure and no download; the next file is shortened`,
          {skip: needs && lacks(engine, needs)}, async () => {
        const {page, close} = await openPage(SITE, (site) => {
          if (plant) site.plant('/reading.js', plant);
          plantHold(site);
        });
        try {
          const cut = namedFile(scratch, 'abgeschnitten.wpt', readFileSync(large));
          await page.setOptions([]);
          await page.pick([cut, SAMPLE]);
          await page.click('#shorten');
          await page.waitUntilHeld(1);
          truncateSync(cut, 1000);
          await page.letGo();
          await page.waitUntilHeld(2);
          await page.letGo();
          await page.waitForResults();
          const [failed, completed] = await page.results();
          assert.deepEqual([failed.state, failed.error, completed.state],
              ['error', "WPT-OrginalDatei 'abgeschnitten.wpt' konnte nicht gelesen werden !", 'completed']);
          assert.ok([reading].flat().includes(failed.reading), `read by ${failed.reading}`);
          assert.equal(await page.count('#results li:nth-child(1) a'), 0);
          await assertSampleDownload(page, 2, []);
        } finally {
          await close();
        }
      });
    }
  });

  // Once, in Chromium, the run fell silent for a minute on the long line
  // in two runs of four: its stream reader never answered after the
  // WebAssembly memory grew.
  test('four runs in a fresh session of four files, one of them growing the memory: each the console\'s bytes',
      async () => {
        const MiB = 1024 * 1024;
        const record = (name) => `W  ${name} A 46.50\xbaN 11.0\xbaE 27-MAR-62 00:00:00 1400.000000 Gipfel\r\n`;
        const short = Array.from({length: 19}, (_, n) => record(`S${n}`));
        // CR LF split across the 8 MiB mark, where the page's reading blocks end.
        const beforeMark = Buffer.from(record('P').repeat(Math.floor((8 * MiB - 200) / record('P').length)), 'latin1');
        const lastBeforeMark = Buffer.from('W  R A 1.0\xbaN 2.0\xbaE x y 3.0 \r', 'latin1');
        const filler = 8 * MiB - beforeMark.length - lastBeforeMark.length - 'W  Q \r\n'.length;
        const files = [
          ['zeilen.wpt', Buffer.alloc(24 * MiB, 'abcdefghijklmnopqrstuvwxyz0123456789\r\n')],
          ['sieben.wpt', Buffer.from(short.slice(0, 7).join(''), 'latin1')],
          ['breite.wpt', Buffer.concat([Buffer.from(`${short.slice(0, 10).join('')}W  L A 47.`, 'latin1'),
            Buffer.alloc(8 * MiB + 5, '1'), Buffer.from(`0000\xbaN 2.0\xbaE x y 3.0 d\r\n${short.slice(10).join('')}`,
                'latin1')])],
          ['grenze.wpt', Buffer.concat([beforeMark, Buffer.from(`W  Q ${'x'.repeat(filler)}\r\n`), lastBeforeMark,
            Buffer.from(`\n${record('S')}`, 'latin1')])],
        ].map(([name, bytes]) => namedFile(scratch, name, bytes));
        assert.equal(readFileSync(files[3]).indexOf('\r\nW  S'), 8 * MiB - 1);
        const expected = files.map((file) => runNative(['-m', '-c'], file).output);
        const {page: freshPage, close} = await openPage(SITE);
        try {
          await freshPage.setOptions(['-m', '-c']);
          for (let run = 0; run < 4; ++run) {
            await freshPage.pick(files);
            await freshPage.shorten();
            const results = await freshPage.results();
            assert.deepEqual(results.map((result) => [result.state, result.error]), Array(4).fill(['completed', null]),
                `run ${run}`);
            for (const [n, bytes] of expected.entries()) {
              assert.ok((await freshPage.download(n + 1)).bytes.equals(bytes), `run ${run}, ${files[n]}`);
            }
          }
        } finally {
          await close();
        }
      });

  // A slice that brings fewer bytes than asked, its file's end unchanged:
  // planted into the worker's reading, the file's second slice loses its
  // last byte.
  test('a block shorter than asked is a read failure, also where the file\'s end is still there', async () => {
    const readSlice = 'const readSlice = async (at, length) => new Uint8Array(await file.slice(at, at + length).arrayBuffer());';
    const {page, close} = await openPage(SITE, (site) => site.plant('/reading.js', (bytes) => {
      const script = bytes.toString('utf8');
      assert.ok(script.includes(readSlice), 'no slices in the reading');
      return {body: Buffer.from(script.replace(readSlice, `const readSlice = async (at, length) => {
        const bytes = new Uint8Array(await file.slice(at, at + length).arrayBuffer());
        return at === READ_BYTES ? bytes.subarray(0, bytes.length - 1) : bytes;
      };`))};
    }));
    try {
      await page.setOptions([]);
      await page.pick([namedFile(scratch, 'kurz.wpt', readFileSync(large)), SAMPLE]);
      await page.shorten();
      const [failed, completed] = await page.results();
      assert.deepEqual([failed.state, failed.error, completed.state],
          ['error', "WPT-OrginalDatei 'kurz.wpt' konnte nicht gelesen werden !", 'completed']);
    } finally {
      await close();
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
      const {page, site, close} = await openPage(SITE, (planted) => {
        planted.plant('/worker.js', (bytes, hit) => (hit === 1 ? {status: 404} : null));
        // The page marks when it hears its worker fail.
        planted.plant('/run.js', insertAfter('      event.preventDefault();',
            "      document.documentElement.dataset.workerFailed = 'ja';"));
      });
      try {
        // The worker fails as the page loads, long before a user could press
        // a button.
        await page.waitFor(() => document.documentElement.dataset.workerFailed === 'ja');
        await page.setOptions([]);
        await page.pick(SAMPLE);
        await page.shorten();
        await page.waitFor(() => document.querySelector('#results li').dataset.counting === 'done');
        // The worker that failed, its replacement and the counting worker.
        assert.equal(site.hits.filter((url) => url.startsWith('/worker.js')).length, 3);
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
