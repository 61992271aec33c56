'use strict';
// How the page writes sizes, lists, the lines of a file it shows, and the
// names of what it gives the user.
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

  // The file's bytes as text: the 8-bit code page of these files shows the
  // degree sign.
  const codePage = new TextDecoder('windows-1252');
  // Bytes that would show as nothing, or as a space where the file has
  // none: the control bytes, the five bytes the code page leaves undefined,
  // the no-break space and the soft hyphen. Each shows as its value: ⟨00⟩.
  const INVISIBLE = /[\u0000-\u001f\u007f\u0081\u008d\u008f\u0090\u009d\u00a0\u00ad]/g;
  const visible = (text) => text.replace(INVISIBLE,
      (c) => `⟨${c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0')}⟩`);

  // A line's bytes as the worker shows them, {bytes, cut, spacesLeftOut}:
  // "…" where cut, and the count of the spaces left out after its letter.
  function shown({bytes, cut, spacesLeftOut = 0}) {
    const text = spacesLeftOut > 0 ?
      `${visible(codePage.decode(bytes.subarray(0, 1)))}⟨${count(spacesLeftOut)} Leerzeichen⟩${
        visible(codePage.decode(bytes.subarray(1)))}` :
      visible(codePage.decode(bytes));
    return text + (cut ? '…' : '');
  }

  // "-n, -d, -t und -c".
  function listed(items) {
    return items.length < 2 ? items.join('') : `${items.slice(0, -1).join(', ')} und ${items.at(-1)}`;
  }

  return {count, bytes, withAddition, shortenedName, shown, listed};
})();
