// Serves a folder (default build/web) on 127.0.0.1 for a browser: `node web/serve.js [folder] [port]`.
// Port 0 picks a free one. Used by `make web-serve`, the browser test and the benchmark. Only files
// under the folder are served; no listing.
//
// As a phone would be served: a file with a precompressed copy beside it (name.br, name.gz, written
// by the build) is sent as that copy with its Content-Encoding when the request accepts it (Brotli
// first), with Vary: Accept-Encoding. The names carry no version, so every answer is "no-cache"
// (kept, but asked again each time) with an ETag that turns an unchanged file into a 304; the
// service worker is what keeps the game for offline play.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".png": "image/png", ".json": "application/json",
  ".webmanifest": "application/manifest+json",
};

// The encodings a request accepts (a q of 0 refuses one).
function accepted(header) {
  const out = new Set();
  for (const part of String(header || "").split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    if (name && !(q && Number(q.slice(2)) === 0)) out.add(name);
  }
  return out;
}

// The file to send for `file` given what the request accepts: [path, encoding or null].
function variant(file, acceptEncoding) {
  const ok = accepted(acceptEncoding);
  for (const [encoding, suffix] of [["br", ".br"], ["gzip", ".gz"]])
    if ((ok.has(encoding) || ok.has("*")) && fs.existsSync(file + suffix)) return [file + suffix, encoding];
  return [file, null];
}

function serve(folder, port, host = "127.0.0.1") {
  const root = path.resolve(folder);
  const server = http.createServer((req, res) => {
    if (req.method !== "GET" && req.method !== "HEAD") { res.writeHead(405, { Allow: "GET, HEAD" }).end(); return; }
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    let file = path.normalize(path.join(root, pathname));
    if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403).end(); return; }
    if (pathname.endsWith("/")) file = path.join(file, "index.html");
    const [sent, encoding] = variant(file, req.headers["accept-encoding"]);
    fs.stat(sent, (err, st) => {
      if (err || !st.isFile()) { res.writeHead(404).end("not found"); return; }
      const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}${encoding ? "-" + encoding : ""}"`;
      const headers = {
        "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache", ETag: etag, Vary: "Accept-Encoding",
      };
      if (encoding) headers["Content-Encoding"] = encoding;
      if (req.headers["if-none-match"] === etag) { res.writeHead(304, headers).end(); return; }
      headers["Content-Length"] = st.size;
      res.writeHead(200, headers);
      if (req.method === "HEAD") { res.end(); return; }
      fs.createReadStream(sent).pipe(res);
    });
  });
  return new Promise((resolve) => server.listen(port, host, () => resolve(server)));
}

module.exports = { serve, accepted };

if (require.main === module) {
  const folder = process.argv[2] || "build/web";
  const port = Number(process.argv[3] || 8080);
  if (!fs.existsSync(path.join(folder, "index.html"))) {
    console.error(`serve: no ${folder}/index.html; build it first with \`make web\``);
    process.exit(1);
  }
  serve(folder, port).then((s) => console.log(`serving ${folder} on http://127.0.0.1:${s.address().port}/`));
}
