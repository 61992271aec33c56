// Browser tests of the page as an app, in every engine: its manifest and
// icons, files opened from the system, the service worker that keeps it
// working with no network and keeps each page on its own build, and the ZIP
// of all shortened files. Every file the page gives must hold exactly the
// bytes the console program writes for the same file and options.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {cpSync, existsSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {isDeepStrictEqual} from 'node:util';
import {after, before, describe, test} from 'node:test';
import {
  Page, REPO, SAMPLE, SITE, forEachEngine, generateWaypoints, lacks, makeScratch, namedFile, ratioLine, rmScratch,
  runNative, serveSite,
} from './harness.mjs';

const OUTDATED = 'Nicht gekürzt: Dravnik wurde inzwischen erneuert. Bitte die Seite neu laden.';

let scratch;
let generated;
let longLine;

before(() => {
  assert.ok(existsSync(join(SITE, 'sw.js')), `no page in ${SITE}: cmake --build --preset web`);
  scratch = makeScratch('app');
  generated = join(scratch, 'erzeugt.wpt');
  generateWaypoints(300_000, generated);
  // A latitude of 10 MB, which -n holds whole to trim: the memory grows for
  // it, and the page replaces its worker after it.
  longLine = join(scratch, 'lang.wpt');
  writeFileSync(longLine, Buffer.concat([Buffer.from('W  LANG A 1.', 'latin1'), Buffer.alloc(10_000_000, '5'),
    Buffer.from('0\xbaN 2\xbaE D T 3 d\r\n', 'latin1')]));
});

after(() => rmScratch(scratch));

function cachedFileList(site) {
  const match = /const FILES = (\[.*\]);/.exec(readFileSync(join(site, 'sw.js'), 'utf8'));
  assert.ok(match, 'no file list in sw.js');
  return JSON.parse(match[1]);
}

function buildOf(site) {
  return /const BUILD = "(\w+)";/.exec(readFileSync(join(site, 'sw.js'), 'utf8'))[1];
}

// A copy of the site as the next build would make it: a changed style
// sheet, and so a new build name in its scripts and its service worker.
function nextBuild(name) {
  const site = join(scratch, name);
  cpSync(SITE, site, {recursive: true});
  writeFileSync(join(site, 'style.css'), `${readFileSync(join(site, 'style.css'), 'utf8')}\n/* next build */\n`);
  const stamped = spawnSync('python3', [join(REPO, 'web', 'stamp_build.py'), join(REPO, 'web'), site,
    ...cachedFileList(site)], {encoding: 'utf8'});
  assert.equal(stamped.status, 0, stamped.stderr);
  assert.notEqual(buildOf(site), buildOf(SITE));
  return site;
}

// The ZIP's entries in their order, read by Python's zipfile, which also
// checks every entry's CRC: [{name, stored, bytes}].
function unzip(bytes) {
  const path = join(scratch, `zip-${Date.now()}.zip`);
  writeFileSync(path, bytes);
  const script = `
import base64, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    bad = archive.testzip()
    if bad is not None:
        sys.exit(f"bad CRC in {bad}")
    print(json.dumps([{"name": info.filename, "stored": info.compress_type == zipfile.ZIP_STORED,
                       "bytes": base64.b64encode(archive.read(info)).decode()} for info in archive.infolist()]))
`;
  const result = spawnSync('python3', ['-c', script, path], {encoding: 'utf8', maxBuffer: 1 << 30});
  rmSync(path);
  assert.equal(result.status, 0, result.stderr);
  return JSON.parse(result.stdout).map((entry) => ({...entry, bytes: Buffer.from(entry.bytes, 'base64')}));
}

function pngSize(path) {
  const bytes = readFileSync(path);
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG', `${path} is no PNG`);
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

async function zipOf(page, click = () => page.click('#zip')) {
  const {name, bytes} = await page.saveBy(click);
  return {name, entries: unzip(bytes)};
}

async function controlledByServiceWorker(page) {
  await page.waitFor(() => navigator.serviceWorker.controller !== null, [],
      {timeout: 30_000, message: 'no service worker controls the page'});
}

function cacheContents(page) {
  return page.run(async () => {
    const contents = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      contents[name] = (await cache.keys()).map((request) => new URL(request.url).pathname.slice(1)).sort();
    }
    return contents;
  });
}

// Polls the condition until it holds; the browser's service workers change
// state on their own time.
async function eventually(condition, message, timeout = 30_000) {
  const end = Date.now() + timeout;
  while (!(await condition())) {
    assert.ok(Date.now() < end, message);
    await new Promise((done) => setTimeout(done, 100));
  }
}

// A long line grows the worker's memory: the page replaces the worker after
// the run.
async function replaceWorkerByLongLine(page) {
  await page.setOptions(['-n']);
  await page.pick(longLine);
  await page.shorten();
  const [result] = await page.results();
  assert.equal(result.state, 'completed');
  assert.ok(result.memory > 4 * 1024 * 1024, `the memory did not grow: ${result.memory} bytes`);
}

async function expectSampleShortened(page, options, build) {
  await page.setOptions(options);
  await page.pick(SAMPLE);
  await page.shorten();
  const [result] = await page.results();
  assert.deepEqual([result.state, result.build], ['completed', build]);
  assert.ok((await page.download(1)).bytes.equals(runNative(options, SAMPLE).output));
}

forEachEngine((engine, browser) => {
  // A served site with a session of its own, so that each test starts with
  // no service worker and no cache.
  async function openApp(folder = SITE, {viewport = {width: 900, height: 1000}, plant = () => {}} = {}) {
    const site = await serveSite(folder);
    plant(site);
    const session = await browser.current.newSession({viewport});
    const app = {site, session, page: await Page.open(session, `${site.origin}/index.html`)};
    app.close = async () => {
      await session.close();
      site.close();
    };
    return app;
  }

  describe('installing', () => {
    test('the manifest: German names, standalone, theme colours, icons as declared, .wpt files', async () => {
      const app = await openApp();
      try {
        const {url, manifest, svg} = await app.page.run(async () => {
          const link = document.querySelector('link[rel="manifest"]').href;
          const read = await (await fetch(link)).json();
          const icon = await fetch(new URL(read.icons.find((i) => i.sizes === 'any').src, link));
          return {url: link, manifest: read, svg: {type: icon.headers.get('Content-Type'), text: await icon.text()}};
        });
        assert.equal(url, `${app.site.origin}/manifest.webmanifest`);
        assert.equal(manifest.name, 'Dravnik - WPT-Dateien kürzen');
        assert.equal(manifest.short_name, 'Dravnik');
        assert.equal(manifest.lang, 'de');
        assert.equal(new URL(manifest.start_url, url).href, `${app.site.origin}/`);
        assert.equal(manifest.display, 'standalone');
        assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
        assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
        const icons = Object.fromEntries(manifest.icons.map((icon) => [icon.sizes, icon]));
        assert.deepEqual(Object.keys(icons).sort(), ['192x192', '512x512', 'any']);
        assert.equal(icons.any.type, 'image/svg+xml');
        for (const size of ['192x192', '512x512']) assert.equal(pngSize(join(SITE, icons[size].src)), size);
        assert.equal(svg.type, 'image/svg+xml');
        assert.match(svg.text, /^<svg [^>]*viewBox="0 0 512 512"/);
        assert.deepEqual(manifest.file_handlers.map((handler) => Object.values(handler.accept).flat()), [['.wpt']]);
        assert.equal(new URL(manifest.file_handlers[0].action, url).href, `${app.site.origin}/`);
      } finally {
        await app.close();
      }
    });

    test('the browser reads the manifest without errors and could install the page',
        {skip: lacks(engine, 'installing')}, async () => {
          const app = await openApp();
          try {
            const playwright = app.page.driver.playwright;
            const cdp = await playwright.context().newCDPSession(playwright);
            const {url, errors} = await cdp.send('Page.getAppManifest');
            assert.equal(url, `${app.site.origin}/manifest.webmanifest`);
            assert.deepEqual(errors, []);
            // The test's browser context is a private one, where nothing installs.
            const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
            assert.deepEqual(installabilityErrors.map((error) => error.errorId).filter((id) => id !== 'in-incognito'),
                []);
          } finally {
            await app.close();
          }
        });

    // A headless browser cannot install the page: the test stands in for the
    // system and hands files to the page's launch consumer, as handles of the
    // origin's private file system, which are real file handles.
    test('files opened from the system join the list and are shortened like picked ones',
        {skip: lacks(engine, 'installing')}, async () => {
          const site = await serveSite();
          const session = await browser.current.newSession();
          try {
            await session.addInitScript(() => {
              Object.defineProperty(window, 'launchQueue', {
                value: {setConsumer: (consumer) => { window.launchConsumer = consumer; }},
              });
            });
            const launched = await Page.open(session, `${site.origin}/index.html`);
            await launched.setOptions(['-m', '-c']);
            await launched.run(async (sample, generatedBytes) => {
              const folder = await navigator.storage.getDirectory();
              const handle = async (name, bytes) => {
                const file = await folder.getFileHandle(name, {create: true});
                const writable = await file.createWritable();
                await writable.write(new Uint8Array(bytes));
                await writable.close();
                return file;
              };
              const handles = [
                await handle('Alpen.WPT', sample), await handle('weg.wpt', sample),
                await handle('Erzeugt.wpt', generatedBytes),
              ];
              await folder.removeEntry('weg.wpt');
              await window.launchConsumer({files: handles});
            }, [...readFileSync(SAMPLE)], [...readFileSync(generated)]);
            assert.deepEqual(await launched.texts('#picked li'), ['Alpen.WPT (705 Bytes)', 'weg.wpt',
              `Erzeugt.wpt (${readFileSync(generated).length.toLocaleString('de-DE')} Bytes)`]);
            await launched.shorten();
            const results = await launched.results();
            assert.deepEqual(results.map((result) => [result.state, result.error]), [['completed', null],
              ['error', "WPT-OrginalDatei 'weg.wpt' konnte nicht gelesen werden !"], ['completed', null]]);
            const first = await launched.download(1);
            assert.equal(first.name, 'Alpen-kurz.WPT');
            assert.ok(first.bytes.equals(runNative(['-m', '-c'], SAMPLE).output));
            const third = await launched.download(3);
            assert.equal(third.name, 'Erzeugt-kurz.wpt');
            assert.ok(third.bytes.equals(runNative(['-m', '-c'], generated).output));
          } finally {
            await session.close();
            site.close();
          }
        });
  });

  describe('with no network after the first visit', () => {
    test('the service worker caches exactly the page\'s files; offline the page loads and shortens', async () => {
      const app = await openApp();
      try {
        await controlledByServiceWorker(app.page);
        const files = cachedFileList(SITE);
        const siteFiles = readdirSync(SITE).filter((name) => !['sw.js', 'dravnik-offline.html'].includes(name));
        assert.deepEqual([...files].sort(), siteFiles.sort());
        const caches = await cacheContents(app.page);
        assert.deepEqual(Object.values(caches), [[...files].sort()]);
        const asked = app.site.hits.map((url) => new URL(url, app.site.origin).pathname.slice(1));
        assert.ok(asked.includes('icon-512.png'), 'the service worker\'s requests reach the server');

        app.site.offline = true;
        const hitsOnline = app.site.hits.length;
        await app.page.reload();
        await controlledByServiceWorker(app.page);
        for (const options of [['-m', '-c'], ['-n', '+w']]) {
          await app.page.setOptions(options);
          await app.page.pick([SAMPLE, generated]);
          await app.page.shorten();
          for (const [n, file] of [SAMPLE, generated].entries()) {
            const native = runNative(options, file);
            assert.equal((await app.page.results())[n].ratio, ratioLine(native.stdout));
            assert.ok((await app.page.download(n + 1)).bytes.equals(native.output), `${file} ${options.join(' ')}`);
          }
        }
        // Pages opened anew, at the installed page's start address, and with
        // the core for browsers without WebAssembly SIMD.
        let again;
        for (const [address, core] of [['/', 'simd'], ['/index.html?ohne-simd', 'ohne-simd']]) {
          again = await Page.open(app.session, `${app.site.origin}${address}`);
          await again.setOptions(['-m']);
          await again.pick(SAMPLE);
          await again.shorten();
          assert.equal((await again.results())[0].core, core, address);
          assert.ok((await again.download(1)).bytes.equals(runNative(['-m'], SAMPLE).output), address);
        }
        // Only the browser's own check for a new service worker passes by
        // the service worker; it fails harmlessly with no network.
        const offlineHits = app.site.hits.slice(hitsOnline).filter((url) => url !== '/sw.js');
        assert.deepEqual(offlineHits, [], 'requests reached the server while offline');
        assert.deepEqual(await cacheContents(again), caches, 'the cache changed');
      } finally {
        await app.close();
      }
    });

    test('a request to another origin passes the service worker untouched, also for a page file\'s path',
        async () => {
          // The page's policy lets it fetch nothing from elsewhere; its worker
          // has no policy and is controlled by the service worker too. It
          // fetches for the test what the test asks on a broadcast channel.
          const foreignFolder = makeScratch('fremd');
          const foreign = await serveSite(foreignFolder);
          foreign.headers['Access-Control-Allow-Origin'] = '*';
          foreign.plant('/index.html', () => ({body: Buffer.from('fremd')}));
          const app = await openApp(SITE, {plant: (site) => site.plant('/worker.js', (bytes) => ({
            body: Buffer.concat([bytes, Buffer.from(`
              new BroadcastChannel('dravnik-test').onmessage = async (event) => {
                const answers = [];
                for (const url of event.data) {
                  try {
                    answers.push(await (await fetch(url)).text());
                  } catch (error) {
                    answers.push(String(error));
                  }
                }
                event.target.postMessage(answers);
              };`)]),
          }))});
          try {
            await controlledByServiceWorker(app.page);
            await app.page.reload();
            app.site.offline = true;
            const [own, other] = await app.page.waitFor((urls) => new Promise((done) => {
              const channel = new BroadcastChannel('dravnik-test');
              channel.onmessage = (event) => done(event.data);
              channel.postMessage(urls);
              setTimeout(() => done(null), 1000);
            }), [['index.html', `${foreign.origin}/index.html`]], {timeout: 30_000});
            assert.match(own, /<title>Dravnik/, 'the worker is not controlled by the service worker');
            assert.equal(other, 'fremd');
            assert.deepEqual(foreign.hits, ['/index.html']);
          } finally {
            await app.close();
            foreign.close();
            rmScratch(foreignFolder);
          }
        });
  });

  describe('each page on its own build', () => {
    test('a new build waits while a page of the old one is open, which keeps its worker and core; then it takes over',
        async () => {
          const app = await openApp(SITE);
          try {
            await controlledByServiceWorker(app.page);
            const [oldCache] = Object.keys(await cacheContents(app.page));

            app.site.folder = nextBuild('neu');
            await app.page.run(async () => (await navigator.serviceWorker.getRegistration()).update());
            await eventually(() => app.page.run(async () => (await navigator.serviceWorker.getRegistration())
                .waiting !== null), 'the new build\'s service worker did not install');
            // The old page still gets its own build's files, also for the
            // worker it makes after a long line has grown the memory.
            assert.equal(Object.keys(await cacheContents(app.page)).length, 2);
            const oldStyle = await app.page.run(() => fetch('style.css').then((response) => response.text()));
            assert.ok(!oldStyle.includes('next build'), 'the open page got a file of the new build');
            await replaceWorkerByLongLine(app.page);
            await expectSampleShortened(app.page, ['-m', '-c'], buildOf(SITE));

            await app.page.close();
            const next = await Page.open(app.session, `${app.site.origin}/index.html`);
            await eventually(async () => Object.keys(await cacheContents(next)).length === 1, 'the old cache stayed');
            const caches = await cacheContents(next);
            assert.notEqual(Object.keys(caches)[0], oldCache);
            await next.reload();
            const style = await next.run(() => fetch('style.css').then((response) => response.text()));
            assert.ok(style.includes('next build'), 'the new build\'s style sheet was not served');
            app.site.offline = true;
            await next.reload();
            await expectSampleShortened(next, ['-m', '-c'], buildOf(app.site.folder));
          } finally {
            await app.close();
          }
        });

    test('a page of the first visit that a newer build\'s service worker took over never runs that build\'s worker',
        async () => {
          // The new build is deployed between the page's load and the
          // registration of its service worker, which is then the new one.
          const newBuild = nextBuild('neu-beim-ersten-besuch');
          let release;
          const app = await openApp(SITE, {plant: (site) => { release = site.hold('/sw.js'); }});
          try {
            app.site.folder = newBuild;
            release();
            await controlledByServiceWorker(app.page);
            // The worker the page made as it loaded is of its own build.
            await expectSampleShortened(app.page, [], buildOf(SITE));
            // A long line makes the page replace its worker; the new one
            // must not be the new build's.
            await replaceWorkerByLongLine(app.page);
            await app.page.pick(SAMPLE);
            await app.page.shorten();
            // Past the service worker the server gives the new build's worker,
            // which refuses the page; a browser's own cache may still give the
            // page's own.
            const [result] = await app.page.results();
            const outcome = [result.state, result.error, result.build];
            assert.ok(isDeepStrictEqual(outcome, ['error', OUTDATED, null]) ||
                isDeepStrictEqual(outcome, ['completed', null, buildOf(SITE)]), `the page got ${outcome}`);
          } finally {
            await app.close();
          }
        });
  });

  describe('one ZIP for many files', () => {
    // Files named alike: one differing only in case, one only in Unicode
    // normalisation (NFD: u and a combining diaeresis), two with no
    // extension, one whose name holds a backslash, and an empty one.
    const NFC = 'Müller Straße.wpt';
    const NFD = NFC.normalize('NFD');
    const PICKED = [
      ['Alpen.WPT', SAMPLE, 'Alpen-kurz.WPT'],
      ['Alpen.WPT', 'generated', 'Alpen-kurz (2).WPT'],
      ['alpen.wpt', SAMPLE, 'alpen-kurz (3).wpt'],
      ['ohne Endung', SAMPLE, 'ohne Endung-kurz'],
      ['ohne Endung', SAMPLE, 'ohne Endung-kurz (2)'],
      [NFC, SAMPLE, 'Müller Straße-kurz.wpt'],
      [NFD, SAMPLE, `${NFD.replace('.wpt', '')}-kurz (2).wpt`],
      ['x\\y.wpt', SAMPLE, 'x_y-kurz.wpt'],
      ['leer.wpt', null, 'leer-kurz.wpt'],
    ];

    function pickedFiles() {
      return PICKED.map(([name, source]) => namedFile(scratch, name,
          source === null ? Buffer.alloc(0) : readFileSync(source === 'generated' ? generated : source)));
    }

    test('holds every shortened file, stored, named as its download, names made distinct as systems compare them',
        async () => {
          const app = await openApp();
          try {
            for (const options of [['-m', '-c'], ['-d', '+w'], []]) {
              await app.page.setOptions(options);
              await app.page.pick(pickedFiles());
              await app.page.shorten();
              assert.deepEqual(await app.page.texts('#results li .name'), PICKED.map(([name]) => name),
                  'the names as picked');
              assert.ok(await app.page.isVisible('#zip'), 'no ZIP button');
              assert.equal(await app.page.text('#zip'), 'Alle herunterladen (ZIP)');
              const zip = await zipOf(app.page);
              assert.equal(zip.name, 'dravnik-kurz.zip');
              assert.deepEqual(zip.entries.map((entry) => entry.name), PICKED.map(([, , entry]) => entry));
              assert.ok(zip.entries.every((entry) => entry.stored), 'an entry is compressed');
              for (const [n, [, source]] of PICKED.entries()) {
                const expected = source === null ? Buffer.alloc(0) :
                  runNative(options, source === 'generated' ? generated : source).output;
                assert.ok(zip.entries[n].bytes.equals(expected), `${zip.entries[n].name} under ${options.join(' ')}`);
                if (n === 0) assert.ok((await app.page.download(1)).bytes.equals(expected));
              }
            }
            // Twice the same ZIP, and the results of a new run in the next one.
            assert.equal((await zipOf(app.page)).entries.length, PICKED.length);
            await app.page.pick([SAMPLE, generated]);
            await app.page.shorten();
            const zip = await zipOf(app.page);
            assert.deepEqual(zip.entries.map((entry) => entry.name), ['sample-kurz.wpt', 'erzeugt-kurz.wpt']);
            assert.ok(zip.entries[1].bytes.equals(runNative([], generated).output));
          } finally {
            await app.close();
          }
        });

    test('is offered only when two or more files were shortened', async () => {
      const app = await openApp();
      try {
        assert.equal(await app.page.isVisible('#zip'), false);
        await app.page.pick(SAMPLE);
        await app.page.shorten();
        assert.equal(await app.page.isVisible('#zip'), false, 'ZIP offered for one file');
        const gone = join(scratch, 'weg.wpt');
        writeFileSync(gone, readFileSync(SAMPLE));
        await app.page.pick([gone, SAMPLE]);
        rmSync(gone);
        await app.page.shorten();
        assert.equal(await app.page.isVisible('#zip'), false, 'ZIP offered for one file and one error');
        await app.page.pick([SAMPLE, generated]);
        await app.page.shorten();
        assert.ok(await app.page.isVisible('#zip'));
        await app.page.pick(SAMPLE);
        await app.page.click('#shorten');
        assert.equal(await app.page.isVisible('#zip'), false, 'the last run\'s ZIP offered in a new run');
      } finally {
        await app.close();
      }
    });

    test('is reached by Tab after the downloads and previews, with a visible focus; no axe violations at 360 px', async () => {
      const app = await openApp(SITE, {viewport: {width: 360, height: 800}});
      try {
        await app.page.pick([SAMPLE, generated]);
        await app.page.shorten();
        await app.page.focus('#shorten');
        const reached = [];
        for (let step = 0; step < 5; ++step) {
          await app.page.press('Tab');
          const focus = await app.page.focused();
          reached.push(focus.text);
          assert.notEqual(focus.outline, 'none', `no visible focus on ${focus.text}`);
        }
        assert.deepEqual(reached, [
          'sample-kurz.wpt herunterladen', 'Vorschau', 'erzeugt-kurz.wpt herunterladen', 'Vorschau',
          'Alle herunterladen (ZIP)',
        ]);
        const zip = await zipOf(app.page, () => app.page.press('Enter'));
        assert.equal(zip.name, 'dravnik-kurz.zip');
        const [scrollWidth, innerWidth] = await app.page.widths();
        assert.equal(innerWidth, 360);
        assert.ok(scrollWidth <= innerWidth, `page ${scrollWidth} px wide in ${innerWidth} px`);
        assert.deepEqual(await app.page.axeViolations(), []);
      } finally {
        await app.close();
      }
    });
  });

  describe('the single-file page', () => {
    test('from the disk: no service worker, no error, and the ZIP works', async () => {
      const session = await browser.current.newSession();
      try {
        const page = await Page.open(session, `file://${join(SITE, 'dravnik-offline.html')}`);
        await page.run(() => {
          window.dravnikTest.problems = [];
          window.addEventListener('error', (event) => window.dravnikTest.problems.push(event.message));
          window.addEventListener('unhandledrejection', (event) => window.dravnikTest.problems.push(
              String(event.reason)));
        });
        await page.setOptions(['-m', '-c']);
        await page.pick([SAMPLE, generated]);
        await page.shorten();
        const zip = await zipOf(page);
        assert.deepEqual(zip.entries.map((entry) => entry.name), ['sample-kurz.wpt', 'erzeugt-kurz.wpt']);
        assert.ok(zip.entries[0].bytes.equals(runNative(['-m', '-c'], SAMPLE).output));
        assert.ok(zip.entries[1].bytes.equals(runNative(['-m', '-c'], generated).output));
        assert.equal(await page.run(() => navigator.serviceWorker?.controller ?? null), null);
        // The programs are counted there too, also where the page reads the
        // files for its workers.
        const readers = await page.waitFor(() => {
          const items = [...document.querySelectorAll('#results li')];
          return items.every((item) => item.dataset.counting === 'done') && items.map((item) => item.dataset.readers);
        }, [], {message: 'the programs were not counted'});
        assert.deepEqual(readers.map((json) => Object.keys(JSON.parse(json))),
            Array(2).fill(['gpsbabel', 'xcsoar', 'lk8000', 'logfly', 'go-waypoint']));
        assert.deepEqual(await page.run(() => window.dravnikTest.problems), []);
      } finally {
        await session.close();
      }
    });
  });

  test('no request of any session left the page\'s origin, the service worker\'s and workers\' included',
      {skip: lacks(engine, 'workerRequests') || lacks(engine, 'requests')}, () => {
        // Each test had a server of its own, each on 127.0.0.1.
        const requests = browser.current.requests ?? [];
        const foreign = requests.filter((url) => {
          if (/^(file:|data:|blob:null\/)/.test(url)) return false;
          return new URL(url.replace(/^blob:/, '')).hostname !== '127.0.0.1';
        });
        assert.ok(requests.some((url) => url.endsWith('/icon-512.png')), 'the service worker\'s requests were not recorded');
        assert.deepEqual(foreign, []);
      });
});
