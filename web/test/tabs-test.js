// Two tabs of the game in one browser: the first plays, the second says "the game is open in
// another tab" and does not start (it would overwrite the first's progress); once the first tab is
// closed, a new one plays.
//
//   node web/test/tabs-test.js [build/web]
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no Chromium, no web build or no puppeteer-core).
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { PHONE, launchPhone, openGame, sleep, chromiumOrSkip, checks } = require("./phone");

const folder = path.resolve(process.argv[2] || path.join(__dirname, "..", "..", "build", "web"));
const chromium = chromiumOrSkip(folder, ["cafe.wasm"]);
const { check, run } = checks("tabs test");

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "cafe-tabs-"));
  const phone = await launchPhone(chromium, folder, profile);
  try {
    const first = await openGame(phone.page, phone.url("index.html"));
    check(first.phase === "playing", `the first tab plays (${first.phase})`);

    const second = await phone.browser.newPage();
    await second.setViewport(PHONE);
    await second.goto(phone.url("index.html"), { waitUntil: "domcontentloaded" });
    await second.waitForFunction(() => window.cafe && ["another-tab", "playing", "failed"].includes(window.cafe.phase),
                                 { timeout: 60000 }).catch(() => {});
    await sleep(500);
    const seen = await second.evaluate(() => ({
      phase: window.cafe && window.cafe.phase,
      text: (document.getElementById("another-tab") || {}).textContent || "",
      shown: !!document.getElementById("another-tab") && getComputedStyle(document.getElementById("another-tab")).display !== "none",
    }));
    check(seen.phase === "another-tab", `the second tab does not start (${seen.phase})`);
    check(seen.shown && seen.text === "the game is open in another tab", `the second tab says so ("${seen.text}")`);
    const stillPlaying = await phone.page.evaluate(() => window.cafe.phase);
    check(stillPlaying === "playing", "the first tab plays on");

    await second.close();
    await phone.page.close();
    const third = await phone.browser.newPage();
    await third.setViewport(PHONE);
    const again = await openGame(third, phone.url("index.html"));
    check(again.phase === "playing", `once the first tab is closed a new one plays (${again.phase})`);
  } finally {
    await phone.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

run(main);
