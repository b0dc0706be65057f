#!/usr/bin/env bash
# What a vendor's manual folder does to the bundle: a folder without Help.html stops the configure
# step with a message saying so; relative links that lead out of the folder are installed as what
# they lead to, links inside it stay links.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
configure() {
  cmake -S "$source_dir" -B "$1" -G Ninja -DMV_BUILD_TESTS=OFF -DMV_BUILD_BENCH=OFF \
    -DMV_MANUAL_DIR="$2"
}

mkdir -p "$work/no help"
echo "<p>index</p>" >"$work/no help/index.html"
if configure "$work/b1" "$work/no help" >"$work/b1.log" 2>&1; then
  fail "a manual folder without Help.html configured"
fi
grep -q "has no Help.html" "$work/b1.log" || fail "the configure step does not say what is missing"

manual="$work/vendor ü/Help"
mkdir -p "$manual/js" "$work/vendor ü/shared/lib"
echo "<p>start</p>" >"$manual/Help.html"
echo "var shared = 1;" >"$work/vendor ü/shared/shared.js"
echo "var lib = 1;" >"$work/vendor ü/shared/lib/lib.js"
ln -s ../../shared/shared.js "$manual/js/shared.js"
ln -s ../shared/lib "$manual/lib"
ln -s Help.html "$manual/start.html"
configure "$work/b2" "$manual" >/dev/null
prefix="$work/prefix"
cmake --install "$work/b2" --prefix "$prefix" --component manual >/dev/null
help="$prefix/lib/manual-viewer/Help"
[ -f "$help/js/shared.js" ] && [ ! -L "$help/js/shared.js" ] || fail "js/shared.js is not a file"
grep -q "shared = 1" "$help/js/shared.js" || fail "js/shared.js lost its content"
[ -d "$help/lib" ] && [ ! -L "$help/lib" ] || fail "lib is not a folder"
grep -q "lib = 1" "$help/lib/lib.js" || fail "lib/lib.js lost its content"
[ "$(readlink "$help/start.html")" = Help.html ] || fail "a link inside the manual was not kept"
echo "manual folder checks: ok"
