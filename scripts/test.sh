#!/usr/bin/env bash
# Installs what is missing, builds everything warning-free (also as a Release build), checks the
# sources with clang-tidy, and runs every test: the unit tests
# under the sanitizers, each fuzzer for a bounded time, then the unit tests on the recording
# backend, the install checks and the end-to-end tests of the real program under Xvfb and under
# a headless Wayland compositor. Every part runs even when an earlier one fails; the main test
# run comes last so its summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMV_WERROR=ON
cmake --build build-test -j "$jobs"
status=0
scripts/tidy.sh build-test || status=1
# The optimised build type warns about things the one above does not (its inliner sees more), so
# it is built too, with warnings as errors; its tests are the same code and do not run again.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMV_WERROR=ON -DMV_BUILD_BENCH=OFF
cmake --build build-release -j "$jobs" || status=1
scripts/sanitize.sh || status=1
scripts/fuzz.sh || status=1
ctest --test-dir build-test --output-on-failure -j "$jobs" --timeout 600 || status=1
exit $status
