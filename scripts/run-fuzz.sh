#!/usr/bin/env bash
# Runs the readers' fuzz targets (libFuzzer, with AddressSanitizer and UndefinedBehavior-
# Sanitizer) side by side for a fixed time each, seeded from the test fixtures; any finding
# fails the run and leaves the input under findings/. The targets come from the sanitizer
# build the tests use, which is configured and built here when it is not yet.
# Usage: run-fuzz.sh [seconds per target, default 30] [build folder, default build-sanitize]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build=${2:-$root/build-sanitize}
fuzz="$build/fuzz-run"

[ -f "$build/build.ninja" ] || bash "$root/scripts/configure-sanitize.sh" "$build"
targets=()
for source in "$root"/fuzz/*Fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
cmake --build "$build" --target WriteFuzzSeeds "${targets[@]}" >"$fuzz.build.log" 2>&1 \
  || { tail -50 "$fuzz.build.log"; exit 1; }

seeds="$fuzz/seeds"
rm -rf "$seeds" "$fuzz/scratch"
mkdir -p "$fuzz/corpus" "$fuzz/findings" "$fuzz/scratch" "$fuzz/data"
"$build/fuzz/WriteFuzzSeeds" "$seeds"

# Inputs go to scratch files there; the file layer's log goes to a folder of the run.
export TMPDIR="$fuzz/scratch" XDG_DATA_HOME="$fuzz/data"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
pids=()
for name in "${targets[@]}"; do
  mkdir -p "$fuzz/corpus/$name"
  # A target's own dictionary (named without "Fuzz") where it has one.
  dict="$root/fuzz/${name%Fuzz}.dict"
  [ -f "$dict" ] || dict="$root/fuzz/StlText.dict"
  "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -dict="$dict" -artifact_prefix="$fuzz/findings/$name-" \
    "$fuzz/corpus/$name" "$seeds/$name" >"$fuzz/$name.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  name=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz $name: nothing found in ${seconds} s ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$fuzz/$name.log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz $name: FOUND A FAULT (input under $fuzz/findings/)"
    tail -60 "$fuzz/$name.log"
    status=1
  fi
done
exit $status
