// Firefox for the web page's tests (tests/web/engines.py), driven with puppeteer-core over
// WebDriver BiDi. Reads one command a line on stdin, JSON {id, op, ...}, and answers each on
// stdout, {id, value} or {id, error}; the page's console lines come out as {console: [kind,
// text]} as they are written. It ends, and the browser with it, when stdin closes.
import puppeteer from "puppeteer-core";
import readline from "node:readline";

const out = (message) => process.stdout.write(JSON.stringify(message) + "\n");

let browser, page;
const fingers = new Map();  // a finger's number -> {handle, at}: the fingers on the screen

// Keys as the page's tests name them (the DOM's key values) are puppeteer's names too.
const ops = {
  async launch({ executable, width, height, profile, prefs }) {
    browser = await puppeteer.launch({
      browser: "firefox", protocol: "webDriverBiDi", executablePath: executable,
      headless: false, userDataDir: profile, extraPrefsFirefox: prefs,
      defaultViewport: null, args: [`--width=${width}`, `--height=${height}`],
    });
    [page] = await browser.pages();
    await page.bringToFront();
    page.on("console", (m) => out({ console: [m.type(), m.text()] }));
    page.on("pageerror", (e) => out({ console: ["error", String(e)] }));
    return browser.process().pid;  // a process group of its own, to end it whatever happens
  },
  async front() { await page.bringToFront(); },
  async viewport({ width, height, scale }) {
    await page.setViewport({ width, height, deviceScaleFactor: scale });
  },
  async preload({ source }) {
    await page.evaluateOnNewDocument(source);
  },
  async navigate({ url }) {
    await page.goto(url, { waitUntil: "load", timeout: 0 });
  },
  async evaluate({ expression }) {
    // Indirect eval: the expression runs in the page's global scope, as a console line does.
    return await page.evaluate((e) => (0, eval)(e), expression);
  },
  async keys({ actions }) {
    // [[down|up, key], ...], sent one after another without waiting for the page between.
    await Promise.all(actions.map(([kind, key]) =>
      kind === "down" ? page.keyboard.down(key) : page.keyboard.up(key)));
  },
  // Every finger on the screen after the change, {number: [x, y]}: the ones gone lift, the new
  // ones touch, the others move where they moved. Each is a WebDriver touch pointer of its own.
  async touch({ points }) {
    for (const [n, f] of fingers) {
      if (!(n in points)) { await f.handle.end(); fingers.delete(n); }
    }
    for (const [n, [x, y]] of Object.entries(points)) {
      const f = fingers.get(n), at = [Math.round(x), Math.round(y)];
      if (!f) fingers.set(n, { handle: await page.touchscreen.touchStart(...at), at });
      else if (f.at[0] !== at[0] || f.at[1] !== at[1]) { await f.handle.move(...at); f.at = at; }
    }
  },
  async click({ x, y }) {
    await page.mouse.click(x, y);
  },
  async screenshot({ clip }) {
    return await page.screenshot({ encoding: "base64", clip, captureBeyondViewport: false });
  },
};

const lines = readline.createInterface({ input: process.stdin });
lines.on("line", async (line) => {
  const { id, op, ...args } = JSON.parse(line);
  try {
    const value = await ops[op](args);
    out({ id, value: value === undefined ? null : value });
  } catch (e) {
    out({ id, error: String(e && e.stack || e) });
  }
});
lines.on("close", async () => {
  try { if (browser) await browser.close(); } finally { process.exit(0); }
});
