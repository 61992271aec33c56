// A page of playwright-core or puppeteer-core, whose pages share most of
// their calls, as the harness drives it; the calls they do not share come
// from the adapter.
export function pageOf(page, {pickFiles, setViewport, keyName = (key) => key, ...more}) {
  return {
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    run: (script) => page.evaluate(script),
    click: (selector) => page.click(selector),
    pickFiles,
    press: (key) => page.keyboard.press(keyName(key)),
    setViewport,
    screenshot: (path) => page.screenshot({path, fullPage: true}),
    close: () => page.close(),
    ...more,
  };
}
