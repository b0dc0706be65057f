#!/usr/bin/env bash
# The catalogues against the sources: the committed template must be the one the sources make
# now (no marked text missing, none left over), and every catalogue must be valid (msgfmt
# --check: its header, its plural forms, the same directives as the English text), merged with
# that template, and fully translated with nothing fuzzy.
# Usage: check-catalogues.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
po="$source_dir/po"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

cmake -DSOURCE_DIR="$source_dir" -DOUTPUT="$work/made.pot" -P "$po/MakeTemplate.cmake"
if ! diff -u "$po/manual-viewer.pot" "$work/made.pot" >"$work/template.diff"; then
  cat "$work/template.diff" >&2
  fail "po/manual-viewer.pot is not what the sources make: run the build's update-po target" \
       "and translate what it marks"
fi

while read -r lang; do
  case "$lang" in '' | '#'*) continue ;; esac
  file="$po/$lang.po"
  [ -f "$file" ] || { fail "po/LINGUAS names $lang, but there is no po/$lang.po"; continue; }
  msgfmt --check --check-accelerators=_ --output-file=/dev/null "$file" ||
    fail "po/$lang.po is not a valid catalogue"
  grep -q "^\"Language: $lang\\\\n\"$" "$file" || fail "po/$lang.po does not name its language $lang"
  # Each text of the template is in the catalogue, and each of the catalogue's in the template.
  msgcmp --use-fuzzy --use-untranslated "$file" "$work/made.pot" ||
    fail "po/$lang.po lacks texts of the template: run the build's update-po target"
  msgcmp --use-fuzzy --use-untranslated "$work/made.pot" "$file" 2>/dev/null ||
    fail "po/$lang.po holds texts the sources no longer have: run the build's update-po target"
  untranslated=$(msgattrib --untranslated --no-obsolete "$file" | grep -c '^msgid ' || true)
  fuzzy=$(msgattrib --only-fuzzy --no-obsolete "$file" | grep -c '^msgid ' || true)
  # The header is an entry of its own in both counts' output.
  [ "$untranslated" -le 0 ] || [ "$untranslated" -eq 1 ] ||
    fail "po/$lang.po has $((untranslated - 1)) untranslated texts"
  [ "$fuzzy" -le 1 ] || fail "po/$lang.po has $((fuzzy - 1)) fuzzy texts"
done <"$po/LINGUAS"
exit $status
