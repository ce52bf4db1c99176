// The web build's figures (docs/PERFORMANCE.md, "Web"): what a phone downloads, and in headless
// Chromium on a 390 x 844 x 3 viewport (software WebGL) how soon the loading screen and the first
// frame of play come after navigation, and how long the steady frames take.
//
//   node web/test/web-bench.js [build/web] [loads (default 3)] [steady seconds (default 5)]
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
const MiB = 1024 * 1024;

const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * s.length))] : NaN;
};
const median = (xs) => quantile(xs, 0.5);

function transfer() {
  const files = ["index.html", "cafe.js", "cafe.wasm", "cafe.data"];
  const out = { files: {}, raw: 0, gzip: 0 };
  for (const f of files) {
    const data = fs.readFileSync(path.join(folder, f));
    const gz = zlib.gzipSync(data, { level: 9 }).length;
    out.files[f] = { raw: data.length, gzip: gz };
    out.raw += data.length;
    out.gzip += gz;
  }
  return out;
}

async function main() {
  const chromium = findChromium();
  if (!chromium || !fs.existsSync(path.join(folder, "cafe.wasm"))) {
    console.log("SKIP: needs Chromium and a web build (make web)");
    process.exit(77);
  }
  const size = transfer();
  for (const [f, v] of Object.entries(size.files))
    console.log(`transfer ${f}: ${(v.raw / MiB).toFixed(2)} MiB, gzip ${(v.gzip / MiB).toFixed(2)} MiB`);
  console.log(`transfer total gzip: ${(size.gzip / MiB).toFixed(2)} MiB (target 6 MiB)`);

  const loading = [], playing = [];
  let steady = null;
  for (let i = 0; i < loads; ++i) {
    // A fresh profile each time: nothing cached, no stored progress.
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "cafe-bench-"));
    const session = await launchPhone(chromium, folder, profile);
    try {
      const r = await openGame(session.page, session.url(""));
      if (r.phase !== "playing") throw new Error(`the game did not start (${r.phase})`);
      loading.push(r.marks.loading);
      playing.push(r.marks.playing);
      if (i === loads - 1) {
        await sleep(2000);  // past the first frames' shader compiles and uploads
        const from = await session.page.evaluate(() => performance.now());
        await sleep(steadySeconds * 1000);
        const frames = await session.page.evaluate((t) => window.cafe.frames.filter((f) => f.at >= t), from);
        const work = frames.map((f) => f.step + f.draw);
        const intervals = frames.slice(1).map((f, k) => f.at - frames[k].at);
        steady = {
          frames: frames.length, fps: frames.length / steadySeconds,
          stepMedian: median(frames.map((f) => f.step)), drawMedian: median(frames.map((f) => f.draw)),
          workMedian: median(work), workP95: quantile(work, 0.95),
          intervalMedian: median(intervals), intervalP95: quantile(intervals, 0.95),
        };
      }
    } finally {
      await session.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  }
  const ms = (x) => `${Math.round(x)} ms`;
  console.log(`loading screen after navigation: median ${ms(median(loading))} of ${loads} (target 1500 ms)`);
  console.log(`first frame of play after navigation: median ${ms(median(playing))} of ${loads} (target 3000 ms)`);
  console.log(`steady frames (${steady.frames} in ${steadySeconds} s): work median ${steady.workMedian.toFixed(1)} ms ` +
              `(step ${steady.stepMedian.toFixed(1)}, draw ${steady.drawMedian.toFixed(1)}), p95 ${steady.workP95.toFixed(1)} ms; ` +
              `interval median ${steady.intervalMedian.toFixed(1)} ms, p95 ${steady.intervalP95.toFixed(1)} ms (target 16.7 ms)`);
  console.log(JSON.stringify({ cores: os.cpus().length, transfer: size, loading, playing, steady }));
}

main().catch((e) => {
  console.error(e && e.stack || e);
  process.exit(1);
});
