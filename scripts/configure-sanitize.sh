#!/usr/bin/env bash
# Configures the sanitizer build that the tests and the fuzz targets share: clang with
# AddressSanitizer and UndefinedBehaviorSanitizer, Ninja, no benchmarks.
# Usage: configure-sanitize.sh [build folder, default build-sanitize]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-sanitize}
mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON \
  -DVELMORA_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >"$build/configure.log" 2>&1 \
  || { cat "$build/configure.log"; exit 1; }
