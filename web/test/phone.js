// Shared by the browser test and the web benchmark: headless Chromium with a phone's viewport
// (390 x 844 CSS pixels, touch, device scale 3) over the web build served on 127.0.0.1.
"use strict";
const fs = require("fs");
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
    // Root in a container has no sandbox; software WebGL as on a machine without a GPU.
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--mute-audio",
           "--autoplay-policy=user-gesture-required"],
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

module.exports = { PHONE, sleep, findChromium, launchPhone, openGame, hasPuppeteer: () => puppeteer !== null };
