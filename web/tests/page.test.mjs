// Browser tests of the page in every engine: every download must hold exactly
// the bytes the console program writes for the same file and options.
import assert from 'node:assert/strict';
import {existsSync, linkSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {
  Page, REPO, SAMPLE, SITE, forEachEngine, lacks, generateWaypoints, makeScratch, namedFile, plantHold, ratioLine,
  rmScratch, runNative, serveSite,
} from './harness.mjs';

const LARGE_SIZE = 50_000_000;
const SCREENSHOT_FOLDER = process.env.DRAVNIK_SCREENSHOTS || join(REPO, 'build-web');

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

function largeFile() {
  const large = join(REPO, 'build-web', 'test-files', `waypoints-${LARGE_SIZE}.wpt`);
  if (!existsSync(large)) {
    mkdirSync(join(REPO, 'build-web', 'test-files'), {recursive: true});
    generateWaypoints(LARGE_SIZE, `${large}.tmp`);
    linkSync(`${large}.tmp`, large);
    rmSync(`${large}.tmp`);
  }
  return large;
}

async function expectConsoleOutputUnderEveryOptionSet(page, core) {
  await page.pick(SAMPLE);
  for (const options of consoleOptionSets()) {
    const native = runNative(options, SAMPLE);
    assert.equal(native.status, 1, `console ${options.join(' ')}`);
    await page.setOptions(options);
    await page.shorten();
    const {name, bytes} = await page.download(1);
    assert.equal(name, 'sample-kurz.wpt');
    assert.ok(bytes.equals(native.output), `download differs from the console under ${options.join(' ')}`);
    const [result] = await page.results();
    assert.deepEqual([result.ratio, result.core], [ratioLine(native.stdout), core], options.join(' '));
  }
}

async function expectConsoleOutputOnLargeFile(page, core) {
  const large = largeFile();
  const native = runNative(['-m', '-c'], large);
  await page.setOptions(['-m', '-c']);
  await page.pick(large);
  await page.shorten();
  const [result] = await page.results();
  assert.deepEqual([result.ratio, result.core], [ratioLine(native.stdout), core]);
  assert.ok(result.memory <= 32 * 1024 * 1024, `WebAssembly memory ${result.memory} bytes`);
  const {bytes} = await page.download(1);
  assert.ok(bytes.equals(native.output), 'download differs from the console');
}

forEachEngine((engine, browser) => {
  let site;
  let session;
  let page;
  let scratch;

  async function openPage(address = '/index.html') {
    return Page.open(session, `${site.origin}${address}`);
  }

  before(async () => {
    assert.ok(existsSync(join(SITE, 'index.html')), `no page in ${SITE}: cmake --build --preset web`);
    scratch = makeScratch('web');
    site = await serveSite();
    session = await browser.current.newSession({viewport: {width: 900, height: 1100}});
    page = await openPage();
  });

  after(async () => {
    await session?.close();
    site?.close();
    rmScratch(scratch);
  });

  describe('the page as it loads', () => {
    test('has no accessibility violations', async () => {
      assert.deepEqual(await page.axeViolations(), []);
    });

    test('offers the console options, none ticked, as the console without options', async () => {
      assert.deepEqual(await page.texts('fieldset label'), [
        'folgende Nullen und / oder Punkt bei Zahlen loeschen  -n',
        "Datum loeschen (wird durch 'D' ersetzt)  -d",
        "Zeit loeschen (wird durch 'T' ersetzt)  -t",
        'Kommentar loeschen  -c',
        'Signaturinfo NICHT loeschen  +w',
        'Maximales loeschen / Kompression; entspricht -n -d -t  -m',
      ]);
      assert.equal(await page.count('fieldset input:checked'), 0);
      assert.equal(await page.text('#shorten'), 'Kürzen');
    });
  });

  describe('shortening', () => {
    test('sample.wpt under every option set gives the console output and ratio, with the SIMD core', async () => {
      await expectConsoleOutputUnderEveryOptionSet(page, 'simd');
    });

    test('several files at once: each named with -kurz, an empty one at 100%', async () => {
      await page.setOptions(['-m', '-c']);
      const sample = readFileSync(SAMPLE);
      await page.pick([
        namedFile(scratch, 'Alpen.WPT', sample), namedFile(scratch, 'leer.wpt', Buffer.alloc(0)),
        namedFile(scratch, 'ohne Endung', sample),
      ]);
      await page.shorten();
      const native = runNative(['-m', '-c'], SAMPLE);
      assert.deepEqual((await page.results()).map((result) => result.ratio),
          [ratioLine(native.stdout), 'Datei auf 100% komprimiert', ratioLine(native.stdout)]);
      const downloads = [await page.download(1), await page.download(2), await page.download(3)];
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
      await page.setOptions(['-m']);
      await page.pick(long);
      await page.shorten();
      const native = runNative(['-m'], long);
      assert.equal((await page.results())[0].ratio, ratioLine(native.stdout));
      assert.ok((await page.download(1)).bytes.equals(native.output));
    });

    test('files dropped on the zone are shortened like picked ones', async () => {
      await page.setOptions(['-m', '-c']);
      await page.run((bytes) => {
        const dataTransfer = new DataTransfer();
        dataTransfer.items.add(new File([new Uint8Array(bytes)], 'Abgelegt.wpt'));
        const drop = new DragEvent('drop', {dataTransfer, bubbles: true, cancelable: true});
        document.getElementById('drop-zone').dispatchEvent(drop);
      }, [...readFileSync(SAMPLE)]);
      assert.equal(await page.text('#picked'), 'Abgelegt.wpt (705 Bytes)');
      await page.shorten();
      const {name, bytes} = await page.download(1);
      assert.equal(name, 'Abgelegt-kurz.wpt');
      assert.ok(bytes.equals(runNative(['-m', '-c'], SAMPLE).output));
    });

    test('a file removed after picking gets the read error, the next file still works', async () => {
      const gone = join(scratch, 'weg.wpt');
      writeFileSync(gone, readFileSync(SAMPLE));
      await page.setOptions([]);
      await page.pick([gone, SAMPLE]);
      rmSync(gone);
      await page.shorten();
      const [failed, completed] = await page.results();
      assert.deepEqual([failed.state, failed.error, completed.state],
          ['error', "WPT-OrginalDatei 'weg.wpt' konnte nicht gelesen werden !", 'completed']);
      assert.equal(await page.count('#results li:nth-child(1) a'), 0);
      const {bytes} = await page.download(2);
      assert.ok(bytes.equals(runNative([], SAMPLE).output));
    });

    test('after a run the page has no accessibility violations', async () => {
      assert.deepEqual(await page.axeViolations(), []);
    });
  });

  describe('each result explained', () => {
    // Bytes of a file from text in which º stands for the degree byte 0xBA.
    const wpt = (text) => Buffer.from(text, 'latin1');
    const RECORD = 'W  P1 A 46.50\xbaN 11.0\xbaE 27-MAR-62 00:00:00 1400.000000 Gipfel';

    // What a result shows beyond the sizes: [explanations], and the preview's
    // text with its box's widths.
    const shown = (n) => page.run((index) => {
      const item = document.querySelectorAll('#results li')[index];
      const preview = item.querySelector('details.preview');
      return {
        explanations: [...item.querySelectorAll('.explanation')].map((line) => line.textContent),
        summary: preview.querySelector('summary').textContent,
        open: preview.open,
        preview: preview.querySelector('pre').textContent,
      };
    }, n - 1);

    // The console's output of a file, as text in which each byte is a character.
    const nativeText = (options, file) => runNative(options, file).output.toString('latin1');
    // The first waypoint records of a file's text as the preview shows them.
    const firstRecords = (text) => text.split('\n').map((line) => line.replace(/\r$/, ''))
        .filter((line) => line.startsWith('W ')).slice(0, 5)
        .map((line) => (line.length > 120 ? `${line.slice(0, 120)}…` : line));
    const previewOf = (before, after) => (before.length === 0 ? 'Am Anfang der Datei steht kein Wegpunkt.' :
      before.map((record, n) => `vorher:  ${record}\nnachher: ${after[n]}`).join('\n\n'));

    test('why a file was not rewritten, and why its output is larger, said true of what is shown', async () => {
      await page.setOptions(['-m', '-c']);
      await page.pick([
        namedFile(scratch, 'einheit.wpt', wpt(`G  WGS 84\nU  0\n${RECORD}\n`)),
        namedFile(scratch, 'datum.wpt', wpt(`W  P0 A 1.0\xbaN 2.0\xbaE x y 3.0 d\r\nG  Potsdam\r\n${RECORD}\r\n`)),
        namedFile(scratch, 'leerzeichen.wpt', wpt('W P1 A 1\xbaN 2\xbaE D T 3\r\n')),
        SAMPLE,
        namedFile(scratch, 'wgs-zeilenende.wpt', wpt(`G  WGS\r\n${RECORD}\r\n`)),
        namedFile(scratch, 'wgs84.wpt', wpt(`G  WGS84\r\n${RECORD}\r\n`)),
        namedFile(scratch, 'nul.wpt', wpt(`x\r\nU  \x001\r\n${RECORD}\r\n`)),
        namedFile(scratch, 'vor-dem-feld.wpt', wpt(`G${' '.repeat(300_000)}Potsdam\r\n${RECORD}\r\n`)),
        namedFile(scratch, 'langes-datum.wpt', wpt(`G  ${'x'.repeat(100)}\r\n${RECORD}\r\n`)),
        namedFile(scratch, 'ursachen.wpt', wpt(`${'a\n'.repeat(4)}${'W P1 A 1\xbaN 2\xbaE D T 3 d\r\n'.repeat(2)}` +
            'W  P3 A 1\xbaN 2\xbaE D T 3\r\n')),
      ]);
      await page.shorten();
      assert.deepEqual((await page.results()).map((result) => result.state), Array(10).fill('completed'));
      const explanations = [];
      for (let n = 1; n <= 10; ++n) explanations.push((await shown(n)).explanations);
      assert.deepEqual(explanations, [
        ['Ab Zeile 2 nicht umgeschrieben: die Einheit ist nicht Grad (U  0).',
          'Größer als vorher, weil die Zeilenenden als CR LF geschrieben werden (3 Zeilen endeten nur mit LF).'],
        ['Ab Zeile 2 nicht umgeschrieben: das Kartendatum ist nicht „WGS“ (G  Potsdam).'],
        // One space after the W, and no description: -c ends the seventh
        // field, which ran to the line end, with a line end of its own.
        ['Größer als vorher, weil 1 Wegpunkt ein zweites Leerzeichen nach dem W erhält und -c 1 Wegpunkt ' +
          'ein Zeilenende anfügt.'],
        [],
        ['Ab Zeile 1 nicht umgeschrieben: auf das Kartendatum „WGS“ folgt das Zeilenende statt eines ' +
          'Leerzeichens (G  WGS⏎).'],
        ['Ab Zeile 1 nicht umgeschrieben: das Kartendatum ist nicht „WGS“ (G  WGS84).'],
        ['Ab Zeile 2 nicht umgeschrieben: die Einheit ist nicht Grad (U  ⟨00⟩1).'],
        ['Ab Zeile 1 nicht umgeschrieben: das Kartendatum ist nicht „WGS“ (G⟨300.000 Leerzeichen⟩Potsdam).'],
        [`Ab Zeile 1 nicht umgeschrieben: das Kartendatum ist nicht „WGS“ (G  ${'x'.repeat(77)}…).`],
        ['Größer als vorher, weil die Zeilenenden als CR LF geschrieben werden (4 Zeilen endeten nur mit LF) und ' +
          '2 Wegpunkte ein zweites Leerzeichen nach dem W erhalten und -c 1 Wegpunkt ein Zeilenende anfügt.'],
      ]);
      // Bytes that show as nothing show as their value in the preview too.
      assert.match((await shown(7)).preview, /^vorher: {2}W {2}P1/);
    });

    test('an output exactly as long as its file is not explained as larger', async () => {
      await page.setOptions(['-n']);
      const file = namedFile(scratch, 'gleich.wpt', wpt('W  P1 A 1.50\xbaN 2\xbaE D T 3\n'));
      await page.pick(file);
      await page.shorten();
      assert.equal(runNative(['-n'], file).output.length, 25);
      assert.deepEqual([(await page.results())[0].sizes, (await shown(1)).explanations],
          ['Größe: 25 Bytes, gekürzt: 25 Bytes', []]);
    });

    test('the preview shows the first records of any file: long first lines, no line end, many blocks', async () => {
      await page.setOptions(['-m', '-c']);
      const records = (count, from = 0) => Array.from({length: count},
          (_, n) => `W  P${from + n} A 46.${n}50\xbaN 11.0\xbaE 27-MAR-62 00:00:00 1400.000000 Gipfel ${n}\r\n`).join('');
      const files = [
        namedFile(scratch, 'lange-beschreibung.wpt',
            wpt(`W  L A 1.0\xbaN 2.0\xbaE D T 3 ${'d'.repeat(70_000)}\r\n${records(2)}`)),
        namedFile(scratch, 'lange-signatur.wpt', wpt(`w  ${'s'.repeat(70_000)}\r\n${records(2)}`)),
        namedFile(scratch, 'ohne-zeilenende.wpt', wpt('x\r\nW  P1 A 1.0\xbaN 2.0\xbaE D T 3')),
        namedFile(scratch, 'bloecke.wpt', wpt(records(20_000))),
        namedFile(scratch, 'grenze.wpt', wpt(`W  ${'x'.repeat(117)}\r\nW  ${'y'.repeat(118)}\r\n`)),
        namedFile(scratch, 'keiner.wpt', wpt('G  WGS 84\r\nU  1\r\n')),
      ];
      await page.pick(files);
      await page.shorten();
      for (const [n, file] of files.entries()) {
        const {preview} = await shown(n + 1);
        const expected = previewOf(firstRecords(readFileSync(file, 'latin1')),
            firstRecords(nativeText(['-m', '-c'], file)));
        assert.equal(preview, expected.replaceAll('\xba', 'º').replaceAll('\xb0', '°'), file);
      }
      assert.match((await shown(1)).preview, /^vorher: {2}W {2}L A 1\.0ºN 2\.0ºE D T 3 d+…\nnachher: W {2}L A 1°N 2°E D T 3\n/);
      assert.match((await shown(5)).preview, /^vorher: {2}W {2}x{117}\n.*\n\nvorher: {2}W {2}y{117}…\n/);
    });

    test('open, at 360 px the preview scrolls inside its box, and the page has no accessibility violations',
        async () => {
          await page.run(() => document.querySelectorAll('details.preview').forEach((details) => {
            details.open = true;
          }));
          await page.setViewport({width: 360, height: 800});
          const [scrollWidth, innerWidth] = await page.widths();
          assert.ok(scrollWidth <= innerWidth, `page ${scrollWidth} px wide in ${innerWidth} px`);
          const box = await page.run(() => {
            const pre = document.querySelector('details.preview pre');
            return {scroll: pre.scrollWidth, client: pre.clientWidth, font: getComputedStyle(pre).fontFamily};
          });
          assert.ok(box.scroll > box.client, `the preview's box does not scroll: ${JSON.stringify(box)}`);
          assert.match(box.font, /mono/i);
          assert.deepEqual(await page.axeViolations(), []);
          await page.setViewport({width: 900, height: 1100});
        });
  });

  describe('a large file', () => {
    test('under -m -c: the console output byte for byte, in flat memory', async () => {
      await expectConsoleOutputOnLargeFile(page, 'simd');
    });

    // A page whose worker holds after the first block of each file until the
    // test lets it go on: a run as long as the test needs, on any machine.
    let held;
    before(async () => {
      const heldSite = await serveSite();
      heldSite.plant('/sw.js', () => ({status: 404}));
      plantHold(heldSite);
      held = {site: heldSite, page: await Page.open(session, `${heldSite.origin}/index.html`)};
    });
    after(async () => {
      await held?.page.close();
      held?.site.close();
    });

    const settledStates = (on) => on.run(() => [...document.querySelectorAll('#results li')].map(
        (item) => item.dataset.state ?? null));
    const progressShown = (on) => on.waitFor(() => !document.getElementById('progress-box').hidden, [],
        {message: 'the progress bar did not show'});

    test('a long run shows the progress bar; cancel stops it and offers no download', async () => {
      const {page: heldPage} = held;
      await heldPage.setOptions(['-m', '-c']);
      await heldPage.pick([largeFile(), SAMPLE]);
      await heldPage.click('#shorten');
      await heldPage.waitUntilHeld(1);
      await progressShown(heldPage);
      assert.ok(await heldPage.isVisible('#progress'));
      await heldPage.click('#cancel');
      await heldPage.waitFor(() => document.getElementById('cancel').disabled);
      // The worker that was cancelled is gone: letting it go on changes nothing.
      await heldPage.letGo();
      assert.deepEqual(await settledStates(heldPage), ['cancelled', 'cancelled']);
      assert.equal(await heldPage.text('#results li[data-state="cancelled"] .cancelled'), 'Abgebrochen');
      assert.equal(await heldPage.count('#results li a'), 0);
      assert.equal(await heldPage.isVisible('#progress-box'), false);
    });

    test('after a cancel the next run works', async () => {
      const {page: heldPage} = held;
      await heldPage.pick(SAMPLE);
      await heldPage.click('#shorten');
      await heldPage.waitUntilHeld(2);
      await heldPage.letGo();
      await heldPage.waitForResults();
      assert.deepEqual(await settledStates(heldPage), ['completed']);
      assert.ok((await heldPage.download(1)).bytes.equals(runNative(['-m', '-c'], SAMPLE).output));
    });

    test('the progress bar goes away when a run ends', async () => {
      const {page: heldPage} = held;
      await heldPage.pick(largeFile());
      await heldPage.click('#shorten');
      await heldPage.waitUntilHeld(3);
      await progressShown(heldPage);
      await heldPage.letGo();
      await heldPage.waitForResults();
      assert.equal(await heldPage.isVisible('#progress-box'), false);
      assert.deepEqual(await settledStates(heldPage), ['completed']);
    });
  });

  describe('use from the keyboard and on a phone', () => {
    test('every control is reached by Tab with a visible focus; -m by Space ticks -n -d -t', async () => {
      page = await openPage();
      await page.pick(SAMPLE);
      await page.focus('#files');
      const reached = [];
      // A Tab beyond the last control would take the focus out of the page,
      // away from the keys that follow.
      for (let step = 0; step < 9; ++step) {
        if (step > 0) await page.press('Tab');
        const focus = await page.focused();
        reached.push(focus.id);
        assert.notEqual(focus.outline, 'none', `no visible focus on #${focus.id}`);
      }
      assert.deepEqual(reached, ['files', 'opt-n', 'opt-d', 'opt-t', 'opt-c', 'opt-w', 'opt-m', 'reader', 'shorten']);
      await page.focus('#opt-m');
      await page.press('Space');
      assert.deepEqual(await page.run(() => [...document.querySelectorAll('fieldset input:checked')].map(
          (box) => box.id)), ['opt-n', 'opt-d', 'opt-t', 'opt-m']);
      await page.focus('#shorten');
      await page.press('Enter');
      await page.waitForResults();
      assert.equal((await page.results())[0].ratio, ratioLine(runNative(['-m'], SAMPLE).stdout));
    });

    test('at 360 px nothing is wider than the screen, and no option\'s letters break across lines', async () => {
      await page.setViewport({width: 360, height: 800});
      const [scrollWidth, innerWidth] = await page.widths();
      assert.equal(innerWidth, 360);
      assert.ok(scrollWidth <= innerWidth, `page ${scrollWidth} px wide in ${innerWidth} px`);
      // A piece of text broken across lines has a box on each.
      const broken = await page.run(() => [...document.querySelectorAll('fieldset label')].flatMap((label) => {
        const found = [];
        const walker = document.createTreeWalker(label, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          for (const match of node.data.matchAll(/[-+][a-z]/g)) {
            const range = document.createRange();
            range.setStart(node, match.index);
            range.setEnd(node, match.index + match[0].length);
            if (new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size > 1) {
              found.push(match[0]);
            }
          }
        }
        return found;
      }));
      assert.deepEqual(broken, []);
      assert.deepEqual(await page.axeViolations(), []);
    });

    test('screenshot of two results, one explained, one with its preview open, for the README', async () => {
      await page.setViewport({width: 900, height: 600});
      await page.run(() => {
        const select = document.getElementById('reader');
        select.value = 'lk8000';
        select.dispatchEvent(new Event('change'));
      });
      await page.setOptions(['-m', '-c']);
      await page.pick([
        namedFile(scratch, 'Alpen.WPT', readFileSync(SAMPLE)),
        namedFile(scratch, 'Gitter.wpt', Buffer.from('G  WGS 84\nU  0\nW  GIPFEL 32T 681234 5241766 ' +
            '27-MAR-62 00:00:00 3000.000000 Gipfelkreuz\nW  HUETTE 32T 683300 5240100 27-MAR-62 00:00:00 ' +
            '1843.250000 Huette\n', 'latin1')),
      ]);
      await page.shorten();
      await page.waitFor(() => document.querySelectorAll('#results li[data-suggested]').length === 2);
      await page.run(() => { document.querySelector('details.preview').open = true; });
      const screenshot = join(SCREENSHOT_FOLDER, `web-${engine}.png`);
      await page.screenshot(screenshot);
      assert.ok(statSync(screenshot).size > 0);
      await page.run(() => {
        const select = document.getElementById('reader');
        select.value = '';
        select.dispatchEvent(new Event('change'));
      });
    });
  });

  describe('the single-file page', () => {
    test('works opened from the disk, on files of several blocks and on a file removed after picking', async () => {
      const gone = join(scratch, 'weg.wpt');
      writeFileSync(gone, readFileSync(SAMPLE));
      const single = await Page.open(session, `file://${join(SITE, 'dravnik-offline.html')}`);
      await single.setOptions(['-m', '-c']);
      await single.pick([gone, SAMPLE, largeFile()]);
      rmSync(gone);
      await single.shorten();
      const [failed, ...completed] = await single.results();
      assert.deepEqual([failed.state, failed.error], ['error', "WPT-OrginalDatei 'weg.wpt' konnte nicht gelesen werden !"]);
      assert.deepEqual(completed.map((result) => result.state), ['completed', 'completed']);
      assert.ok((await single.download(2)).bytes.equals(runNative(['-m', '-c'], SAMPLE).output));
      assert.ok((await single.download(3)).bytes.equals(runNative(['-m', '-c'], largeFile()).output));
      await single.close();
    });
  });

  // Browsers without WebAssembly SIMD get the core built without it; the
  // switch on the page's address gives it to this one too.
  describe('the core without WebAssembly SIMD', () => {
    let portable;
    before(async () => {
      portable = await openPage('/index.html?ohne-simd');
    });
    after(async () => {
      await portable?.close();
    });

    test('sample.wpt under every option set gives the console output and ratio', async () => {
      await expectConsoleOutputUnderEveryOptionSet(portable, 'ohne-simd');
    });

    test('a large file under -m -c: the console output byte for byte, in flat memory', async () => {
      await expectConsoleOutputOnLargeFile(portable, 'ohne-simd');
    });
  });

  // Each site of these tests is served on 127.0.0.1.
  test('no request left the page\'s origin', {skip: lacks(engine, 'requests')}, () => {
    const foreign = session.requests.filter((url) => {
      if (url.startsWith('file://') || url.startsWith('data:') || url.startsWith('blob:null/')) return false;
      return new URL(url.replace(/^blob:/, '')).hostname !== '127.0.0.1';
    });
    assert.ok(session.requests.some((url) => url.includes('/dravnik.wasm')), 'the requests were not recorded');
    assert.deepEqual(foreign, []);
  });
});
