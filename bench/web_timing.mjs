// Times the page in each browser engine against the console program on one
// waypoint file under -m -c: the medians of RUNS runs each, the console's
// runs made right after each browser's, so that both see the same machine.
// Chromium runs twice: with a profile kept on disk, as every user has, and
// in a private window. The engines are those of DRAVNIK_ENGINES, as for the
// browser tests.
//
// Usage: node bench/web_timing.mjs INPUT EXPECTED RUNS
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, statSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {ENGINES, NATIVE, Page, launchEngine, serveSite} from '../web/tests/harness.mjs';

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
    marks.ready = performance.now();
    observer.disconnect();
  }).observe(document.getElementById('results'), {childList: true, subtree: true});
}

async function timePage(page) {
  await page.run(markTimes);
  await page.pick(input);
  await page.click('#shorten');
  await page.waitForResults(600_000);
  const marks = await page.run(() => window.benchMarks);
  if (marks.ready === undefined) throw new Error(`the page offered no download: ${await page.text('#results')}`);
  const [result] = await page.results();
  const times = JSON.parse(await page.attribute('#results li', 'data-times'));
  return {elapsed: marks.ready - marks.started, memory: result.memory, times};
}

async function measure(site, [engine, how, options]) {
  const browser = await launchEngine(engine, options());
  try {
    const session = await browser.newSession();
    const page = await Page.open(session, `${site.origin}/index.html`);
    await page.setOptions(['-m', '-c']);
    await timePage(page);
    const {bytes} = await page.download(1);
    if (!bytes.equals(readFileSync(expectedFile))) throw new Error(`${engine}: the page's output differs`);
    const timed = [];
    for (let run = 0; run < runs; ++run) {
      await page.goto(`${site.origin}/index.html`);
      await page.setOptions(['-m', '-c']);
      timed.push(await timePage(page));
    }
    const output = join(scratch, 'out.wpt');
    timeNative(output);
    const native = Array.from({length: runs}, () => timeNative(output));
    return {engine: `${engine} ${browser.version}`, how, native, timed};
  } finally {
    await browser.close();
  }
}

const site = await serveSite();
try {
  console.log(`== the page in each engine on ${statSync(input).size} bytes, -m -c, ${runs} runs each (medians)`);
  console.log('| browser | how | `dravnik -m -c` | the page, "Kürzen" to download | ratio | waiting for bytes | core |' +
      ' download | memory |');
  console.log('|---|---|---:|---:|---:|---:|---:|---:|---:|');
  for (const profile of ENGINES.flatMap((engine) => PROFILES[engine])) {
    const {engine, how, native, timed} = await measure(site, profile);
    const page = median(timed.map((t) => t.elapsed));
    const consoleTime = median(native);
    const split = (part) => `${median(timed.map((t) => t.times[part])).toFixed(0)} ms`;
    const memory = Math.max(...timed.map((t) => t.memory));
    console.log(`| ${engine} | ${how} | ${consoleTime.toFixed(0)} ms | ${page.toFixed(0)} ms |` +
        ` ${(page / consoleTime).toFixed(2)} | ${split('reading')} | ${split('core')} | ${split('download')} |` +
        ` ${(memory / 1048576).toFixed(0)} MiB |`);
  }
} finally {
  site.close();
  rmSync(scratch, {recursive: true, force: true});
}
