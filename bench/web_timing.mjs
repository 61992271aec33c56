// Times the page in headless chromium against the console program on one
// waypoint file under -m -c; the medians of RUNS runs each.
//
// Usage: node bench/web_timing.mjs INPUT EXPECTED RUNS
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, statSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {
  NATIVE, download, launchChromium, serveSite, setOptions, waitForResults,
} from '../web/tests/harness.mjs';

const [input, expectedFile, runsText] = process.argv.slice(2);
const runs = Number(runsText);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function timeNative(output) {
  const started = process.hrtime.bigint();
  const result = spawnSync(NATIVE, ['-m', '-c', input, output]);
  const elapsed = Number(process.hrtime.bigint() - started) / 1e6;
  if (result.status !== 1) throw new Error(`dravnik -m -c ended with status ${result.status}`);
  return elapsed;
}

// Picks the file and presses "Kürzen"; the page's own clock, from the pick to
// the download link, in ms, the page's WebAssembly memory in bytes, and the
// worker's split of its time (waiting for the file's bytes, the core, making
// the download).
async function timePage(page) {
  await page.evaluate(() => {
    const marks = {};
    window.benchMarks = marks;
    document.getElementById('files').addEventListener('change', () => {
      marks.picked = performance.now();
    }, {once: true});
    new MutationObserver((changes, observer) => {
      if (!document.querySelector('#results a')) return;
      marks.ready = performance.now();
      observer.disconnect();
    }).observe(document.getElementById('results'), {childList: true, subtree: true});
  });
  await page.setInputFiles('#files', input);
  await page.click('#shorten');
  await waitForResults(page, 600_000);
  const marks = await page.evaluate(() => window.benchMarks);
  if (marks.ready === undefined) throw new Error('the page offered no download: ' + await page.textContent('#results'));
  const memory = Number(await page.getAttribute('#results li', 'data-wasm-memory'));
  const times = JSON.parse(await page.getAttribute('#results li', 'data-times'));
  return {elapsed: marks.ready - marks.picked, memory, times};
}

const scratch = mkdtempSync(join(tmpdir(), 'dravnik-web-bench-'));
const {server, origin} = await serveSite();
const browser = await launchChromium();
try {
  const inputBytes = statSync(input).size;
  console.log(`== checking the page's output on ${inputBytes} bytes`);
  const page = await browser.newPage();
  await page.goto(`${origin}/index.html`);
  await setOptions(page, ['-m', '-c']);
  const first = await timePage(page);
  const {bytes} = await download(page, 1);
  if (!bytes.equals(readFileSync(expectedFile))) throw new Error('the page\'s output differs from the expected');
  console.log('the page gives the expected output');

  console.log(`== timing (${runs} runs each, median)`);
  const pageTimes = [];
  const splits = [];
  let memory = first.memory;
  for (let run = 0; run < runs; ++run) {
    await page.goto(`${origin}/index.html`);
    await setOptions(page, ['-m', '-c']);
    const timed = await timePage(page);
    pageTimes.push(timed.elapsed);
    splits.push(timed.times);
    memory = Math.max(memory, timed.memory);
  }
  const output = join(scratch, 'out.wpt');
  timeNative(output);
  const nativeTimes = Array.from({length: runs}, () => timeNative(output));
  const pageMedian = median(pageTimes);
  const nativeMedian = median(nativeTimes);
  console.log('| command | median | ratio to dravnik -m -c |\n|---|---:|---:|');
  console.log(`| \`dravnik -m -c\` | ${nativeMedian.toFixed(0)} ms | 1.00 |`);
  console.log(`| page, -m -c, pick to download | ${pageMedian.toFixed(0)} ms | ${(pageMedian / nativeMedian).toFixed(2)} |`);
  console.log(`page runs: ${pageTimes.map((t) => t.toFixed(0)).join(', ')} ms;` +
      ` dravnik runs: ${nativeTimes.map((t) => t.toFixed(0)).join(', ')} ms`);
  const split = (part) => median(splits.map((times) => times[part])).toFixed(0);
  console.log(`the page's time, medians: waiting for the file's bytes ${split('reading')} ms,` +
      ` the core ${split('core')} ms, making the download ${split('download')} ms`);
  console.log(`WebAssembly memory of the page: ${memory} bytes (${(memory / 1048576).toFixed(1)} MiB)`);
} finally {
  await browser.close();
  server.close();
  rmSync(scratch, {recursive: true, force: true});
}
