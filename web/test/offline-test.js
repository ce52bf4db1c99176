// The web build installed and offline, in headless Chromium on a phone's viewport: the first visit's
// service worker keeps the build; offline, a reload starts the game and a finger plays a cup; a new
// build's worker waits while the old build's page runs and takes over at the next start, leaving its
// cache alone.
//
//   node web/test/offline-test.js [build/web]
//
// Exit codes: 0 passed, 1 failed, 77 skipped (as the browser test).
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawnSync } = require("child_process");
const { PHONE, launchPhone, openGame, answerConsent, sleep, chromiumOrSkip, checks } = require("./phone");

const built = path.resolve(process.argv[2] || path.join(__dirname, "..", "..", "build", "web"));
const chromium = chromiumOrSkip(built, ["sw.js"]);
const { check, run } = checks("offline test");

const versionIn = (folder) => /const VERSION = "([0-9a-f]+)"/.exec(fs.readFileSync(path.join(folder, "sw.js"), "utf8"))[1];

// The build the worker controlling the page runs, and the caches the origin holds.
async function workerFacts(page) {
  return page.evaluate(async () => {
    const controller = navigator.serviceWorker.controller;
    const version = controller ? await new Promise((resolve) => {
      navigator.serviceWorker.addEventListener("message", (e) => resolve(e.data.version), { once: true });
      controller.postMessage("version");
    }) : null;
    const caches = await self.caches.keys();
    const reg = await navigator.serviceWorker.getRegistration();
    return { version, caches, waiting: !!(reg && reg.waiting), marker: document.documentElement.dataset.build || "" };
  });
}

async function main() {
  // A copy of the build, so that a second one can be made from it.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "cafe-offline-web-"));
  fs.cpSync(built, folder, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "cafe-offline-"));
  // Device scale 1: nothing here looks at the picture, and a ninth of the pixels is a quicker cup.
  const session = await launchPhone(chromium, folder, profile, { deviceScaleFactor: 1 });
  try {
    let page = session.page;
    const url = session.url("?ads=none&trace=1&lang=en");
    const first = await openGame(page, url);
    if (!check(first.phase === "playing", "the first visit started the game")) return;
    const consent = await answerConsent(page, "button_consent_personalised");
    check(consent.hidden && consent.stored === 1, `the first visit's consent window was answered by a finger (${JSON.stringify(consent)})`);
    await page.waitForFunction(() => window.cafe.worker === "ready", { timeout: 30000 });
    const v1 = versionIn(folder);
    await page.waitForFunction((name) => caches.has(name), { timeout: 30000 }, `cafe-${v1}`);
    const kept = await page.evaluate(async (name) => (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname), `cafe-${v1}`);
    check(["/", "/index.html", "/cafe.js", "/cafe.wasm", "/cafe.data", "/manifest.en.webmanifest", "/icon-512.png"].every((p) => kept.includes(p)),
          `the worker keeps the page, its program, data, manifest and icons (${kept.length} files)`);

    // Offline: the reload comes from the worker and plays.
    await page.setOfflineMode(true);
    const offline = await openGame(page, url);
    check(offline.phase === "playing", "offline, a reload starts the game");
    const facts = await workerFacts(page);
    check(facts.version === v1, `the page is the kept build (${facts.version})`);
    await page.waitForFunction(() => window.cafe.trace.some((r) => r.type === "cup-start"), { timeout: 30000 });
    await sleep(1500);  // the cup's entrance, as a person waits for it
    const button = await page.evaluate(() => JSON.parse(Module.ccall("cafe_web_locate", "string", ["string"], ["button_coffee"])));
    if (check(button && button.x > 0, "offline, the coffee button is on the screen")) {
      await page.touchscreen.touchStart(button.x, button.y);
      await page.waitForFunction(() => window.cafe.trace.some((r) => r.type === "cup-scored"), { timeout: 60000 }).catch(() => {});
      await page.touchscreen.touchEnd();
      const scored = await page.evaluate(() => window.cafe.trace.find((r) => r.type === "cup-scored") || null);
      check(scored !== null && scored.percent >= 90, `offline, a finger poured and the cup was scored (${scored && scored.percent} %)`);
    }
    await page.setOfflineMode(false);

    // A new build on the server: its worker installs beside the running one and waits.
    const html = fs.readFileSync(path.join(folder, "index.html"), "utf8");
    fs.writeFileSync(path.join(folder, "index.html"), html.replace("<html lang=\"en\">", "<html lang=\"en\" data-build=\"2\">"));
    const packed = spawnSync(process.execPath, [path.join(__dirname, "..", "tools", "pack-page.js"), "--no-brotli", folder], { encoding: "utf8" });
    if (!check(packed.status === 0, `the second build was packed ${packed.stderr || ""}`)) return;
    const v2 = versionIn(folder);
    check(v2 !== v1, `the second build has a version of its own (${v1} -> ${v2})`);
    await openGame(page, url);
    // Chromium puts a worker's update check off until the running worker has been idle for a while
    // (half a minute and more); stopping the workers is that idleness now. The page asks again.
    const client = await page.target().createCDPSession();
    await client.send("ServiceWorker.enable");
    await client.send("ServiceWorker.stopAllWorkers");
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update().catch(() => {}));
    for (let waited = 0; waited < 30000; waited += 250) {
      if (await page.evaluate(async () => !!(await navigator.serviceWorker.getRegistration()).waiting)) break;
      await sleep(250);
    }
    const during = await workerFacts(page);
    check(during.waiting && during.version === v1 && during.marker === "",
          `while the old build's page runs, it stays the old build and the new worker waits (${during.version}, waiting ${during.waiting})`);
    check(during.caches.includes(`cafe-${v1}`), "the old build's cache is there while its page runs");

    // The next start: no page of the old build is open, the new one takes over and its cache alone is kept.
    await page.close();
    await sleep(500);
    page = await session.browser.newPage();
    await page.setViewport({ ...PHONE, deviceScaleFactor: 1 });
    const next = await openGame(page, url);
    check(next.phase === "playing", "the next start plays");
    const after = await workerFacts(page);
    check(after.version === v2 && after.marker === "2", `the next start is the new build (${after.version}, page ${after.marker || "old"})`);
    check(after.caches.length === 1 && after.caches[0] === `cafe-${v2}`, `the new build's cache replaced the old one (${after.caches.join(", ")})`);
  } finally {
    await session.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

run(main);
