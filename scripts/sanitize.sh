#!/usr/bin/env bash
# Builds the unit tests with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer in
# their own build folder and runs them. Any report fails the run: a memory fault or undefined
# behaviour stops the test at once, a leak fails it at exit. Suppressed leaks are only those of
# system libraries, listed with their reasons in scripts/lsan.supp.
#   SANITIZE_BUILD_DIR   the build folder (build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${SANITIZE_BUILD_DIR:-build-asan}
jobs=$(nproc)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMV_SANITIZE=ON \
  -DMV_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs" --target unit-tests

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" -L unit --output-on-failure -j "$jobs" --timeout 600
