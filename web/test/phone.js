// Shared by the browser tests and the web benchmark: headless Chromium with a phone's viewport
// (390 x 844 CSS pixels, touch, device scale 3) over the web build served on 127.0.0.1.
"use strict";
const fs = require("fs");
const path = require("path");
const { serve } = require("../serve");

let puppeteer;
try {
  puppeteer = require("puppeteer-core");
} catch (e) {
  puppeteer = null;
}

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function findChromium() {
  const candidates = [process.env.CHROMIUM, "/usr/bin/chromium", "/usr/bin/chromium-browser"];
  for (const c of candidates) if (c && fs.existsSync(c)) return c;
  return null;
}

// `viewport` overrides parts of PHONE (a test that needs no sharp picture draws fewer pixels).
async function launchPhone(executablePath, folder, profile, viewport = {}) {
  if (!puppeteer) throw new Error("puppeteer-core is not installed (scripts/install-web-deps.sh installs it)");
  const server = await serve(folder, 0);
  const browser = await puppeteer.launch({
    executablePath,
    headless: true,
    userDataDir: profile,
    // Chromium's sandbox refuses to start as root (a container's user), so only then is it off;
    // software WebGL as on a machine without a GPU.
    args: [...(process.getuid?.() === 0 ? ["--no-sandbox"] : []), "--use-angle=swiftshader",
           "--enable-unsafe-swiftshader", "--mute-audio", "--autoplay-policy=user-gesture-required"],
  });
  const page = await browser.newPage();
  await page.setViewport({ ...PHONE, ...viewport });
  return {
    browser, page, server,
    url: (query) => `http://127.0.0.1:${server.address().port}/${query}`,
    async close() {
      await browser.close().catch(() => {});
      server.close();
    },
  };
}

// Navigates and waits for the game's loading screen, then for the first frame of play (or a failure).
// Returns window.cafe's phase and marks.
async function openGame(page, url, timeoutMs = 60000) {
  await page.goto(url, { waitUntil: "domcontentloaded" });
  await page.waitForFunction(() => window.cafe && window.cafe.phase !== "download", { timeout: timeoutMs });
  await page.waitForFunction(() => ["playing", "failed"].includes(window.cafe.phase), { timeout: timeoutMs });
  return page.evaluate(() => ({ phase: window.cafe.phase, marks: window.cafe.marks }));
}

// A first start asks about personalised adverts: a finger answers where a person would tap, once
// the window is up, and the answer is stored. `button` is "button_consent_personalised" or
// "button_consent_non_personalised". Needs the page's trace (?trace=1). Returns what it saw.
async function answerConsent(page, button, timeoutMs = 30000) {
  await page.waitForFunction(() => window.cafe.trace.some((r) => r.type === "window" && r.name === "window_consent" && r.op === "show"),
                             { timeout: timeoutMs });
  const hidden = () => page.evaluate(() => window.cafe.trace.some((r) => r.type === "window" && r.name === "window_consent" && r.op === "hide"));
  let at = null;
  // A tap during its fade-in (slow frames on a loaded machine) does nothing: as a person would, the
  // finger taps again a moment later, until the window goes.
  for (let tries = 0; tries < 10 && !(await hidden()); ++tries) {
    await sleep(600);
    at = await page.evaluate((name) => JSON.parse(Module.ccall("cafe_web_locate", "string", ["string"], [name])), button);
    if (!at) return { at: null };
    await page.touchscreen.tap(at.x, at.y);
    await page.waitForFunction(() => window.cafe.trace.some((r) => r.type === "window" && r.name === "window_consent" && r.op === "hide"),
                               { timeout: 1000 }).catch(() => {});
  }
  return page.evaluate(() => ({
    hidden: window.cafe.trace.some((r) => r.type === "window" && r.name === "window_consent" && r.op === "hide"),
    answer: (window.cafe.trace.find((r) => r.type === "advert" && r.format === "consent") || {}).what || null,
    stored: (window.cafe.trace.filter((r) => r.type === "setting" && /AdsConsent$/.test(r.key)).pop() || {}).value,
  })).then((seen) => ({ at, ...seen }));
}

// The exit code of a browser test that cannot run here.
const SKIP = 77;

// The Chromium to test with; else the process ends with SKIP and one line saying what is missing:
// Chromium, puppeteer-core, or one of `files` in the build folder.
function chromiumOrSkip(folder, files) {
  const chromium = findChromium();
  const absent = files.find((f) => !fs.existsSync(path.join(folder, f)));
  const missing = !chromium ? "no Chromium found (install Debian's chromium, or set CHROMIUM)"
    : !puppeteer ? "puppeteer-core is not installed in web/test (scripts/install-web-deps.sh installs it)"
    : absent ? `no ${absent} in ${folder} (make web)` : null;
  if (missing) {
    console.log(`SKIP: ${missing}`);
    process.exit(SKIP);
  }
  return chromium;
}

// A test's checks: `check` prints a line for each and counts the failed ones; `run(main)` runs the
// test and ends the process with 1 if a check failed or main threw, else 0.
function checks(name) {
  const failures = [];
  const check = (ok, what) => {
    console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
    if (!ok) failures.push(what);
    return ok;
  };
  const run = (main) => main()
    .catch((e) => {
      failures.push(String(e && e.stack || e));
      console.log(`FAIL ${e && e.stack || e}`);
    })
    .finally(() => {
      console.log(failures.length ? `${name}: ${failures.length} check(s) failed` : `${name}: all checks passed`);
      process.exit(failures.length ? 1 : 0);
    });
  return { check, run };
}

module.exports = { PHONE, SKIP, sleep, findChromium, chromiumOrSkip, checks, launchPhone, openGame, answerConsent,
                   hasPuppeteer: () => puppeteer !== null };
