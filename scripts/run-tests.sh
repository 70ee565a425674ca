#!/usr/bin/env bash
# Runs every test of a sanitizer build under a private X server; any sanitizer report fails the run.
set -euo pipefail
build_dir=${1:-build-sanitize}
scripts=$(cd "$(dirname "$0")" && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build_dir"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)"
# The readers' fuzz targets, side by side for 30 s each, in their own clang build.
bash "$scripts/run-fuzz.sh" 30
