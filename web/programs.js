'use strict';
// Which programs read a result: the lines that say, for each shortened file,
// how many waypoints GPSBabel, XCSoar, LK8000, Logfly and go-waypoint load
// from the download against the picked file, the user's own program first,
// and the options that give the smallest file it still reads whole. What the
// programs require comes from the core module with the counts.
const Programs = (() => {
  // The console's option letters by the bits of the page's option boxes.
  const OPTIONS = [[1, '-n'], [2, '-d'], [4, '-t'], [8, '-c'], [16, '+w']];
  const STORED = 'dravnik-reader';
  const select = document.getElementById('reader');

  // The console's options for the bits, as it is called with them.
  function optionsText(bits) {
    return OPTIONS.filter(([bit]) => bits & bit).map(([, letter]) => letter).join(' ');
  }

  function chosen() {
    return select.value || null;
  }

  // The choice is kept on the device; a browser that keeps nothing (a page
  // from the disk, say) only forgets it.
  function remember() {
    try {
      localStorage.setItem(STORED, select.value);
    } catch (error) {
      // nothing kept
    }
  }

  function recall() {
    try {
      const stored = localStorage.getItem(STORED);
      if (stored !== null && [...select.options].some((option) => option.value === stored)) select.value = stored;
    } catch (error) {
      // nothing kept
    }
  }

  const waypoints = (count) => `${Words.count(count)} ${count === 1 ? 'Wegpunkt' : 'Wegpunkten'}`;

  // What to shorten without, or with, so that the rule holds: only the
  // options of this run that broke it, or the option it lacked.
  function cure(rule, bits) {
    const used = rule.brokenBy.split(' ').filter((letter) => letter && (bits & bitOf(letter)) !== 0);
    if (used.length > 0) return `; ohne ${Words.listed(used)} kürzen`;
    const lacking = rule.keptBy.split(' ').filter((letter) => letter && (bits & bitOf(letter)) === 0);
    if (lacking.length > 0) return `; mit ${Words.listed(lacking)} kürzen`;
    return '';
  }

  function bitOf(letter) {
    return OPTIONS.find(([, option]) => option === letter)?.[0] ?? 0;
  }

  function paragraph(className, text) {
    const element = document.createElement('p');
    element.className = className;
    element.textContent = text;
    return element;
  }

  // "LK8000 liest 0 von 24 Wegpunkten: es braucht Zeilen von mindestens 65
  // Zeichen; ohne -c kürzen. Zeile 3: W  P1 …"; a warning for the user's
  // own program.
  function lossLine(program, bits, own) {
    const [before, after] = program.loaded;
    const {drop} = program;
    let text = before === 0 ? `${program.name} liest keinen Wegpunkt, auch nicht aus der gewählten Datei` :
      `${program.name} liest ${Words.count(after)} von ${waypoints(before)}`;
    if (drop?.rule) text += `: ${drop.rule.requirement}${before > 0 ? cure(drop.rule, bits) : ''}`;
    const warning = own && before > 0;
    const element = paragraph(warning ? 'program warning' : 'program', `${text}.`);
    if (warning) element.setAttribute('role', 'alert');
    if (drop) {
      const record = document.createElement('code');
      record.textContent = Words.shown(drop.shown);
      element.append(` Zeile ${Words.count(drop.line)}: `, record);
    }
    return element;
  }

  const readsWhole = ({loaded: [before, after]}) => after > 0 && after >= before;
  const readsNone = ({loaded: [before, after]}) => before === 0 && after === 0;

  // The programs, the user's own first and in full; of the others one line
  // for those that read every waypoint, one for those that read none of
  // either file, and one for each that loses waypoints.
  function lines(programs, bits, own) {
    const mine = programs.find(({id}) => id === own);
    const others = programs.filter((program) => program !== mine);
    const elements = [];
    if (mine) {
      elements.push(readsWhole(mine) ? paragraph('program', `${mine.name} liest alle ${waypoints(mine.loaded[1])}.`
          .replace(/Wegpunkten\.$/, 'Wegpunkte.')) : lossLine(mine, bits, true));
    }
    const whole = others.filter(readsWhole);
    if (whole.length > 0) {
      elements.push(paragraph('program whole', `${whole.length === 1 ? 'Alle Wegpunkte liest' : 'Alle Wegpunkte lesen'} ${
        Words.listed(whole.map(({name}) => name))}.`));
    }
    elements.push(...others.filter((program) => !readsWhole(program) && !readsNone(program))
        .map((program) => lossLine(program, bits, false)));
    const none = others.filter(readsNone);
    if (none.length > 0) {
      elements.push(paragraph('program none', `Keinen Wegpunkt, auch nicht aus der gewählten Datei, ${
        none.length === 1 ? 'liest' : 'lesen'} ${Words.listed(none.map(({name}) => name))}.`));
    }
    return elements;
  }

  // The programs' box of a result, before its download: a pilot reads what
  // a program makes of it first.
  function place(item, elements, state) {
    const box = document.createElement('div');
    box.className = 'programs';
    box.append(...elements);
    item.querySelector('.programs')?.remove();
    item.dataset.counting = state;
    const link = item.querySelector('a');
    if (link) link.before(box);
    else item.append(box);
  }

  // While the programs' counts are not there yet.
  function pending(item) {
    place(item, [paragraph('program', 'Welche Programme die Datei lesen, wird ermittelt …')], 'pending');
  }

  function uncounted(item) {
    place(item, [paragraph('program', 'Welche Programme die Datei lesen, konnte nicht ermittelt werden.')], 'failed');
  }

  // The counts of a result shortened with the options' bits, kept on the
  // item so that a new choice of program can order them anew.
  function show(item, programs, bits) {
    item.dataset.readers = JSON.stringify(Object.fromEntries(programs.map((program) => [program.id, program.loaded])));
    item.readers = {programs, bits};
    place(item, lines(programs, bits, chosen()), 'done');
  }

  // The proposal for the user's own program: the options that give the
  // smallest file it reads whole, with its size, and a button that shortens
  // the file again with them. onShortenWith(bits) hears the click.
  function showSuggestion(item, {reader, suggestion}, onShortenWith) {
    item.querySelector('.suggestion')?.remove();
    delete item.dataset.suggested;
    const program = item.readers?.programs.find(({id}) => id === reader);
    if (!program || reader !== chosen()) return;
    const element = document.createElement('p');
    element.className = 'suggestion';
    if (!suggestion.tried) {
      element.textContent = `Für Dateien über ${Words.bytes(20_000_000)} nicht ausprobiert, ` +
          `welche Optionen ${program.name} die kürzeste ganz lesbare Datei geben.`;
    } else if (program.loaded[0] === 0) {
      item.dataset.suggested = optionsText(suggestion.bits);
      element.textContent = `${program.name} liest schon aus der gewählten Datei keinen Wegpunkt.`;
    } else {
      const options = optionsText(suggestion.bits);
      item.dataset.suggested = options;
      const named = options === '' ? 'ohne Optionen' : `mit ${options}`;
      element.textContent = `Am kürzesten für ${program.name}: ${named}, ${Words.bytes(suggestion.bytes)}. `;
      if (suggestion.bits !== item.readers.bits) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = options === '' ? 'Ohne Optionen kürzen' : `Mit ${options} kürzen`;
        button.addEventListener('click', () => onShortenWith(suggestion.bits));
        element.append(button);
      } else {
        element.append('So ist diese Datei gekürzt.');
      }
    }
    item.querySelector('.programs')?.after(element);
  }

  // Orders every result's lines anew for the program now chosen.
  function reorder(items) {
    for (const item of items) {
      if (item.readers) show(item, item.readers.programs, item.readers.bits);
      item.querySelector('.suggestion')?.remove();
      delete item.dataset.suggested;
    }
  }

  recall();
  select.addEventListener('change', remember);

  return {
    chosen, pending, uncounted, show, showSuggestion, reorder, optionsText,
    listen: (listener) => select.addEventListener('change', listener),
  };
})();
