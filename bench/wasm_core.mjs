// Times the page's cores, the WebAssembly of the web build, in node: loads
// build-web/site/dravnik.js (the core with SIMD) and dravnik-portable.js as
// the worker loads them, and pushes a waypoint file through each as the
// worker does (web/worker.js): each 8 MiB block of the file written into the
// core's reading buffer, a room at a time, and pushed; each output block the
// core hands to hostWrite copied out of WebAssembly memory into an 8 MiB part
// of the script's own, and each full part made a Blob. The file is read whole
// before the clock starts, so the figures are the core's alone, with its
// copies in and out and its calls across the JavaScript boundary; the
// browser's reading of the file and the page are not among them (bench/web
// times those).
//
// Usage, after `cmake --preset web && cmake --build --preset web`:
//
//   python3 bench/waypoint_generator.py 200000000 /tmp/wasm-core-200mb.wpt
//   build/dravnik -m -c /tmp/wasm-core-200mb.wpt /tmp/wasm-core-200mb-kurz.wpt
//   node bench/wasm_core.mjs --expected /tmp/wasm-core-200mb-kurz.wpt /tmp/wasm-core-200mb.wpt
//
// Each core runs once unmeasured (its time is the "first run": the engine
// compiles the hot functions once more, optimised, while it runs), its
// output compared with --expected, or with the first core's where none is
// given; then --runs more times, one core after the other, or one run of each
// in turn with --rounds, so that a slow spell of a shared machine falls on
// all alike. It prints a table of medians: the whole run; copying the blocks
// into WebAssembly memory; the core's own work (its calls, hostWrite left
// out); hostWrite, the copying out and the Blobs; the Blobs alone; and how
// many pushes and output blocks a run took.
//
// Options:
//   --core PATH      a core's script, its .wasm beside it; once for each core
//                    (default: both cores of build-web/site)
//   --runs N         measured runs of each core (default 7)
//   --rounds         the cores' runs in turn rather than one core after the other
//   --options BITS   the worker's options word (default 15, -m -c; web/binding.cc)
//   --expected FILE  the bytes each output must be
//   --block BYTES    the worker's block of the file (default 8 MiB)
//   --output WAY     what hostWrite does: "part" as the worker (default);
//                    "direct", a Blob of each output block straight from
//                    WebAssembly memory, sparing the copy into the part;
//                    "none", nothing (no output is kept or checked), the core
//                    without the output's cost
import {Blob} from 'node:buffer';
import {readFileSync} from 'node:fs';
import {dirname, join, relative, resolve} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const MiB = 1024 * 1024;
const USAGE = 'usage: node bench/wasm_core.mjs [--core PATH]... [--runs N] [--rounds] ' +
    '[--options BITS] [--expected FILE] [--block BYTES] [--output part|direct|none] INPUT';

function parseArguments(argv) {
  const settings = {cores: [], runs: 7, rounds: false, options: 15, expected: null,
    block: 8 * MiB, output: 'part', input: null};
  for (let i = 0; i < argv.length; ++i) {
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${argv[i]} needs a value\n${USAGE}`);
      return argv[++i];
    };
    const count = () => {
      const number = Number(value());
      if (!Number.isInteger(number) || number < 1) throw new Error(`${argv[i - 1]}: not a count`);
      return number;
    };
    switch (argv[i]) {
      case '--core': settings.cores.push(resolve(value())); break;
      case '--runs': settings.runs = count(); break;
      case '--rounds': settings.rounds = true; break;
      case '--options': settings.options = Number(value()); break;
      case '--expected': settings.expected = resolve(value()); break;
      case '--block': settings.block = count(); break;
      case '--output': settings.output = value(); break;
      default:
        if (argv[i].startsWith('--') || settings.input !== null) throw new Error(USAGE);
        settings.input = resolve(argv[i]);
    }
  }
  if (settings.input === null || !['part', 'direct', 'none'].includes(settings.output)) {
    throw new Error(USAGE);
  }
  if (settings.cores.length === 0) {
    settings.cores = ['dravnik.js', 'dravnik-portable.js'].map((name) =>
      join(repo, 'build-web', 'site', name));
  }
  return settings;
}

// The core's script is built for a worker (-sENVIRONMENT=worker): it reads
// self.location and would fetch its WebAssembly, which is handed to it here
// instead. Its factory is the one global the script defines.
async function loadCore(script, hostWrite) {
  globalThis.self ??= {location: {href: pathToFileURL(script).href}};
  const source = readFileSync(script, 'utf8');
  const factory = new Function(`${source}\nreturn ${source.match(/var (create\w+)\s*=/)[1]};`)();
  return factory({hostWrite, wasmBinary: readFileSync(script.replace(/\.js$/, '.wasm'))});
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

class Bench {
  constructor(name, settings) {
    this.name = name;
    this.settings = settings;
    this.part = new Uint8Array(8 * MiB);
    this.runs = [];
    this.firstRun = 0;
  }

  async load(script) {
    this.module = await loadCore(script, (bytes, size) => this.hostWrite(bytes, size));
  }

  hostWrite(bytes, size) {
    const started = performance.now();
    if (this.settings.output === 'part') {
      this.gather(bytes, size);
    } else if (this.settings.output === 'direct') {
      this.blob(this.module.HEAPU8.subarray(bytes, bytes + size));
    }
    this.times.hostWrite += performance.now() - started;
    ++this.times.writes;
    return 1;
  }

  // The worker's way: the bytes copied into the part, a Blob of each full one.
  gather(bytes, size) {
    const heap = this.module.HEAPU8;
    for (let from = bytes, end = bytes + size; from < end;) {
      if (this.partAt === this.part.length) {
        this.blob(this.part);
        this.partAt = 0;
      }
      const count = Math.min(end - from, this.part.length - this.partAt);
      this.part.set(heap.subarray(from, from + count), this.partAt);
      this.partAt += count;
      from += count;
    }
  }

  blob(bytes) {
    const started = performance.now();
    this.blobs.push(new Blob([bytes]));
    this.times.blobs += performance.now() - started;
  }

  // One run over the blocks, timed into this.times; its output as a Blob.
  run(blocks) {
    const module = this.module;
    this.blobs = [];
    this.partAt = 0;
    this.times = {all: 0, copyIn: 0, core: 0, hostWrite: 0, blobs: 0, pushes: 0, writes: 0};
    const started = performance.now();
    if (!module._dravnikStart(this.settings.options)) throw new Error('the core had no memory');
    let code = null;
    for (const block of blocks) {
      // The worker's push(): a room at a time.
      let at = 0;
      while (at < block.length) {
        let mark = performance.now();
        const room = module._dravnikInputRoom() >>> 0;
        if (room === 0) break;
        const count = Math.min(module._dravnikInputRoomSize() >>> 0, block.length - at);
        let now = performance.now();
        this.times.core += now - mark;
        mark = now;
        module.HEAPU8.set(block.subarray(at, at + count), room);
        now = performance.now();
        this.times.copyIn += now - mark;
        at += count;
        ++this.times.pushes;
        const more = module._dravnikPush(count);
        this.times.core += performance.now() - now;
        if (!more) break;
      }
      if (at < block.length) break;
    }
    const mark = performance.now();
    code = module._dravnikFinish();
    this.times.core += performance.now() - mark;
    if (this.settings.output === 'part') this.blob(this.part.subarray(0, this.partAt));
    const output = new Blob(this.blobs);
    this.times.all = performance.now() - started;
    // hostWrite runs inside the core's calls.
    this.times.core -= this.times.hostWrite;
    if (code !== 0) throw new Error(`${this.name}: the core ended with status ${code}`);
    return output;
  }
}

async function main() {
  const settings = parseArguments(process.argv.slice(2));
  const input = readFileSync(settings.input);
  const blocks = [];
  for (let at = 0; at < input.length; at += settings.block) {
    blocks.push(input.subarray(at, Math.min(at + settings.block, input.length)));
  }
  const benches = [];
  for (const script of settings.cores) {
    const bench = new Bench(relative(process.cwd(), script), settings);
    await bench.load(script);
    benches.push(bench);
  }

  let reference = settings.expected ? readFileSync(settings.expected) : null;
  for (const bench of benches) {
    const output = Buffer.from(await bench.run(blocks).arrayBuffer());
    bench.firstRun = bench.times.all;
    if (settings.output === 'none') continue;
    if (reference === null) {
      reference = output;
    } else if (!output.equals(reference)) {
      throw new Error(`${bench.name}: the output differs from ` +
          (settings.expected ?? benches[0].name));
    }
  }
  const order = settings.rounds ?
    Array.from({length: settings.runs}, () => benches).flat() :
    benches.flatMap((bench) => Array.from({length: settings.runs}, () => bench));
  for (const bench of order) {
    bench.run(blocks);
    bench.runs.push(bench.times);
  }

  console.log(`${input.length} bytes in blocks of ${settings.block}, options ${settings.options}, ` +
      `output ${settings.output}, ${settings.runs} runs each${settings.rounds ? ' in rounds' : ''}, ` +
      `node ${process.version}; medians:`);
  console.log('| core | run | fastest | first run | copying in | core | hostWrite | Blobs ' +
      '| pushes | writes |');
  console.log('|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|');
  const ms = (value) => `${value.toFixed(1)} ms`;
  for (const bench of benches) {
    const of = (key) => median(bench.runs.map((times) => times[key]));
    const fastest = Math.min(...bench.runs.map((times) => times.all));
    console.log(`| ${bench.name} | ${ms(of('all'))} | ${ms(fastest)} | ${ms(bench.firstRun)} ` +
        `| ${ms(of('copyIn'))} | ${ms(of('core'))} | ${ms(of('hostWrite'))} | ${ms(of('blobs'))} ` +
        `| ${of('pushes')} | ${of('writes')} |`);
  }
}

main().catch((error) => {
  console.error(error.message);
  process.exitCode = 1;
});
