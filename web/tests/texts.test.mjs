// The page's words in a browser: its own in German with umlauts and ß, the
// program's (banner, option texts, ratio line) exactly as the console prints
// them; the same in the single-file page opened from the disk.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {statSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';
import {
  NATIVE, Page, SAMPLE, SITE, forEachEngine, generateWaypoints, makeScratch, ratioLine, rmScratch, runNative,
  serveSite,
} from './harness.mjs';

const OPTIONS = ['-m', '-c'];

let site;
let scratch;
let generated;

before(async () => {
  scratch = makeScratch('texts');
  // Large enough for sizes of several digit groups.
  generated = join(scratch, 'erzeugt.wpt');
  generateWaypoints(1_500_000, generated);
  site = await serveSite();
});

after(() => {
  site?.close();
  rmScratch(scratch);
});

// The console's banner lines and its option texts by flag, from the usage
// text it prints when called without arguments.
function consoleTexts() {
  const lines = spawnSync(NATIVE, []).stdout.toString('latin1').split('\r\n');
  const options = new Map();
  for (const line of lines) {
    const option = /^(?: Flags:)?\s+([-+][a-z]) -> (.*)$/.exec(line);
    if (option) options.set(option[1], option[2]);
  }
  return {banner: lines.slice(1, 3).join('\n'), options};
}

// German digit groups: 1234567 gives "1.234.567".
function grouped(count) {
  return String(count).replace(/\B(?=(\d{3})+$)/g, '.');
}

async function pageTexts(page) {
  return page.run(() => {
    const text = (selector) => document.querySelector(selector).textContent;
    return {
      lang: document.documentElement.lang,
      encoding: document.characterSet,
      title: document.title,
      banner: document.querySelector('header p').innerText,
      hint: text('.hint'),
      dropHint: text('#drop-zone p'),
      pickLabel: text('label[for="files"]'),
      pickedList: document.getElementById('picked').getAttribute('aria-label'),
      shorten: text('#shorten'),
      cancel: text('#cancel'),
      options: [...document.querySelectorAll('fieldset label')].map((label) => label.textContent),
    };
  });
}

forEachEngine((engine, browser) => {
  for (const [where, address] of [
    ['served', () => `${site.origin}/index.html`],
    ['single-file page from the disk', () => `file://${join(SITE, 'dravnik-offline.html')}`],
  ]) {
    test(`the page's words, ${where}: its own with umlauts, the program's as the console prints them`,
        async () => {
          const session = await browser.current.newSession();
          try {
            const page = await Page.open(session, address());
            const printed = consoleTexts();
            assert.deepEqual(await pageTexts(page), {
              lang: 'de',
              encoding: 'UTF-8',
              title: 'Dravnik - WPT-Dateien kürzen',
              banner: printed.banner,
              hint: 'Die Dateien bleiben auf diesem Gerät: die Seite lädt nichts hoch.',
              dropHint: 'Dateien hierher ziehen oder auswählen:',
              pickLabel: 'WPT-OrginalDateien auswählen',
              pickedList: 'Ausgewählte Dateien',
              shorten: 'Kürzen',
              cancel: 'Abbrechen',
              options: ['-n', '-d', '-t', '-c', '+w', '-m'].map((flag) => `${printed.options.get(flag)}  ${flag}`),
            });

            await page.setOptions(OPTIONS);
            await page.pick([SAMPLE, generated]);
            await page.shorten();
            const shown = await page.run(() => [...document.querySelectorAll('#results li')].map((item) => ({
              sizes: item.querySelector('.sizes').textContent,
              ratio: item.querySelector('.ratio').textContent,
              link: item.querySelector('a').textContent,
            })));
            assert.deepEqual(shown, [SAMPLE, generated].map((file) => {
              const native = runNative(OPTIONS, file);
              const name = file === SAMPLE ? 'sample' : 'erzeugt';
              return {
                sizes: `Größe: ${grouped(statSync(file).size)} Bytes, gekürzt: ${grouped(native.output.length)} Bytes`,
                ratio: ratioLine(native.stdout),
                link: `${name}-kurz.wpt herunterladen`,
              };
            }));
          } finally {
            await session.close();
          }
        });
  }
});
