#!/usr/bin/env bash
# Starts Velmora's main job from an optimised build folder: until the main window exists, the mesh
# benchmark driver on the bundled sample model. Paths are taken from the repository's root.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
driver="$build_dir/bench/velmora-meshbench"
if [[ ! -x "$driver" ]]; then
    echo "run-main.sh: $driver is not built (build with the benchmarks on)" >&2
    exit 1
fi
exec "$driver" res/samples/bracket.stl
