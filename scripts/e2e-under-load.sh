#!/usr/bin/env bash
# Runs the test command's end-to-end tests once on the machine as it is, then three times in a row
# while every core is kept busy (stress-ng --cpu 0), and says how long each run took. It shows
# that the end-to-end tests wait for what they check instead of racing it; it is not part of
# scripts/test.sh, since it loads the whole machine for several minutes.
# Usage: scripts/e2e-under-load.sh [BUILD_FOLDER]   (default build-test, the test command's)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMV_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
logs=$(mktemp -d)
stress=""
stop_stress() { if [ -n "$stress" ]; then kill "$stress" 2>/dev/null || true; wait "$stress" 2>/dev/null || true; stress=""; fi; }
trap 'stop_stress; rm -rf "$logs"' EXIT

status=0
# Usage: run NAME: the e2e tests with the test command's options; prints their time and result.
run() {
  local start tenths log="$logs/$1.log"
  start=$(date +%s%N)
  if ctest --test-dir "$build" -L e2e -j "$jobs" --timeout 600 --output-on-failure >"$log" 2>&1; then
    tenths=$((($(date +%s%N) - start) / 100000000))
    printf '%-8s passed in %4d.%d s (%s)\n' "$1" $((tenths / 10)) $((tenths % 10)) \
      "$(grep -o '[0-9]* tests failed out of [0-9]*' "$log")"
  else
    tenths=$((($(date +%s%N) - start) / 100000000))
    printf '%-8s FAILED in %4d.%d s\n' "$1" $((tenths / 10)) $((tenths % 10))
    sed -n '/The following tests FAILED/,$p' "$log"
    cp "$log" "$build/e2e-under-load-$1.log"
    echo "(full output in $build/e2e-under-load-$1.log)"
    status=1
  fi
}

run idle
stress-ng --cpu 0 --quiet &
stress=$!
sleep 2  # every worker up and spinning
for round in 1 2 3; do
  run "loaded-$round"
done
stop_stress
exit $status
