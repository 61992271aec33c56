// Browser tests of the page as an app: its manifest and icons, files opened
// from the system, the service worker that keeps it working with no network,
// and the ZIP of all shortened files. Every file the page gives must hold
// exactly the bytes the console program writes for the same file and options.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {
  REPO, SAMPLE, SITE, axeViolations, download, generateWaypoints, launchChromium, namedFile, ratioLine,
  runNative, serveSite, setOptions, shorten,
} from './harness.mjs';


let browser;
let scratch;
let generated;
// Every request of every context, the service workers' included.
const requests = [];

before(async () => {
  assert.ok(existsSync(join(SITE, 'sw.js')), `no page in ${SITE}: cmake --build --preset web`);
  scratch = mkdtempSync(join(tmpdir(), 'dravnik-app-'));
  generated = join(scratch, 'erzeugt.wpt');
  generateWaypoints(300_000, generated);
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  if (scratch) rmSync(scratch, {recursive: true, force: true});
});

// A served copy of a site with its own browser context, so that each test
// starts with no service worker and no cache; hits counts what the server
// was asked for.
async function openApp(site = SITE, {viewport = {width: 900, height: 1000}} = {}) {
  const {server, origin} = await serveSite(site);
  const app = {server, origin, hits: []};
  server.on('request', (request) => app.hits.push(request.url));
  app.context = await browser.newContext({viewport, locale: 'de-DE', acceptDownloads: true});
  app.context.on('request', (request) => requests.push(request.url()));
  app.page = await app.context.newPage();
  await app.page.goto(`${origin}/index.html`);
  app.close = async () => {
    await app.context.close();
    server.close();
  };
  return app;
}

// Resolves once this build's service worker controls the page.
async function controlledByServiceWorker(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, {timeout: 30_000});
}

function cachedFileList(site) {
  const match = /const FILES = (\[.*\]);/.exec(readFileSync(join(site, 'sw.js'), 'utf8'));
  assert.ok(match, 'no file list in sw.js');
  return JSON.parse(match[1]);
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

async function cacheContents(page) {
  return page.evaluate(async () => {
    const contents = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      contents[name] = (await cache.keys()).map((request) => new URL(request.url).pathname.slice(1)).sort();
    }
    return contents;
  });
}

// The ZIP's entries in their order, read by Python's zipfile, which also
// checks every entry's CRC: [{name, stored, bytes}].
function unzip(path) {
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
  assert.equal(result.status, 0, result.stderr);
  return JSON.parse(result.stdout).map((entry) => ({...entry, bytes: Buffer.from(entry.bytes, 'base64')}));
}

async function downloadZip(page) {
  const [event] = await Promise.all([page.waitForEvent('download'), page.click('#zip')]);
  const path = join(scratch, `zip-${Date.now()}.zip`);
  await event.saveAs(path);
  return {name: event.suggestedFilename(), entries: unzip(path)};
}

function pngSize(path) {
  const bytes = readFileSync(path);
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG', `${path} is no PNG`);
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

describe('installing', () => {
  test('the manifest: German names, standalone, theme colours, icons as declared, .wpt files', async () => {
    const app = await openApp();
    try {
      const cdp = await app.context.newCDPSession(app.page);
      const {url, errors, data} = await cdp.send('Page.getAppManifest');
      assert.equal(url, `${app.origin}/manifest.webmanifest`);
      assert.deepEqual(errors, []);
      const manifest = JSON.parse(data);
      assert.equal(manifest.name, 'Dravnik - WPT-Dateien kürzen');
      assert.equal(manifest.short_name, 'Dravnik');
      assert.equal(manifest.lang, 'de');
      assert.equal(new URL(manifest.start_url, url).href, `${app.origin}/`);
      assert.equal(manifest.display, 'standalone');
      assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
      assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
      const icons = Object.fromEntries(manifest.icons.map((icon) => [icon.sizes, icon]));
      assert.deepEqual(Object.keys(icons).sort(), ['192x192', '512x512', 'any']);
      assert.equal(icons.any.type, 'image/svg+xml');
      for (const size of ['192x192', '512x512']) assert.equal(pngSize(join(SITE, icons[size].src)), size);
      const svg = await app.page.evaluate(async (src) => {
        const response = await fetch(src);
        return {type: response.headers.get('Content-Type'), text: await response.text()};
      }, icons.any.src);
      assert.equal(svg.type, 'image/svg+xml');
      assert.match(svg.text, /^<svg [^>]*viewBox="0 0 512 512"/);
      assert.deepEqual(manifest.file_handlers.map((handler) => Object.values(handler.accept).flat()), [['.wpt']]);
      assert.equal(new URL(manifest.file_handlers[0].action, url).href, `${app.origin}/`);
      // The test's browser context is a private one, where nothing installs.
      const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors.map((error) => error.errorId).filter((id) => id !== 'in-incognito'), []);
    } finally {
      await app.close();
    }
  });

  // A headless browser cannot install the page: the test stands in for the
  // system and hands files to the page's launch consumer, as handles of the
  // origin's private file system, which are real file handles.
  test('files opened from the system join the list and are shortened like picked ones', async () => {
    const {server, origin} = await serveSite();
    const context = await browser.newContext({locale: 'de-DE'});
    try {
      await context.addInitScript(() => {
        Object.defineProperty(window, 'launchQueue', {
          value: {setConsumer: (consumer) => { window.launchConsumer = consumer; }},
        });
      });
      const page = await context.newPage();
      await page.goto(`${origin}/index.html`);
      await setOptions(page, ['-m', '-c']);
      await page.evaluate(async ([sample, generatedBytes]) => {
        const folder = await navigator.storage.getDirectory();
        const handle = async (name, bytes) => {
          const file = await folder.getFileHandle(name, {create: true});
          const writable = await file.createWritable();
          await writable.write(new Uint8Array(bytes));
          await writable.close();
          return file;
        };
        const handles = [
          await handle('Alpen.WPT', sample), await handle('weg.wpt', sample), await handle('Erzeugt.wpt', generatedBytes),
        ];
        await folder.removeEntry('weg.wpt');
        await window.launchConsumer({files: handles});
      }, [[...readFileSync(SAMPLE)], [...readFileSync(generated)]]);
      const listed = await page.$$eval('#picked li', (items) => items.map((item) => item.textContent));
      assert.deepEqual(listed, ['Alpen.WPT (705 Bytes)', 'weg.wpt', `Erzeugt.wpt (${
        readFileSync(generated).length.toLocaleString('de-DE')} Bytes)`]);
      await shorten(page);
      const states = await page.$$eval('#results li', (items) => items.map((item) => item.dataset.state));
      assert.deepEqual(states, ['completed', 'error', 'completed']);
      assert.equal(await page.textContent('#results li:nth-child(2) .error'),
          "WPT-OrginalDatei 'weg.wpt' konnte nicht gelesen werden !");
      const first = await download(page, 1);
      assert.equal(first.name, 'Alpen-kurz.WPT');
      assert.ok(first.bytes.equals(runNative(['-m', '-c'], SAMPLE).output));
      const third = await download(page, 3);
      assert.equal(third.name, 'Erzeugt-kurz.wpt');
      assert.ok(third.bytes.equals(runNative(['-m', '-c'], generated).output));
    } finally {
      await context.close();
      server.close();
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
      const asked = app.hits.map((url) => new URL(url, app.origin).pathname.slice(1));
      assert.ok(asked.includes('icon-512.png'), 'the service worker\'s requests reach the server');

      await app.context.setOffline(true);
      const hitsOnline = app.hits.length;
      await app.page.reload();
      await controlledByServiceWorker(app.page);
      for (const options of [['-m', '-c'], ['-n', '+w']]) {
        await setOptions(app.page, options);
        await app.page.setInputFiles('#files', [SAMPLE, generated]);
        await shorten(app.page);
        for (const [n, file] of [SAMPLE, generated].entries()) {
          const native = runNative(options, file);
          assert.equal(await app.page.textContent(`#results li:nth-child(${n + 1}) .ratio`), ratioLine(native.stdout));
          assert.ok((await download(app.page, n + 1)).bytes.equals(native.output), `${file} ${options.join(' ')}`);
        }
      }
      // Pages opened anew, at the installed page's start address, and with
      // the core for browsers without WebAssembly SIMD.
      let again;
      for (const [address, core] of [['/', 'dravnik.wasm'], ['/index.html?ohne-simd', 'dravnik-portable.wasm']]) {
        const before = requests.length;
        again = await app.context.newPage();
        await again.goto(`${app.origin}${address}`);
        await setOptions(again, ['-m']);
        await again.setInputFiles('#files', SAMPLE);
        await shorten(again);
        assert.ok((await download(again, 1)).bytes.equals(runNative(['-m'], SAMPLE).output), address);
        const cores = requests.slice(before).filter((url) => url.endsWith('.wasm'));
        assert.deepEqual(cores, [`${app.origin}/${core}`], address);
      }
      // Only the browser's own check for a new service worker passes by
      // the offline switch; it fails harmlessly with no network.
      const offlineHits = app.hits.slice(hitsOnline).filter((url) => url !== '/sw.js');
      assert.deepEqual(offlineHits, [], 'requests reached the server while offline');
      assert.deepEqual(await cacheContents(again), caches, 'the cache changed');
    } finally {
      await app.close();
    }
  });

  test('a new build replaces the old cache once no page of the old build is open', async () => {
    const site = join(scratch, 'site');
    cpSync(SITE, site, {recursive: true});
    const app = await openApp(site);
    try {
      await controlledByServiceWorker(app.page);
      const [oldCache] = Object.keys(await cacheContents(app.page));

      writeFileSync(join(site, 'style.css'), `${readFileSync(join(site, 'style.css'), 'utf8')}\n/* next build */\n`);
      const remade = spawnSync('python3', [join(REPO, 'web', 'make_service_worker.py'), join(REPO, 'web', 'sw.js'),
        site, ...cachedFileList(site)], {encoding: 'utf8'});
      assert.equal(remade.status, 0, remade.stderr);
      await app.page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update();
      });
      await eventually(() => app.page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        return registration.waiting !== null;
      }), 'the new build\'s service worker did not install');
      // The old page still gets its own build's files.
      assert.equal(Object.keys(await cacheContents(app.page)).length, 2);
      const oldStyle = await app.page.evaluate(() => fetch('style.css').then((response) => response.text()));
      assert.ok(!oldStyle.includes('next build'), 'the open page got a file of the new build');

      await app.page.close();
      const next = await app.context.newPage();
      await next.goto(`${app.origin}/index.html`);
      await eventually(async () => Object.keys(await cacheContents(next)).length === 1, 'the old cache stayed');
      const caches = await cacheContents(next);
      assert.notEqual(Object.keys(caches)[0], oldCache);
      await next.reload();
      const style = await next.evaluate(() => fetch('style.css').then((response) => response.text()));
      assert.ok(style.includes('next build'), 'the new build\'s style sheet was not served');
      await app.context.setOffline(true);
      await next.reload();
      await setOptions(next, ['-m', '-c']);
      await next.setInputFiles('#files', SAMPLE);
      await shorten(next);
      assert.ok((await download(next, 1)).bytes.equals(runNative(['-m', '-c'], SAMPLE).output));
    } finally {
      await app.close();
    }
  });
});

describe('one ZIP for many files', () => {
  // Three files named alike, one of them differing only in case, two with
  // no extension, and an empty one.
  const PICKED = [
    ['Alpen.WPT', SAMPLE, 'Alpen-kurz.WPT'],
    ['Alpen.WPT', 'generated', 'Alpen-kurz (2).WPT'],
    ['alpen.wpt', SAMPLE, 'alpen-kurz (3).wpt'],
    ['ohne Endung', SAMPLE, 'ohne Endung-kurz'],
    ['ohne Endung', SAMPLE, 'ohne Endung-kurz (2)'],
    ['leer.wpt', null, 'leer-kurz.wpt'],
  ];

  function pickedFiles() {
    return PICKED.map(([name, source]) => namedFile(name,
        source === null ? Buffer.alloc(0) : readFileSync(source === 'generated' ? generated : source)));
  }

  test('holds every shortened file, stored, named as its download, names made distinct', async () => {
    const app = await openApp();
    try {
      for (const options of [['-m', '-c'], ['-d', '+w'], []]) {
        await setOptions(app.page, options);
        await app.page.setInputFiles('#files', pickedFiles());
        await shorten(app.page);
        assert.ok(await app.page.isVisible('#zip'), 'no ZIP button');
        assert.equal(await app.page.textContent('#zip'), 'Alle herunterladen (ZIP)');
        const zip = await downloadZip(app.page);
        assert.equal(zip.name, 'dravnik-kurz.zip');
        assert.deepEqual(zip.entries.map((entry) => entry.name), PICKED.map(([, , entry]) => entry));
        assert.ok(zip.entries.every((entry) => entry.stored), 'an entry is compressed');
        for (const [n, [, source]] of PICKED.entries()) {
          const expected = source === null ? Buffer.alloc(0) :
            runNative(options, source === 'generated' ? generated : source).output;
          assert.ok(zip.entries[n].bytes.equals(expected), `${zip.entries[n].name} under ${options.join(' ')}`);
          if (n === 0) assert.ok((await download(app.page, 1)).bytes.equals(expected));
        }
      }
      // Twice the same ZIP, and the results of a new run in the next one.
      assert.deepEqual((await downloadZip(app.page)).entries.length, PICKED.length);
      await app.page.setInputFiles('#files', [SAMPLE, generated]);
      await shorten(app.page);
      const zip = await downloadZip(app.page);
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
      await app.page.setInputFiles('#files', SAMPLE);
      await shorten(app.page);
      assert.equal(await app.page.isVisible('#zip'), false, 'ZIP offered for one file');
      const gone = join(scratch, 'weg.wpt');
      writeFileSync(gone, readFileSync(SAMPLE));
      await app.page.setInputFiles('#files', [gone, SAMPLE]);
      rmSync(gone);
      await shorten(app.page);
      assert.equal(await app.page.isVisible('#zip'), false, 'ZIP offered for one file and one error');
      await app.page.setInputFiles('#files', [SAMPLE, generated]);
      await shorten(app.page);
      assert.ok(await app.page.isVisible('#zip'));
      await app.page.setInputFiles('#files', SAMPLE);
      await app.page.click('#shorten');
      assert.equal(await app.page.isVisible('#zip'), false, 'the last run\'s ZIP offered in a new run');
    } finally {
      await app.close();
    }
  });

  test('is reached by Tab after the downloads, with a visible focus; no axe violations at 360 px', async () => {
    const app = await openApp(SITE, {viewport: {width: 360, height: 800}});
    try {
      await app.page.setInputFiles('#files', [SAMPLE, generated]);
      await shorten(app.page);
      await app.page.focus('#shorten');
      const reached = [];
      for (let step = 0; step < 3; ++step) {
        await app.page.keyboard.press('Tab');
        const focus = await app.page.evaluate(() => {
          const element = document.activeElement;
          return {text: element.textContent, outline: getComputedStyle(element).outlineStyle};
        });
        reached.push(focus.text);
        assert.notEqual(focus.outline, 'none', `no visible focus on ${focus.text}`);
      }
      assert.deepEqual(reached, [
        'sample-kurz.wpt herunterladen', 'erzeugt-kurz.wpt herunterladen', 'Alle herunterladen (ZIP)',
      ]);
      const [event] = await Promise.all([app.page.waitForEvent('download'), app.page.keyboard.press('Enter')]);
      assert.equal(event.suggestedFilename(), 'dravnik-kurz.zip');
      const widths = await app.page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
      assert.ok(widths[0] <= widths[1], `page ${widths[0]} px wide in ${widths[1]} px`);
      assert.deepEqual(await axeViolations(app.page), []);
    } finally {
      await app.close();
    }
  });
});

describe('the single-file page', () => {
  test('from the disk: no service worker, and the ZIP works', async () => {
    const context = await browser.newContext({locale: 'de-DE'});
    try {
      const page = await context.newPage();
      const problems = [];
      page.on('pageerror', (error) => problems.push(error.message));
      page.on('console', (message) => { if (message.type() === 'error') problems.push(message.text()); });
      await page.goto(`file://${join(SITE, 'dravnik-offline.html')}`);
      await setOptions(page, ['-m', '-c']);
      await page.setInputFiles('#files', [SAMPLE, generated]);
      await shorten(page);
      const zip = await downloadZip(page);
      assert.deepEqual(zip.entries.map((entry) => entry.name), ['sample-kurz.wpt', 'erzeugt-kurz.wpt']);
      assert.ok(zip.entries[0].bytes.equals(runNative(['-m', '-c'], SAMPLE).output));
      assert.ok(zip.entries[1].bytes.equals(runNative(['-m', '-c'], generated).output));
      assert.equal(await page.evaluate(() => navigator.serviceWorker?.controller ?? null), null);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});

test('no request left the page\'s origin, the service worker\'s included', () => {
  // Each context had a server of its own, each on 127.0.0.1.
  const foreign = requests.filter((url) => {
    if (/^(file:|data:|blob:null\/)/.test(url)) return false;
    return new URL(url.replace(/^blob:/, '')).hostname !== '127.0.0.1';
  });
  assert.ok(requests.some((url) => url.endsWith('/icon-512.png')), 'the service worker\'s requests were not recorded');
  assert.deepEqual(foreign, []);
});
