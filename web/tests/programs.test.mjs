// Browser tests of what the page says of the programs that read a result, in
// every engine: each result's counts (data-readers) are those of the native
// build for the picked file and for the console's output, the user's own
// program comes first and warns where it loses waypoints, and the proposal
// (data-suggested) is the smallest output that program still reads whole.
import assert from 'node:assert/strict';
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {
  Page, SAMPLE, SITE, forEachEngine, generateWaypoints, makeScratch, namedFile, readersCount, rmScratch, runNative,
  serveSite,
} from './harness.mjs';

const wpt = (text) => Buffer.from(text, 'latin1');
const record = (name, description = ' Gipfel') =>
  `W  ${name} A 46.5000000000\xbaN 11.0000000000\xbaE 27-MAR-62 00:00:00 1400.000000${description}\r\n`;
const SYMBOL = 'w  Waypoint,0,-1.0,16777215,255,0,0,7,,0.0,\r\n';
// Files near what the programs require: records without a description,
// whole numbers, a W after a W, lone line feeds, a unit of UTM.
const FIXTURES = [
  ['Alpen.wpt', readFileSync(SAMPLE)],
  ['ohne-beschreibung.wpt', wpt(`G  WGS 84\r\nU  1\r\n${record('P1', '')}${SYMBOL}${record('P2')}${SYMBOL}`)],
  ['ganze-zahlen.wpt', wpt(`G  WGS 84\nU  1\n${record('P1').replace(/\.\d+\xba/g, '.0\xba').replace('\r', '')}` +
      `W  P2 A 47.0\xbaN 11.0\xbaE 27-MAR-62 00:00:00 0.0 Tal\n`)],
  ['w-nach-w.wpt', wpt(`G  WGS 84\r\nU  1\r\n${record('P1')}${record('P2')}${record('P3')}`)],
  ['utm.wpt', wpt('G  WGS 84\r\nU  0\r\nW  G1 32T 681234 5241766 27-MAR-62 00:00:00 3000.000000 Gipfel\r\n')],
];
// The console's options by the bits of the page's boxes.
const LETTERS = [[1, '-n'], [2, '-d'], [4, '-t'], [8, '-c'], [16, '+w']];
const optionsOf = (bits) => LETTERS.filter(([bit]) => bits & bit).map(([, letter]) => letter);

let scratch;
let files;
let site;

before(async () => {
  scratch = makeScratch('programs');
  files = FIXTURES.map(([name, bytes]) => namedFile(scratch, name, bytes));
  site = await serveSite();
});

after(() => {
  site?.close();
  rmScratch(scratch);
});

// [from the file, from the console's output under options] for each
// program, as data-readers gives them.
function expectedReaders(file, options) {
  const output = join(scratch, `aus-${Date.now()}-${Math.random()}.wpt`);
  writeFileSync(output, runNative(options, file).output);
  const [before, after] = readersCount([file, output]);
  return Object.fromEntries(Object.keys(before).map((id) => [id, [before[id], after[id]]]));
}

// The size of the smallest of the console's outputs under every set of
// options that the program loads as many waypoints from as from the file.
function smallestReadWhole(file, program) {
  const outputs = [];
  for (let bits = 0; bits < 32; ++bits) {
    const path = join(scratch, `versuch-${bits}.wpt`);
    writeFileSync(path, runNative(optionsOf(bits), file).output);
    outputs.push(path);
  }
  const [fromFile, ...fromOutputs] = readersCount([file, ...outputs]);
  const sizes = outputs.map((path) => readFileSync(path).length);
  return Math.min(...sizes.filter((_, n) => fromOutputs[n][program] >= fromFile[program]));
}

// Shortens the files picked and waits for the programs' counts of each,
// which follow the downloads.
async function shortenAndCount(page) {
  await page.shorten();
  await page.waitFor(() => [...document.querySelectorAll('#results li[data-state="completed"]')]
      .every((item) => item.dataset.counting && item.dataset.counting !== 'pending'), [],
  {message: 'the programs were not counted'});
}

const itemsOf = (page) => page.run(() => [...document.querySelectorAll('#results li')].map((item) => ({
  readers: item.dataset.readers ? JSON.parse(item.dataset.readers) : null,
  suggested: item.dataset.suggested ?? null,
  lines: [...item.querySelectorAll('.program')].map((line) => ({text: line.textContent, warning:
      line.classList.contains('warning')})),
  suggestion: item.querySelector('.suggestion')?.textContent ?? null,
})));

// Chooses the user's own program as the select would.
async function choose(page, reader) {
  await page.run((value) => {
    const select = document.getElementById('reader');
    select.value = value;
    select.dispatchEvent(new Event('change'));
  }, reader);
}

forEachEngine((engine, browser) => {
  let session;
  let page;

  before(async () => {
    session = await browser.current.newSession({viewport: {width: 900, height: 1100}});
    page = await Page.open(session, `${site.origin}/index.html`);
  });

  after(async () => {
    await session?.close();
  });

  test('each result\'s counts are the programs\' own, from the file and from the download', async () => {
    await choose(page, '');
    for (const options of [[], ['-n'], ['-d', '-t'], ['-m', '-c']]) {
      await page.setOptions(options);
      await page.pick(files);
      await shortenAndCount(page);
      const shown = await itemsOf(page);
      for (const [n, file] of files.entries()) {
        assert.deepEqual(shown[n].readers, expectedReaders(file, options), `${file} under ${options.join(' ')}`);
        assert.equal(shown[n].suggested, null);
      }
    }
  });

  test('the program chosen comes first, warns where it loses waypoints, and is kept on the device', async () => {
    await choose(page, 'lk8000');
    await page.setOptions(['-m', '-c']);
    await page.pick(files[0]);
    await shortenAndCount(page);
    const [item] = await itemsOf(page);
    assert.equal(item.readers.lk8000[1], 0);
    assert.deepEqual(item.lines[0], {
      text: 'LK8000 liest 0 von 5 Wegpunkten: es braucht Zeilen von mindestens 65 Zeichen; ohne -n, -d, -t und -c ' +
          'kürzen. Zeile 3: W  STARTPL A 47.26145°N 11.394917°E D T 1260',
      warning: true,
    });
    assert.equal(item.lines.filter((line) => line.warning).length, 1, 'only the program chosen warns');

    const again = await Page.open(session, `${site.origin}/index.html`);
    assert.equal(await again.run(() => document.getElementById('reader').value), 'lk8000');
    await choose(again, 'gpsbabel');
    await again.close();
  });

  describe('the smallest file the program chosen still reads whole', () => {
    for (const reader of ['lk8000', 'logfly', 'go-waypoint']) {
      test(`for ${reader}, on every file, under -m -c`, async () => {
        await choose(page, reader);
        await page.setOptions(['-m', '-c']);
        await page.pick(files);
        await shortenAndCount(page);
        await page.waitFor((count) => document.querySelectorAll('#results li[data-suggested]').length === count,
            [files.length], {message: 'not every result has its suggestion'});
        for (const [n, item] of (await itemsOf(page)).entries()) {
          const suggested = item.suggested.split(' ').filter(Boolean);
          assert.equal(runNative(suggested, files[n]).output.length, smallestReadWhole(files[n], reader),
              `${files[n]}: ${item.suggested}`);
        }
      });
    }

    test('one click shortens the file again with the options proposed, which the boxes then show', async () => {
      await choose(page, 'lk8000');
      await page.setOptions(['-m', '-c']);
      await page.pick([files[0], files[3]]);
      await shortenAndCount(page);
      await page.waitFor(() => document.querySelectorAll('#results li[data-suggested]').length === 2);
      const [{suggested}] = await itemsOf(page);
      await page.click('#results li:nth-child(1) .suggestion button');
      await page.waitFor(() => document.querySelector('#results li:nth-child(1)').dataset.state === 'completed' &&
          document.querySelector('#results li:nth-child(1)').dataset.suggested !== undefined);
      const options = suggested.split(' ').filter(Boolean);
      assert.ok((await page.download(1)).bytes.equals(runNative(options, files[0]).output));
      const [first, second] = await itemsOf(page);
      assert.equal(first.readers.lk8000[1], first.readers.lk8000[0]);
      assert.match(first.suggestion, /So ist diese Datei gekürzt\.$/);
      assert.equal(second.readers.lk8000[1], 0, 'the other result stays as it was');
      const ticked = await page.run(() => [...document.querySelectorAll('fieldset input:checked')].map((box) => box.id));
      assert.deepEqual(ticked, options.map((option) => `opt-${option[1]}`));
      // The ZIP holds the new download in the place of the old.
      assert.equal(await page.isVisible('#zip'), true);
    });

    test('a program chosen after the run gets its suggestions', async () => {
      await choose(page, '');
      await page.setOptions(['-m', '-c']);
      await page.pick(files[0]);
      await shortenAndCount(page);
      assert.equal((await itemsOf(page))[0].suggested, null);
      await choose(page, 'logfly');
      await page.waitFor(() => document.querySelector('#results li[data-suggested]') !== null);
      const [item] = await itemsOf(page);
      assert.equal(item.lines[0].text.split(' ')[0], 'Logfly');
      assert.equal(runNative(item.suggested.split(' ').filter(Boolean), files[0]).output.length,
          smallestReadWhole(files[0], 'logfly'));
    });

    test('a file of more than 20 MB is not tried, and says so', async () => {
      const large = join(scratch, 'gross.wpt');
      generateWaypoints(21_000_000, large);
      await choose(page, 'lk8000');
      await page.setOptions(['-m', '-c']);
      await page.pick(large);
      await shortenAndCount(page);
      await page.waitFor(() => document.querySelector('#results li .suggestion') !== null);
      const [item] = await itemsOf(page);
      assert.equal(item.suggested, null);
      assert.match(item.suggestion, /nicht ausprobiert/);
      assert.deepEqual(item.readers, expectedReaders(large, ['-m', '-c']));
    });
  });

  test('no accessibility violations with the programs\' lines and a suggestion shown', async () => {
    assert.deepEqual(await page.axeViolations(), []);
  });
});
