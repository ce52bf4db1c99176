// The last step of the browser build, over the finished folder (build/web):
// - writes sw.js from web/page/sw.js with this build's version (a hash of every file it keeps) and
//   each file's SHA-256, so a worker installs only a whole, matching set of files;
// - writes a precompressed .gz (and .br, when Debian's brotli is on the PATH) beside each file a
//   browser fetches, for web/serve.js to send as they are.
//
//   node web/tools/pack-page.js [--no-brotli] FOLDER [SW_TEMPLATE]
// (--no-brotli: .gz only, quicker, for a test's second build; stale .br files are removed.)
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { spawnSync } = require("child_process");

// What the worker keeps: the page (as "./" and by name), its program, data, manifests and icons.
const KEPT = ["index.html", "cafe.js", "cafe.wasm", "cafe.data", "manifest.en.webmanifest", "manifest.ru.webmanifest",
              "icon-192.png", "icon-512.png", "icon-maskable-192.png", "icon-maskable-512.png", "favicon-32.png"];
// Worth compressing: text and the program (PNG files are compressed already).
const COMPRESSED = /\.(html|js|wasm|data|webmanifest)$/;

function sha256(file) {
  return crypto.createHash("sha256").update(fs.readFileSync(file)).digest("hex");
}

function hasBrotli() {
  return spawnSync("brotli", ["--version"], { stdio: "ignore" }).status === 0;
}

function main() {
  const args = process.argv.slice(2);
  const noBrotli = args[0] === "--no-brotli";
  if (noBrotli) args.shift();
  const folder = args[0];
  const template = args[1] || path.join(__dirname, "..", "page", "sw.js");
  if (!folder) {
    console.error("usage: node web/tools/pack-page.js [--no-brotli] FOLDER [SW_TEMPLATE]");
    process.exit(2);
  }
  const missing = KEPT.filter((f) => !fs.existsSync(path.join(folder, f)));
  if (missing.length) {
    console.error(`pack-page: ${folder} lacks ${missing.join(", ")}`);
    process.exit(1);
  }
  const digests = {};
  for (const f of KEPT) digests[f] = sha256(path.join(folder, f));
  digests["./"] = digests["index.html"];
  const version = crypto.createHash("sha256").update(JSON.stringify(digests)).digest("hex").slice(0, 16);
  const source = fs.readFileSync(template, "utf8");
  if (!source.includes("\"@VERSION@\"") || !source.includes("\"@FILES@\"")) {
    console.error(`pack-page: ${template} has no "@VERSION@" or "@FILES@" to fill in`);
    process.exit(1);
  }
  const worker = source.replace("\"@VERSION@\"", JSON.stringify(version))
                       .replace("\"@FILES@\"", JSON.stringify(digests, null, 2));
  fs.writeFileSync(path.join(folder, "sw.js"), worker);

  const brotli = !noBrotli && hasBrotli();
  for (const f of [...KEPT, "sw.js"].filter((n) => COMPRESSED.test(n))) {
    const file = path.join(folder, f);
    const data = fs.readFileSync(file);
    fs.writeFileSync(file + ".gz", zlib.gzipSync(data, { level: 9 }));
    if (brotli) {
      const r = spawnSync("brotli", ["-f", "-q", "11", "-o", file + ".br", file]);
      if (r.status !== 0) {
        console.error(`pack-page: brotli failed on ${f}: ${r.stderr}`);
        process.exit(1);
      }
    } else {
      fs.rmSync(file + ".br", { force: true });  // never serve a stale one
    }
  }
  console.log(`pack-page: version ${version}, ${KEPT.length} files kept, .gz${brotli ? " and .br" : ""} written`);
}

main();
