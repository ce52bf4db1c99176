// The web build in a real browser: headless Chromium on a phone's viewport, in each language, a new
// player's first three days (the consent window answered by a touch; then the first cup by a touch
// in English, by keys in Russian, with the live region's announcements read during it; then the
// built-in player: the two tutorial days and a third from the menu), and the progress they saved is
// there after a reload.
//
//   node web/test/browser-test.js [build/web]
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no Chromium, no web build or no puppeteer-core: one
// line says which).
// CHROMIUM names the browser (default: chromium on the PATH).
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { PHONE, launchPhone, openGame, answerConsent, sleep, chromiumOrSkip, checks } = require("./phone");

const folder = path.resolve(process.argv[2] || path.join(__dirname, "..", "..", "build", "web"));
const chromium = chromiumOrSkip(folder, ["index.html", "cafe.wasm"]);
const { check, run } = checks("browser test");

// The screenshot's pixels, decoded by the browser itself: size, the colours at the top and bottom
// edges, and how varied the picture is.
async function pixelFacts(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d", { willReadFrequently: true });
    g.drawImage(img, 0, 0);
    const at = (x, y) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3));
    // The game fills the whole screen.
    const ph = img.height, py = 0;
    const colours = new Set();
    let warm = 0, samples = 0;
    for (let y = py + 4; y < py + ph - 4; y += 16)
      for (let x = 2; x < img.width - 2; x += 16) {
        const [r, gr, b] = at(x, y);
        colours.add((r >> 3) * 1024 + (gr >> 3) * 32 + (b >> 3));
        if (r > gr && gr > b && r > 150) warm++;  // the café's warm wall, counter and cups
        samples++;
      }
    return { width: img.width, height: img.height, top: at(img.width >> 1, 2), bottom: at(img.width >> 1, img.height - 3),
             pictureTop: py, colours: colours.size, warmShare: warm / samples };
  }, png.toString("base64"));
}

const bar = [0x1e, 0x14, 0x10];
const isBar = (c) => c.every((v, i) => Math.abs(v - bar[i]) <= 6);
// Engine steps per animation frame while the built-in player plays: its three days take about 50 s
// of game time, which at a software-drawn frame each would be minutes.
const BOT_STEPS = 24;

const until = async (what, ms) => {
  for (let waited = 0; waited < ms; waited += 250) {
    const s = await what();
    if (s) return s;
    await sleep(250);
  }
  return null;
};

// The first cup by a finger on the coffee button, with the picture checked before it.
async function firstCupByTouch(page) {
  await page.waitForFunction(() => window.cafe.trace.some((r) => r.type === "cup-start"), { timeout: 30000 });
  const cupStart = await page.evaluate(() => window.cafe.trace.find((r) => r.type === "cup-start"));
  check(cupStart.level === 1, `the first cup is day 1's (level ${cupStart.level})`);

  // A screenshot at the phone's size shows the café over all of it, no bars.
  const shot = await page.screenshot({ type: "png" });
  fs.writeFileSync(path.join(folder, "..", "web-test-shot.png"), shot);
  const px = await pixelFacts(page, shot);
  check(px.width === 390 * 3 && px.height === 844 * 3, `the screenshot is the phone's ${px.width}x${px.height}`);
  check(!isBar(px.top) && !isBar(px.bottom), `the café reaches the top and the bottom of the screen (${px.top} / ${px.bottom})`);
  check(px.colours >= 40, `the picture is a scene, not a flat fill (${px.colours} colours)`);
  check(px.warmShare > 0.3, `the café's warm colours fill the picture (${Math.round(px.warmShare * 100)} %)`);

  // Hold the coffee button with a finger until the cup is scored.
  const button = await page.evaluate(() => JSON.parse(Module.ccall("cafe_web_locate", "string", ["string"], ["button_coffee"])));
  if (!check(button && button.x > 0 && button.y > 0, `the coffee button is on the screen (${JSON.stringify(button)})`)) return false;
  await page.touchscreen.touchStart(button.x, button.y);
  let scored = null;
  for (let waited = 0; !scored && waited < 90000; waited += 100) {
    await sleep(100);
    scored = await page.evaluate(() => window.cafe.trace.find((r) => r.type === "cup-scored") || null);
  }
  await page.touchscreen.touchEnd();
  if (!check(scored !== null, "holding the coffee button filled the cup and it was scored")) return false;
  check(scored.level === 1 && scored.cup === 0, `the scored cup is day 1's first (level ${scored.level}, cup ${scored.cup})`);
  check(typeof scored.percent === "number" && scored.percent >= 90,
        `the tutorial's coffee cup passes (${scored.percent} %)`);
  const poured = scored.layers || [];
  check(poured.length === 1 && poured[0].start === 0 && poured[0].end === 100,
        `one layer fills the cup from 0 to 100 % (${JSON.stringify(poured)})`);
  // The touch opened the sound: the worklet plays what the game mixed, fed as the clock runs (a slow
  // software-drawn frame now and then leaves it a moment of silence).
  const audio = await page.evaluate(() => {
    const a = Module.cafeAudio;
    return a ? { state: a.ctx.state, node: !!a.node, posted: a.posted, clock: (a.ctx.currentTime - a.start) * a.ctx.sampleRate } : null;
  });
  check(audio && audio.state === "running" && audio.node && audio.posted > 0.5 * audio.clock,
        `the sound runs through the audio worklet (${JSON.stringify(audio)})`);
  return true;
}

// What the page's live region says (and said) for a screen reader.
const liveRegion = (page) => page.evaluate(() => ({ now: document.getElementById("announcer").textContent,
                                                    said: window.cafe.announced.slice() }));

// The live region during the first cup: the order in words as it is set, the score once it is poured.
async function announcedDuringTheFirstCup(page, lang, afterCup) {
  const order = lang === "ru" ? "Чашка 1 из 3. Снизу вверх: кофе 100 %." : "Cup 1 of 3. From the bottom: coffee 100 %.";
  const score = lang === "ru" ? "Чашка 1: 100 %. Отлично." : "Cup 1: 100 %. Well done.";
  if (!afterCup) {
    const shown = await until(async () => ((await liveRegion(page)).now === order ? true : null), 10000);
    check(shown !== null, `[${lang}] the live region says the first cup's order (${JSON.stringify((await liveRegion(page)).now)})`);
    return;
  }
  const heard = await until(async () => ((await liveRegion(page)).said.includes(score) ? true : null), 10000);
  const region = await liveRegion(page);
  check(heard !== null && region.said.indexOf(order) >= 0 && region.said.indexOf(order) < region.said.indexOf(score),
        `[${lang}] the live region said the order, then the score (${JSON.stringify(region.said.slice(0, 4))})`);
  check(await page.evaluate(() => {
    const r = document.getElementById("announcer");
    return r.getAttribute("aria-live") === "polite" && r.getAttribute("role") === "status";
  }), `[${lang}] the announcements are a polite live region`);
}

// The first cup by keys: Tab shows the focus ring, holding 2 pours coffee until the cup is scored.
async function firstCupByKeys(page, lang) {
  await page.waitForFunction(() => window.cafe.trace.some((r) => r.type === "cup-start"), { timeout: 30000 });
  await announcedDuringTheFirstCup(page, lang, false);
  await page.keyboard.press("Tab");
  const focused = await until(() => page.evaluate(() => window.cafe.trace.find((r) => r.type === "focus" && r.button) || null), 10000);
  check(focused !== null, `[${lang}] Tab shows the focus ring (${focused ? focused.button : "no focus"})`);
  await page.keyboard.down("2");
  const scored = await until(() => page.evaluate(() => window.cafe.trace.find((r) => r.type === "cup-scored") || null), 90000);
  await page.keyboard.up("2");
  check(scored !== null && scored.percent >= 90, `[${lang}] holding the key 2 poured the first cup (${scored ? scored.percent : "not scored"} %)`);
  await announcedDuringTheFirstCup(page, lang, true);
}

// One new player in `lang`: (in English, the first cup by touch), the built-in player plays the two
// tutorial days and a third started from the menu, and a reload finds the level and money it left.
// Only the English pass looks at the picture: the other draws at device scale 1, a ninth of the pixels.
async function playThreeDays(chromium, lang, byTouch) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "cafe-chromium-"));
  const session = await launchPhone(chromium, folder, profile, byTouch ? {} : { deviceScaleFactor: 1 });
  const consoleLines = [];
  session.page.on("console", (m) => {
    if (m.type() === "error" || m.type() === "warn" || m.type() === "warning") consoleLines.push(`${m.type()}: ${m.text()}`);
  });
  session.page.on("pageerror", (e) => consoleLines.push(`pageerror: ${e.message}`));
  try {
    const page = session.page;
    const state = () => page.evaluate(() => window.cafe.state());
    // First visit: a new player (empty IndexedDB).
    const first = await openGame(page, session.url(`?trace=1&ads=none&lang=${lang}`));  // no advert between the bot and its reward
    check(first.marks.loading !== undefined, `[${lang}] the loading screen was drawn (${Math.round(first.marks.loading)} ms)`);
    if (!check(first.phase === "playing", `[${lang}] the game started (${Math.round(first.marks.playing || -1)} ms)`)) {
      console.log((await page.evaluate(() => window.cafe.log)).join("\n"));
      return;
    }
    // Before anything else the game asks about personalised adverts; a finger answers, differently in
    // each pass, and the answer is stored (the reload below finds it with the rest).
    const button = byTouch ? "button_consent_personalised" : "button_consent_non_personalised";
    const consent = await answerConsent(page, button);
    if (!check(consent.at && consent.hidden && consent.answer === (byTouch ? "personalised" : "non-personalised") &&
               consent.stored === (byTouch ? 1 : 0),
               `[${lang}] the consent window asked at the first start and a finger answered it (${JSON.stringify(consent)})`)) return;
    await sleep(500);  // its fade-out
    if (byTouch) {
      await page.waitForFunction(() => window.cafe.trace.some((r) => r.type === "cup-start"), { timeout: 30000 });
      await announcedDuringTheFirstCup(page, lang, false);
      if (!(await firstCupByTouch(page))) return;
      await announcedDuringTheFirstCup(page, lang, true);
    } else {
      await firstCupByKeys(page, lang);
    }

    // The built-in player plays on through its own fingers: the rest of the two tutorial days, then
    // a third day started from the menu. Polled from here: a long wait inside the page would time out.
    const dayStart = await state();
    await page.evaluate((steps) => Module.ccall("cafe_web_autoplay", null, ["number", "number"], [3, steps]), BOT_STEPS);
    const done = await until(() => page.evaluate(() => Module.ccall("cafe_web_autoplaying", "number", [], []) === 0), 240000);
    const before = await state();
    const trace = await page.evaluate(() => window.cafe.trace.filter((r) => ["window", "screen", "click", "cup-scored"].includes(r.type)));
    check(done !== null, `[${lang}] the built-in player won its three days (level ${before.level})`);
    const wins = trace.filter((r) => r.type === "window" && r.name === "window_win" && r.op === "show").length;
    const taken = trace.filter((r) => r.type === "click" && r.name === "button_get_money").length;
    check(wins === 3 && taken === 3, `[${lang}] three win windows, each left by its take button (${wins} shown, ${taken} taken)`);
    const menuAt = trace.findIndex((r) => r.type === "screen" && r.name === "screen_menu");
    const startAt = trace.findIndex((r, i) => i > menuAt && r.type === "click" && r.name === "button_start");
    check(menuAt >= 0 && startAt > menuAt, `[${lang}] the third day was started from the menu's start button`);
    const cups = trace.filter((r) => r.type === "cup-scored").length;
    check(cups === 9, `[${lang}] nine cups scored over three days (${cups})`);
    check(before.level === 4 && before.money > dayStart.money,
          `[${lang}] level and money after three days (level ${dayStart.level} -> ${before.level}, money ${dayStart.money} -> ${before.money})`);

    // What the game stored, the last value of each key, once the files are in IndexedDB.
    const stored = await page.evaluate(() => {
      const last = {};
      for (const r of window.cafe.trace) if (r.type === "setting" && r.op === "set") last[r.key] = r.value;
      return last;
    });
    check(Object.keys(stored).length > 0, `[${lang}] the days stored progress (${Object.keys(stored).length} keys)`);
    await page.waitForFunction(() => window.cafe.synced > 0 && !(Module.cafeSync && Module.cafeSync.running),
                               { timeout: 10000 });

    // Reload: the same day, the same money, every stored value.
    const again = await openGame(page, session.url(`?ads=none&lang=${lang}`));
    check(again.phase === "playing", `[${lang}] the game started again after the reload`);
    await sleep(300);
    const after = await state();
    check(after.level === before.level && after.money === before.money,
          `[${lang}] the reload kept the level and the money (level ${before.level} -> ${after.level}, money ${before.money} -> ${after.money})`);
    const differing = await page.evaluate((keys) => {
      const out = [];
      for (const [key, value] of Object.entries(keys)) {
        const now = JSON.parse(Module.ccall("cafe_web_stored", "string", ["string"], [key]));
        if (JSON.stringify(now) !== JSON.stringify(value)) out.push(`${key}: ${JSON.stringify(value)} -> ${JSON.stringify(now)}`);
      }
      return out;
    }, stored);
    check(differing.length === 0, `[${lang}] every stored value survived the reload${differing.length ? ": " + differing.join(", ") : ""}`);
    check(consoleLines.length === 0, `[${lang}] no warning or error in the console during the load and the days` +
          (consoleLines.length ? `:\n  ${consoleLines.join("\n  ")}` : ""));

    if (byTouch) {
      await liveRatio(page);
      await sideways(page);
    }
  } finally {
    await session.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// A live change of the device pixel ratio (zoom, another screen) reaches the canvas's backing store.
async function liveRatio(page) {
  const before = await page.evaluate(() => window.cafe.render);
  await page.setViewport({ ...PHONE, deviceScaleFactor: 1 });
  const after = await until(() => page.evaluate(() => {
    const r = window.cafe.render;
    return r && r.devicePixelRatio === 1 ? { ...r, canvas: document.getElementById("canvas").width } : null;
  }), 10000);
  check(before && after && after.canvas === after.width && after.width <= 390 && after.scale <= 1,
        `the backing store follows a live device ratio change (${JSON.stringify(before)} -> ${JSON.stringify(after)})`);
}

// The picture at the middle row of the screen: its left and right edges and its middle.
async function middleRow(page) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d", { willReadFrequently: true });
    g.drawImage(img, 0, 0);
    const at = (x, y) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3));
    const y = img.height >> 1;
    return { width: img.width, height: img.height, left: at(2, y), right: at(img.width - 3, y), middle: at(img.width >> 1, y) };
  }, (await page.screenshot({ type: "png" })).toString("base64"));
}

const framesAfter = async (page, n) => {
  await page.waitForFunction(() => window.cafe.frames.length > 0, { timeout: 10000 });
  const t = await page.evaluate(() => performance.now());
  await page.waitForFunction((at, count) => window.cafe.frames.filter((f) => f.at > at).length >= count, { timeout: 30000 }, t, n);
};

// Turned sideways, the canvas follows and the whole screen asks to turn the phone upright (the
// interface's dark panel from edge to edge, the picture in the middle); turned back, the café is there.
async function sideways(page) {
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true });
  await framesAfter(page, 3);
  const facts = await middleRow(page);
  const panel = [0x4a, 0x2e, 0x1f];
  const isPanel = (c) => c.every((v, i) => Math.abs(v - panel[i]) <= 6);
  check(facts.width === 844 * 3 && isPanel(facts.left) && isPanel(facts.right) && !isPanel(facts.middle),
        `turned sideways: the picture asking to turn the phone covers the screen (${facts.left} | ${facts.middle} | ${facts.right})`);
  await page.setViewport(PHONE);
  await framesAfter(page, 3);
  const upright = await middleRow(page);
  check(!isPanel(upright.left) && !isPanel(upright.right) && !isBar(upright.left),
        `turned upright again: the café is back (${upright.left} | ${upright.middle} | ${upright.right})`);
}

async function main() {
  await playThreeDays(chromium, "en", true);
  await playThreeDays(chromium, "ru", false);
}

run(main);
