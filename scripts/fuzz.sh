#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build/fuzz and runs each for FUZZ_SECONDS
# (default 60) on a copy of its corpus in tests/fuzz/<target>/. FUZZ_TARGETS picks some of them
# (default: all); FUZZ_JOBS runs that many targets at once (default 1); FUZZ_MERGE=1 adds the new
# inputs that reach new code back into tests/fuzz/<target>/ (minimised by libFuzzer's merge).
# A fault found is kept as build/fuzz/crashes/<target>-crash-<sha1>; the script then exits 1.
# The last lines are a table of executions per second per target.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${FUZZ_SECONDS:-60}
JOBS=${FUZZ_JOBS:-1}
BUILD=build/fuzz
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is needed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCAFE_FUZZ=ON -DCAFE_BUILD_TESTS=OFF -DCAFE_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "${FUZZ_BUILD_JOBS:-4}"

read -r -a ALL < "$BUILD/fuzz-targets.txt"
read -r -a TARGETS <<< "${FUZZ_TARGETS:-${ALL[*]}}"
mkdir -p "$BUILD/crashes" "$BUILD/logs"

run_one() {
  local t=$1
  local corpus="$BUILD/corpus/$t"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  cp -r "tests/fuzz/$t/." "$corpus/"
  # Leaks are left to the sanitizer builds' tests: at exit they would count the singletons.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$BUILD/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$BUILD/crashes/$t-" "$corpus" >"$BUILD/logs/$t.log" 2>&1
  local rc=$?
  if [ "${FUZZ_MERGE:-0}" = 1 ] && [ $rc -eq 0 ]; then
    "$BUILD/fuzz/fuzz_$t" -merge=1 "tests/fuzz/$t" "$corpus" >>"$BUILD/logs/$t.log" 2>&1 || true
  fi
  return $rc
}

failed=()
pids=()
names=()
for t in "${TARGETS[@]}"; do
  if [ ! -x "$BUILD/fuzz/fuzz_$t" ]; then
    echo "fuzz: no target $t (targets: ${ALL[*]})" >&2
    exit 2
  fi
  echo "fuzz: $t for ${SECONDS_EACH}s"
  run_one "$t" &
  pids+=($!)
  names+=("$t")
  if [ ${#pids[@]} -ge "$JOBS" ]; then
    wait "${pids[0]}" || failed+=("${names[0]}")
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed+=("${names[$i]}")
done

printf '\n%-18s %12s %10s %8s\n' target "execs/s" runs corpus
for t in "${TARGETS[@]}"; do
  log="$BUILD/logs/$t.log"
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  files=$(find "$BUILD/corpus/$t" -type f | wc -l)
  printf '%-18s %12s %10s %8s\n' "$t" "${rate:-?}" "${runs:-?}" "$files"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: faults found by ${failed[*]}: see $BUILD/logs/ and $BUILD/crashes/" >&2
  exit 1
fi
