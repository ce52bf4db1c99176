// The web build's figures (docs/PERFORMANCE.md, "Web"): what a phone downloads (the bytes on the
// wire as web/serve.js sends them, precompressed), and in headless Chromium on a 390 x 844 x 3
// viewport (software WebGL) how soon the loading screen and the first frame of play come after
// navigation, unthrottled and on a slow phone network ("Slow 4G": 1.6 Mbit/s, 150 ms, the CPU
// slowed 4 times), how long the frames take while the built-in player pours (and the render scale
// it settled on), and Lighthouse's scores for the served page with its mobile settings.
//
//   node web/test/web-bench.js [build/web] [loads (default 3)] [steady seconds (default 5)] [page query]
//
// The frames' own time in the browser's page is small (WebGL only queues the drawing); the drawing
// itself is done by Chromium's GPU process (SwiftShader on this machine), so the bench also reports
// that process's CPU time per frame, which other programs on the machine disturb less than the
// frame interval. A query such as "?scale=1" holds the render scale for a comparison.
//
// Prints one line per figure and a JSON line with all of them. Exit code 77 when it cannot run.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { launchPhone, openGame, sleep, findChromium } = require("./phone");

const folder = path.resolve(process.argv[2] || path.join(__dirname, "..", "..", "build", "web"));
const loads = Number(process.argv[3] || 3);
const steadySeconds = Number(process.argv[4] || 5);
const pageQuery = (process.argv[5] || "").replace(/^\?/, "");
const MiB = 1024 * 1024;

const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * s.length))] : NaN;
};
const median = (xs) => quantile(xs, 0.5);

// The files as the server holds them: raw, and the precompressed copies beside them.
function transfer() {
  const files = ["index.html", "cafe.js", "cafe.wasm", "cafe.data"];
  const out = { files: {}, raw: 0, gzip: 0, br: 0 };
  for (const f of files) {
    const size = (name) => (fs.existsSync(path.join(folder, name)) ? fs.statSync(path.join(folder, name)).size : 0);
    const raw = size(f);
    const gz = size(f + ".gz") || zlib.gzipSync(fs.readFileSync(path.join(folder, f)), { level: 9 }).length;
    const br = size(f + ".br") || gz;
    out.files[f] = { raw, gzip: gz, br };
    out.raw += raw;
    out.gzip += gz;
    out.br += br;
  }
  return out;
}

// Bytes the page's load moved over the network (bodies as sent, with their headers), by CDP.
function countWire(client) {
  const counted = { bytes: 0, requests: 0 };
  client.on("Network.loadingFinished", (e) => { counted.bytes += e.encodedDataLength; counted.requests++; });
  return counted;
}

// One load in a fresh profile; `slow` throttles the network and the CPU as a slow phone.
async function load(chromium, slow) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "cafe-bench-"));
  const session = await launchPhone(chromium, folder, profile);
  try {
    const client = await session.page.target().createCDPSession();
    await client.send("Network.enable");
    const wire = countWire(client);
    if (slow) {
      await session.page.emulateNetworkConditions({ download: 1.6e6 / 8, upload: 750e3 / 8, latency: 150 });
      await session.page.emulateCPUThrottling(4);
    }
    const r = await openGame(session.page, session.url(pageQuery ? `?${pageQuery}` : ""), 120000);
    if (r.phase !== "playing") throw new Error(`the game did not start (${r.phase})`);
    // When the program's last byte arrived: what is left after it is compiling and the game's own start.
    const program = await session.page.evaluate(() => {
      const e = performance.getEntriesByType("resource").find((x) => /\/cafe\.wasm$/.test(new URL(x.name).pathname));
      return e ? e.responseEnd : null;
    });
    return { session, profile, marks: { ...r.marks, program }, wire };
  } catch (e) {
    await session.close();
    fs.rmSync(profile, { recursive: true, force: true });
    throw e;
  }
}

async function close(l) {
  await l.session.close();
  fs.rmSync(l.profile, { recursive: true, force: true });
}

// CPU milliseconds (user + system) each kind of Chromium process ("gpu-process", "renderer", ...)
// under the browser's process has used so far, from /proc; {} where there is none.
function processCpu(root) {
  const procs = new Map();
  let names = [];
  try {
    names = fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d));
  } catch (e) {
    return {};
  }
  const tick = 10;  // ms per clock tick (USER_HZ 100)
  for (const d of names) {
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const type = (fs.readFileSync(`/proc/${d}/cmdline`, "utf8").match(/--type=([a-z-]+)/) || [null, "browser"])[1];
      procs.set(Number(d), { parent: Number(fields[1]), ms: (Number(fields[11]) + Number(fields[12])) * tick, type });
    } catch (e) {
      // gone meanwhile
    }
  }
  const mine = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, p] of procs)
      if (!mine.has(pid) && mine.has(p.parent)) {
        mine.add(pid);
        grew = true;
      }
  }
  const out = {};
  for (const pid of mine) if (procs.has(pid)) out[procs.get(pid).type] = (out[procs.get(pid).type] || 0) + procs.get(pid).ms;
  return out;
}

// Frame times while the built-in player pours (one step a frame, as a person plays).
async function pouringFrames(page, seconds, browserPid) {
  await sleep(2000);  // past the first frames' shader compiles and uploads
  await page.evaluate(() => Module.ccall("cafe_web_autoplay", null, ["number", "number"], [1, 1]));
  await sleep(1000);
  const from = await page.evaluate(() => performance.now());
  const cpuBefore = processCpu(browserPid);
  await sleep(seconds * 1000);
  const cpuAfter = processCpu(browserPid);
  const frames = await page.evaluate((t) => window.cafe.frames.filter((f) => f.at >= t), from);
  const work = frames.map((f) => f.step + f.draw);
  const intervals = frames.slice(1).map((f, k) => f.at - frames[k].at);
  const scale = await page.evaluate(() => window.cafe.render || null);
  const cpuPerFrame = {};
  for (const k of ["gpu-process", "renderer"])
    if (k in cpuAfter && frames.length) cpuPerFrame[k] = (cpuAfter[k] - (cpuBefore[k] || 0)) / frames.length;
  return {
    frames: frames.length, fps: frames.length / seconds,
    stepMedian: median(frames.map((f) => f.step)), drawMedian: median(frames.map((f) => f.draw)),
    workMedian: median(work), workP95: quantile(work, 0.95),
    intervalMedian: median(intervals), intervalP95: quantile(intervals, 0.95), renderScale: scale, cpuPerFrame,
  };
}

// Lighthouse (web/test/node_modules, pinned in package.json) on the served page, in the same
// headless Chromium, with its default mobile settings. Returns the category scores (0-100) and the
// audits that failed, or null when it is not installed.
async function audit(chromium) {
  let lighthouse;
  try {
    lighthouse = (await import("lighthouse")).default;
  } catch (e) {
    console.log("lighthouse: not installed in web/test (scripts/install-web-deps.sh installs it)");
    return null;
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "cafe-lighthouse-"));
  const session = await launchPhone(chromium, folder, profile);
  try {
    const port = Number(new URL(session.browser.wsEndpoint()).port);
    const result = await lighthouse(session.url("?lang=en"), {
      port, output: "json", logLevel: "error",
      onlyCategories: ["performance", "accessibility", "best-practices", "seo"],
    });
    const lhr = result.lhr;
    const scores = {};
    // A category with an audit that could not run has no score (null): reported as such, never as 0.
    for (const [id, c] of Object.entries(lhr.categories)) scores[id] = c.score === null ? null : Math.round(c.score * 100);
    const failed = Object.values(lhr.audits)
      .filter((a) => a.scoreDisplayMode === "error" ||
                     (a.score !== null && a.score < 0.9 && a.scoreDisplayMode !== "informative" && a.scoreDisplayMode !== "manual"))
      .map((a) => a.scoreDisplayMode === "error" ? `${a.id} (not measured: ${a.errorMessage})`
                                                 : `${a.id} (${a.displayValue || Math.round(a.score * 100)})`);
    return { scores, failed };
  } finally {
    await session.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function main() {
  const chromium = findChromium();
  if (!chromium || !fs.existsSync(path.join(folder, "cafe.wasm"))) {
    console.log("SKIP: needs Chromium and a web build (make web)");
    process.exit(77);
  }
  const size = transfer();
  for (const [f, v] of Object.entries(size.files))
    console.log(`files ${f}: ${(v.raw / MiB).toFixed(2)} MiB, .gz ${(v.gzip / MiB).toFixed(2)} MiB, .br ${(v.br / MiB).toFixed(2)} MiB`);

  const loading = [], playing = [], program = [], wire = [];
  let steady = null;
  for (let i = 0; i < loads; ++i) {
    const l = await load(chromium, false);
    try {
      loading.push(l.marks.loading);
      playing.push(l.marks.playing);
      program.push(l.marks.program);
      wire.push(l.wire.bytes);
      if (i === loads - 1) steady = await pouringFrames(l.session.page, steadySeconds, l.session.browser.process().pid);
    } finally {
      await close(l);
    }
  }
  const slow = await load(chromium, true);
  const slowPlaying = slow.marks.playing, slowLoading = slow.marks.loading, slowProgram = slow.marks.program;
  await close(slow);

  const ms = (x) => `${Math.round(x)} ms`;
  console.log(`bytes on the wire for a first visit: ${(median(wire) / MiB).toFixed(2)} MiB (target 6 MiB)`);
  console.log(`loading screen after navigation: median ${ms(median(loading))} of ${loads} (target 1500 ms)`);
  console.log(`first frame of play after navigation: median ${ms(median(playing))} of ${loads} (goal 800 ms; ` +
              `the program arrived at ${ms(median(program))})`);
  console.log(`slow 4G (1.6 Mbit/s, 150 ms, CPU x4): program arrived ${ms(slowProgram)}, loading screen ${ms(slowLoading)}, ` +
              `first frame of play ${ms(slowPlaying)} (goal 4000 ms)`);
  console.log(`frames while pouring (${steady.frames} in ${steadySeconds} s): work median ${steady.workMedian.toFixed(1)} ms ` +
              `(step ${steady.stepMedian.toFixed(1)}, draw ${steady.drawMedian.toFixed(1)}), p95 ${steady.workP95.toFixed(1)} ms; ` +
              `interval median ${steady.intervalMedian.toFixed(1)} ms, p95 ${steady.intervalP95.toFixed(1)} ms ` +
              `(goal 16.7 / 25 ms)${steady.renderScale ? `; render scale ${JSON.stringify(steady.renderScale)}` : ""}`);
  const cpu = Object.entries(steady.cpuPerFrame);
  if (cpu.length) console.log(`CPU per frame while pouring: ${cpu.map(([k, v]) => `${k} ${v.toFixed(1)} ms`).join(", ")} (${os.cpus().length} cores)`);
  const lighthouse = await audit(chromium);
  if (lighthouse) {
    console.log(`lighthouse (mobile): ${Object.entries(lighthouse.scores).map(([k, v]) => `${k} ${v === null ? "not computed" : v}`).join(", ")} ` +
                `(goal: accessibility and best practices at least 90)`);
    if (lighthouse.failed.length) console.log(`lighthouse flags: ${lighthouse.failed.join(", ")}`);
  }
  console.log(JSON.stringify({ cores: os.cpus().length, files: size, wire, program, loading, playing, slow: { program: slowProgram, loading: slowLoading, playing: slowPlaying }, steady, lighthouse }));
}

main().catch((e) => {
  console.error(e && e.stack || e);
  process.exit(1);
});
