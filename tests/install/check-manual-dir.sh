#!/usr/bin/env bash
# What a vendor's manual folder does to the bundle: a folder with neither Help.html nor index.html
# stops the configure step with a message naming both, one with index.html alone is taken, and so
# is one of language folders (de/index.html) alone; hidden
# files and folders and Sphinx's doctree pickles are left out and everything else installed byte
# for byte; relative links that lead out of the folder are installed as what they lead to, links
# inside it stay links.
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
echo "<p>start</p>" >"$work/no help/start.html"
if configure "$work/b1" "$work/no help" >"$work/b1.log" 2>&1; then
  fail "a manual folder without Help.html or index.html configured"
fi
# CMake wraps its messages.
tr -s ' \n' '  ' <"$work/b1.log" | grep -q "has neither Help.html nor index.html" \
  || fail "the configure step does not say what is missing"

# A manual of language folders only, each with its start page, is taken.
mkdir -p "$work/languages/de" "$work/languages/pt_BR"
echo "<p>Start</p>" >"$work/languages/de/index.html"
echo "<p>Início</p>" >"$work/languages/pt_BR/Help.html"
configure "$work/b0" "$work/languages" >"$work/b0.log" 2>&1 \
  || fail "a manual of language folders did not configure: $(cat "$work/b0.log")"

manual="$work/vendor ü/Help"
mkdir -p "$manual/js" "$work/vendor ü/shared/lib"
# A start page of the name MkDocs, Doxygen and Sphinx write, and what tools leave beside the
# pages: hidden files and folders at any depth, Sphinx's doctrees kept hidden or in the output.
echo "<p>start</p>" >"$manual/index.html"
mkdir -p "$manual/.doctrees" "$manual/doctrees" "$manual/.git/objects" "$manual/js/.cache"
echo "config: 1" >"$manual/.buildinfo"
echo "pickle" >"$manual/.doctrees/index.doctree"
echo "pickle" >"$manual/.doctrees/environment.pickle"
echo "pickle" >"$manual/doctrees/index.doctree"
echo "pickle" >"$manual/doctrees/environment.pickle"
echo "object" >"$manual/.git/objects/ab"
echo "cache" >"$manual/js/.cache/x.js"
echo "hidden" >"$manual/js/.hidden.js"
ln -s ../../shared/shared.js "$manual/.doctrees/outside.js"
# Kept: names that only look like them, and bytes no text tool would keep as they are.
echo "<p>a dot inside</p>" >"$manual/page.v2.html"
echo "data" >"$manual/environment.pickle"
mkdir "$manual/empty"
printf 'bin\r\n\0\377ary\n\n' >"$manual/js/data.bin"
echo "var shared = 1;" >"$work/vendor ü/shared/shared.js"
echo "var lib = 1;" >"$work/vendor ü/shared/lib/lib.js"
ln -s ../../shared/shared.js "$manual/js/shared.js"
ln -s ../shared/lib "$manual/lib"
ln -s index.html "$manual/start.html"
configure "$work/b2" "$manual" >/dev/null
prefix="$work/prefix"
cmake --install "$work/b2" --prefix "$prefix" --component manual >/dev/null
help="$prefix/lib/manual-viewer/Help"
[ -f "$help/js/shared.js" ] && [ ! -L "$help/js/shared.js" ] || fail "js/shared.js is not a file"
grep -q "shared = 1" "$help/js/shared.js" || fail "js/shared.js lost its content"
[ -d "$help/lib" ] && [ ! -L "$help/lib" ] || fail "lib is not a folder"
grep -q "lib = 1" "$help/lib/lib.js" || fail "lib/lib.js lost its content"
[ "$(readlink "$help/start.html")" = index.html ] || fail "a link inside the manual was not kept"
left_out=$(cd "$help" && find . -mindepth 1 \( -name '.*' -o -name '*.doctree' -o -path '*doctrees/environment.pickle' \) -print)
[ -z "$left_out" ] || fail "the installed manual holds what its tool left for itself: $left_out"
[ ! -e "$help/doctrees" ] || fail "doctrees/, with nothing left in it, was installed"
[ -d "$help/empty" ] || fail "a folder the vendor left empty was not installed"
# Everything else is there as it is: the same files with the same bytes.
(cd "$manual" && find -L . -type f ! -path '*/.*' ! -name '*.doctree' \
   ! -path '*doctrees/environment.pickle' | sort) >"$work/expected"
(cd "$help" && find -L . -type f | sort) >"$work/installed"
diff "$work/expected" "$work/installed" || fail "the installed manual's files differ from the vendor's"
while IFS= read -r file; do
  cmp -s "$manual/$file" "$help/$file" || fail "$file changed on its way into the bundle"
done <"$work/expected"
echo "manual folder checks: ok"
