'use strict';
// How the page writes sizes and the names of what it gives the user.
const Words = (() => {
  // German digit groups: 1234567 gives "1.234.567".
  function count(number) {
    return number.toLocaleString('de-DE');
  }

  function bytes(number) {
    return `${count(number)} Bytes`;
  }

  // The name with the addition before its extension, or at its end.
  function withAddition(name, addition) {
    const dot = name.lastIndexOf('.');
    return dot > 0 ? `${name.slice(0, dot)}${addition}${name.slice(dot)}` : `${name}${addition}`;
  }

  // "Alpen.WPT" gives "Alpen-kurz.WPT".
  function shortenedName(name) {
    return withAddition(name, '-kurz');
  }

  return {count, bytes, withAddition, shortenedName};
})();
