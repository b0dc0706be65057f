#!/usr/bin/env bash
# Installs what is missing, builds the viewer, and opens it on the sample manual in sample/Help.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMV_BUILD_TESTS=OFF -DMV_BUILD_BENCH=OFF
cmake --build build --target manual-viewer
exec build/app/manual-viewer "$@"
