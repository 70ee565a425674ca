#!/usr/bin/env bash
# Starts Velmora's main job from an optimised build folder.
set -euo pipefail
build_dir=${1:-build}
echo "Velmora is built in $build_dir. The main job (the mesh benchmark driver on the sample model) is not built yet."
