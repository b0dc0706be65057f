#!/usr/bin/env bash
# Runs clang-tidy with the repo's .clang-tidy on every C++ source of the project that a build
# compiles (its compile_commands.json), the project's own headers included. Any diagnostic fails
# the run, so a new finding is met where it was written, not noticed later.
#   scripts/tidy.sh [BUILD_DIR]   (build-test by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy.sh: $build has no compile_commands.json; configure it first" >&2
  exit 2
fi
root=$PWD
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The project's folders only: sources generated into the build folder (the embedded files) are
# data, and the fuzzers are built by clang with flags of their own.
sources="^$root/(app|window|controls|platform|reader|assets|tools|tests|bench)/.*\\.cpp$"
# Without colours (run-clang-tidy asks for them), so the diagnostics can be read by pattern.
run-clang-tidy-14 -p "$build" -quiet -j "$(nproc)" "$sources" 2>&1 |
  sed -e 's/\x1b\[[0-9;]*m//g' >"$log" || true
# clang-tidy itself exits 0 on warnings; the diagnostics in its output are what count.
if grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$log" >/dev/null; then
  grep -E -A3 '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$log"
  echo "tidy.sh: clang-tidy found the diagnostics above" >&2
  exit 1
fi
if grep -E '^(Error|error:)' "$log" >/dev/null; then
  cat "$log"
  echo "tidy.sh: clang-tidy could not read every source" >&2
  exit 1
fi
echo "tidy.sh: clang-tidy clean on $(grep -c '"file"' "$build/compile_commands.json") units"
