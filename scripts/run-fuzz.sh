#!/usr/bin/env bash
# Builds the readers' fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehavior-
# Sanitizer) in a build folder of their own, seeds them from the test fixtures and runs them side
# by side for a fixed time each; any finding fails the run and leaves the input under findings/.
# Usage: run-fuzz.sh [seconds per target, default 30] [build folder, default build-fuzz]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build=${2:-$root/build-fuzz}
jobs=${JOBS:-$(nproc)}

mkdir -p "$build"
cmake -S "$root" -B "$build" -DVELMORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >"$build/configure.log" 2>&1 \
  || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 || { tail -50 "$build/build.log"; exit 1; }

seeds="$build/seeds"
rm -rf "$seeds" "$build/scratch"
mkdir -p "$build/corpus" "$build/findings" "$build/scratch" "$build/data"
"$build/fuzz/WriteFuzzSeeds" "$seeds"

# Inputs go to scratch files there; the file layer's log goes to a folder of the build.
export TMPDIR="$build/scratch" XDG_DATA_HOME="$build/data"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
pids=()
targets=()
for target in "$build"/fuzz/*Fuzz; do
  name=$(basename "$target")
  mkdir -p "$build/corpus/$name"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -dict="$root/fuzz/StlText.dict" -artifact_prefix="$build/findings/$name-" \
    "$build/corpus/$name" "$seeds/$name" >"$build/$name.log" 2>&1 &
  pids+=($!)
  targets+=("$name")
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${targets[$i]}: nothing found in ${seconds} s ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/${targets[$i]}.log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz ${targets[$i]}: FOUND A FAULT (input under $build/findings/)"
    tail -60 "$build/${targets[$i]}.log"
    status=1
  fi
done
exit $status
