#!/usr/bin/env python3
"""Runs clang-tidy over the given sources in parallel, skipping a file whose last check was clean
and whose inputs are the same now.

A file's inputs are: its compile command, the text the preprocessor makes of it (every header it
includes, as GCC sees them with the same flags), the checks' configuration and clang-tidy's version.
The source folder's own path is taken out of both, so a clone elsewhere hits the same entries. Only
clean results are kept (an empty file named by the key): a file with a finding or a failure is
checked again every time, so nothing is ever hidden.

Usage: tidy.py BUILD_DIR LOG ERR FILE... ; the cache folder is $CAFE_TIDY_CACHE, else
$XDG_CACHE_HOME/cafe/tidy, else ~/.cache/cafe/tidy; CAFE_TIDY_CACHE=off checks everything.
Prints how many files were checked and how many were known clean; exits 1 if clang-tidy did.
"""
import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys


def cache_dir():
    configured = os.environ.get("CAFE_TIDY_CACHE")
    if configured == "off":
        return None
    if configured:
        return configured
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "cafe", "tidy")


def preprocessed(entry):
    """The preprocessor's output for one compile entry, or None when it cannot be made."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out = []
    skip = False
    for a in args:  # drop the output file: -E writes to stdout
        if skip:
            skip = False
            continue
        if a == "-o":
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD") or a.startswith("-MF") or a.startswith("-MT") or a.startswith("-MQ"):
            if a in ("-MF", "-MT", "-MQ"):
                skip = True
            continue
        out.append(a)
    try:
        result = subprocess.run(out + ["-E"], cwd=entry["directory"], capture_output=True, check=False)
    except OSError:
        return None
    return result.stdout if result.returncode == 0 else None


def main():
    build, log, err, files = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    root = os.path.realpath(os.getcwd())
    jobs = int(os.environ.get("JOBS") or os.cpu_count() or 2)
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = {os.path.realpath(os.path.join(e["directory"], e["file"])): e for e in json.load(f)}
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True, check=True).stdout
    with open(".clang-tidy", "rb") as f:
        config = f.read()
    cache = cache_dir()
    if cache:
        os.makedirs(cache, exist_ok=True)

    def key_of(path):
        entry = entries.get(os.path.realpath(path))
        if entry is None or cache is None:
            return None
        text = preprocessed(entry)
        if text is None:
            return None
        h = hashlib.sha256()
        for part in (version, config, path.encode(), json.dumps(entry.get("arguments") or entry["command"]).encode()):
            h.update(part.replace(root.encode(), b"@ROOT"))
            h.update(b"\0")
        h.update(text.replace(root.encode(), b"@ROOT"))
        return h.hexdigest()

    def check(path):
        key = key_of(path)
        if key and os.path.exists(os.path.join(cache, key)):
            return path, True, 0, b"", b""
        result = subprocess.run(["clang-tidy", "-p", build, "--quiet", path], capture_output=True, check=False)
        clean = result.returncode == 0 and b"warning:" not in result.stdout and b"error:" not in result.stdout
        if key and clean:
            with open(os.path.join(cache, key), "wb"):
                pass
        return path, False, result.returncode, result.stdout, result.stderr

    status = 0
    known = 0
    with open(log, "wb") as out, open(err, "wb") as errs, \
            concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for path, cached, code, stdout, stderr in pool.map(check, files):
            known += cached
            out.write(stdout)
            errs.write(stderr)
            if code != 0:
                status = 1
    print(f"tidy: {len(files) - known} files checked, {known} known clean from the cache")
    return status


if __name__ == "__main__":
    sys.exit(main())
