#!/usr/bin/env bash
# clang-tidy over the project's own sources (not tests, not benchmarks) with the checks in
# .clang-tidy. Needs only a configured build folder for its compile database: nothing is compiled.
# A file found clean before with the same inputs is not checked again (scripts/tidy.py: the cache
# is kept outside the clone; CAFE_TIDY_CACHE=off checks every file).
# Exit 0 when nothing is found, 1 with the findings printed otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc)}"
BUILD=build/tidy
# GCC's precompiled headers mean nothing to clang: configure a database without them.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCAFE_PCH=OFF -DCAFE_BUILD_TESTS=OFF \
      -DCAFE_BUILD_BENCH=OFF >/dev/null
# The one header the build writes (the version and commit app/main.cpp names).
cmake --build "$BUILD" --target cafe_build_info >/dev/null
out="$BUILD/tidy.log"
status=0
mapfile -t files < <(find engine framework gameplay screens progression services effects scene app frontend -name '*.cpp' | sort)
JOBS="$JOBS" python3 scripts/tidy.py "$BUILD" "$out" "$BUILD/tidy.err" "${files[@]}" || status=$?
# The findings are the lines naming a file of ours with "warning:" or "error:" (clang-tidy also
# counts, on stderr, the warnings it read and filtered in system headers).
findings=$(grep -cE '^/.+:[0-9]+:[0-9]+: (warning|error):' "$out" || true)
if [[ "$findings" != 0 ]]; then
    grep -A3 -E '^/.+:[0-9]+:[0-9]+: (warning|error):' "$out" | head -400 || true
    echo "tidy: $findings findings (full log: $out)"
    exit 1
fi
if [[ "$status" != 0 ]]; then
    grep -v "warnings generated" "$BUILD/tidy.err" | head -50
    echo "tidy: clang-tidy failed (exit $status) without a finding; see $BUILD/tidy.err"
    exit 1
fi
echo "tidy: no findings"
