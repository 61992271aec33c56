// Times the page in each browser engine against the console program and the
// engine's floor on one waypoint file under -m -c: the medians of RUNS runs
// each. Each page run is followed by a floor run (the file read alone in a
// worker, bench/floor) and a console run, so that all three see the same
// machine. The page's figure ends with its download; its programs' counts,
// which follow in a worker of their own, are timed beside it.
// Chromium runs twice: with a profile kept on disk, as every user has, and
// in a private window. The engines are those of DRAVNIK_ENGINES, as for the
// browser tests.
//
// Usage: node bench/web_timing.mjs INPUT EXPECTED RUNS
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, statSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {ENGINES, NATIVE, Page, REPO, launchEngine, serveSite} from '../web/tests/harness.mjs';

const [input, expectedFile, runsText] = process.argv.slice(2);
const runs = Number(runsText);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const scratch = mkdtempSync(join(tmpdir(), 'dravnik-web-bench-'));

// The ways each engine is run: [engine, how, options for its adapter].
const PROFILES = {
  chromium: [
    ['chromium', 'profile on disk', () => ({userDataDir: mkdtempSync(join(scratch, 'chromium-'))})],
    ['chromium', 'private window', () => ({})],
  ],
  firefox: [['firefox', 'profile on disk', () => ({privateSessions: false})]],
  webkit: [['webkit', 'MiniBrowser', () => ({})]],
};

function timeNative(output) {
  const started = process.hrtime.bigint();
  const result = spawnSync(NATIVE, ['-m', '-c', input, output]);
  const elapsed = Number(process.hrtime.bigint() - started) / 1e6;
  if (result.status !== 1) throw new Error(`dravnik -m -c ended with status ${result.status}`);
  return elapsed;
}

// The page's own clock from pressing "Kürzen" to the download link, in ms:
// a driver's own time between picking and pressing differs by engine, and
// picking costs the page nothing. The page's WebAssembly memory in bytes; the
// worker's split of its time (waiting for the file's bytes, the core, making
// the download).
function markTimes() {
  const marks = {};
  window.benchMarks = marks;
  document.getElementById('form').addEventListener('submit', () => {
    marks.started = performance.now();
  }, {capture: true, once: true});
  new MutationObserver((changes, observer) => {
    if (!document.querySelector('#results a')) return;
    marks.ready ??= performance.now();
    if (document.querySelector('#results li').dataset.counting === 'pending') return;
    marks.counted = performance.now();
    observer.disconnect();
  }).observe(document.getElementById('results'), {childList: true, subtree: true, attributes: true});
}

async function timePage(page) {
  await page.run(markTimes);
  await page.pick(input);
  await page.click('#shorten');
  await page.waitForResults(600_000);
  await page.waitFor(() => window.benchMarks.counted !== undefined, [], {timeout: 600_000});
  const marks = await page.run(() => window.benchMarks);
  if (marks.ready === undefined) throw new Error(`the page offered no download: ${await page.text('#results')}`);
  const [result] = await page.results();
  const times = JSON.parse(await page.attribute('#results li', 'data-times'));
  return {elapsed: marks.ready - marks.started, counted: marks.counted - marks.started, memory: result.memory, times};
}

// The engine's floor: the file read alone in a worker (bench/floor), the
// faster of its two ways.
async function timeFloor(page) {
  await page.pick(input);
  const times = await page.run(() => window.readAlone());
  const known = Object.values(times).filter((ms) => ms !== null);
  if (known.length === 0) throw new Error('the floor page read the file in no way');
  return {...times, floor: Math.min(...known)};
}

// Each page run is followed by a floor run and a run of the console, so
// that all three see the machine alike.
async function measure(site, floorSite, [engine, how, options]) {
  const browser = await launchEngine(engine, options());
  try {
    const session = await browser.newSession();
    const page = await Page.open(session, `${site.origin}/index.html`);
    await page.setOptions(['-m', '-c']);
    await timePage(page);
    const {bytes} = await page.download(1);
    if (!bytes.equals(readFileSync(expectedFile))) throw new Error(`${engine}: the page's output differs`);
    const output = join(scratch, 'out.wpt');
    timeNative(output);
    const timed = [];
    const floors = [];
    const native = [];
    for (let run = 0; run < runs; ++run) {
      await page.goto(`${site.origin}/index.html`);
      await page.setOptions(['-m', '-c']);
      timed.push(await timePage(page));
      await page.goto(`${floorSite.origin}/index.html`);
      floors.push(await timeFloor(page));
      native.push(timeNative(output));
    }
    return {engine: `${engine} ${browser.version}`, how, native, timed, floors};
  } finally {
    await browser.close();
  }
}

const site = await serveSite();
const floorSite = await serveSite(join(REPO, 'bench', 'floor'));
try {
  console.log(`== the page in each engine on ${statSync(input).size} bytes, -m -c, ${runs} runs each (medians)`);
  console.log('| browser | how | `dravnik -m -c` | the page, "Kürzen" to download | to the console |' +
      ' floor: BYOB stream | floor: 4 slices | to the floor | waiting for bytes | core | download |' +
      ' programs counted | memory |');
  console.log('|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|');
  for (const profile of ENGINES.flatMap((engine) => PROFILES[engine])) {
    const {engine, how, native, timed, floors} = await measure(site, floorSite, profile);
    const page = median(timed.map((t) => t.elapsed));
    const consoleTime = median(native);
    const floor = median(floors.map((f) => f.floor));
    const ms = (value) => (value === null ? '—' : `${value.toFixed(0)} ms`);
    const floorOf = (way) => ms(floors.some((f) => f[way] === null) ? null : median(floors.map((f) => f[way])));
    const split = (part) => ms(median(timed.map((t) => t.times[part])));
    const counted = ms(median(timed.map((t) => t.counted)));
    const memory = Math.max(...timed.map((t) => t.memory));
    console.log(`| ${engine} | ${how} | ${ms(consoleTime)} | ${ms(page)} | ${(page / consoleTime).toFixed(2)} |` +
        ` ${floorOf('byob')} | ${floorOf('slices')} | ${(page / floor).toFixed(2)} | ${split('reading')} |` +
        ` ${split('core')} | ${split('download')} | ${counted} | ${(memory / 1048576).toFixed(0)} MiB |`);
  }
} finally {
  site.close();
  floorSite.close();
  rmSync(scratch, {recursive: true, force: true});
}
