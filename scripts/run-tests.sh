#!/usr/bin/env bash
# Configures and builds the sanitizer build, runs every test under a private X server (any
# sanitizer report fails the run), then the readers' fuzz targets for 30 s each. Ends with one
# line of how long each phase took, so a phase that grows is seen early.
# Usage: run-tests.sh [build folder, default build-sanitize]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-sanitize}
jobs=${JOBS:-$(nproc)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Screenshots of the widget tests, for a person to look at after the run.
export VELMORA_SCREENSHOT_DIR=${VELMORA_SCREENSHOT_DIR:-$build/screenshots}

phases=()
phase() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  phases+=("$name $((SECONDS - start)) s")
}
report() { echo "phases: ${phases[*]:-none} (total $SECONDS s)"; }
trap report EXIT

phase configure bash "$root/scripts/configure-sanitize.sh" "$build"
phase build cmake --build "$build" -j "$jobs"
# -noreset: the X server would otherwise reset whenever its last client left, and a test
# connecting during that reset fails to start.
phase tests bash -c "cd '$build' && xvfb-run -a -s '-screen 0 1280x1024x24 -noreset' ctest --output-on-failure -j '$jobs'"
phase fuzz bash "$root/scripts/run-fuzz.sh" 30 "$build"
