// web/serve.js as a browser meets it: precompressed copies sent with their encoding only to a
// request that accepts it, the file's own type kept, revalidation by ETag, nothing outside the folder.
//
//   node web/test/serve-test.js
"use strict";
const assert = require("assert");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { serve } = require("../serve");

function get(port, pathname, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get({ host: "127.0.0.1", port, path: pathname, headers }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on("error", reject);
  });
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "cafe-serve-"));
  const text = "var x = 1;\n".repeat(200);
  fs.writeFileSync(path.join(dir, "index.html"), "<!doctype html>");
  fs.writeFileSync(path.join(dir, "cafe.js"), text);
  fs.writeFileSync(path.join(dir, "cafe.js.gz"), zlib.gzipSync(text));
  fs.writeFileSync(path.join(dir, "cafe.js.br"), zlib.brotliCompressSync(text));
  fs.writeFileSync(path.join(dir, "cafe.wasm"), Buffer.from([0, 97, 115, 109]));
  fs.writeFileSync(path.join(dir, "cafe.wasm.gz"), zlib.gzipSync(Buffer.from([0, 97, 115, 109])));
  const server = await serve(dir, 0);
  const port = server.address().port;
  const failures = [];
  const cases = [
    // [what, path, request headers, expected status, expected encoding, expected type]
    ["no Accept-Encoding: the file itself", "/cafe.js", {}, 200, undefined, "text/javascript; charset=utf-8"],
    ["gzip accepted", "/cafe.js", { "accept-encoding": "gzip, deflate" }, 200, "gzip", "text/javascript; charset=utf-8"],
    ["Brotli preferred when both are accepted", "/cafe.js", { "accept-encoding": "gzip, deflate, br" }, 200, "br", "text/javascript; charset=utf-8"],
    ["a refused encoding (q=0) is not sent", "/cafe.js", { "accept-encoding": "br;q=0, gzip" }, 200, "gzip", "text/javascript; charset=utf-8"],
    ["no .br beside it: gzip", "/cafe.wasm", { "accept-encoding": "br, gzip" }, 200, "gzip", "application/wasm"],
    ["no copy beside it: as it is", "/", { "accept-encoding": "br, gzip" }, 200, undefined, "text/html; charset=utf-8"],
    ["outside the folder", "/..%2f..%2fetc%2fpasswd", {}, 403, undefined, undefined],
    ["a missing file", "/nothing.js", { "accept-encoding": "gzip" }, 404, undefined, undefined],
    ["a malformed escape", "/%E0%A4%A", {}, 400, undefined, undefined],
  ];
  try {
    for (const [what, pathname, headers, status, encoding, type] of cases) {
      try {
        const r = await get(port, pathname, headers);
        assert.strictEqual(r.status, status, "status");
        assert.strictEqual(r.headers["content-encoding"], encoding, "Content-Encoding");
        if (type) assert.strictEqual(r.headers["content-type"], type, "Content-Type");
        if (status === 200) {
          assert.strictEqual(r.headers.vary, "Accept-Encoding", "Vary");
          assert.strictEqual(Number(r.headers["content-length"]), r.body.length, "Content-Length");
          const body = encoding === "br" ? zlib.brotliDecompressSync(r.body) : encoding === "gzip" ? zlib.gunzipSync(r.body) : r.body;
          assert.deepStrictEqual(body, fs.readFileSync(path.join(dir, pathname === "/" ? "index.html" : pathname)), "body");
        }
        console.log(`ok   ${what}`);
      } catch (e) {
        failures.push(what);
        console.log(`FAIL ${what}: ${e.message}`);
      }
    }
    // Revalidation: the same ETag answers 304 with no body; the other encoding's ETag differs.
    const first = await get(port, "/cafe.js", { "accept-encoding": "gzip" });
    const again = await get(port, "/cafe.js", { "accept-encoding": "gzip", "if-none-match": first.headers.etag });
    const plain = await get(port, "/cafe.js", {});
    const ok = again.status === 304 && again.body.length === 0 && plain.headers.etag !== first.headers.etag &&
               first.headers["cache-control"] === "no-cache";
    console.log(`${ok ? "ok  " : "FAIL"} an unchanged file revalidates to 304, per encoding`);
    if (!ok) failures.push("revalidation");
  } finally {
    server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  process.exit(failures.length ? 1 : 0);
}

main().catch((e) => {
  console.log(`FAIL ${e.stack || e}`);
  process.exit(1);
});
