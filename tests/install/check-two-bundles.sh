#!/usr/bin/env bash
# Two products built from one checkout: the sample bundle of the build given, and a vendor's
# bundle with names and a release of its own (version, maintainer, description, homepage,
# developer, changelog, copyright and translated name, tests/install/vendor/) and a Sphinx-made
# manual (index.html as its start page, its doctrees in the output), built as the README's example
# builds it (Release). Both are installed into one prefix and, as .deb packages, into one system
# at once: they have no file in common, each passes the freedesktop validators and lintian, the
# vendor's package and its metadata are the vendor's release, and each opens its own manual in a
# window with its own caption and application id.
set -euo pipefail
source_dir=$1
build=$2
here=$(dirname "$(readlink -f "$0")")
source "$here/bundle-checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The vendor's manual, made by Sphinx as a vendor would.
mkdir -p "$work/acme source"
cat >"$work/acme source/conf.py" <<'PY'
project = "ACME Widget"
html_theme = "alabaster"
PY
printf 'ACME Widget Manual\n==================\n\n.. toctree::\n\n   setup\n\nThe widget.\n' \
  >"$work/acme source/index.rst"
printf 'Setting the widget up\n=====================\n\nPlug it in.\n' >"$work/acme source/setup.rst"
sphinx-build -q -b html "$work/acme source" "$work/acme manual"

# Its bundle, with every release field set, built as the README's example builds it (a Release
# build, whose debug package must still hold debug symbols); only the program, which brings what
# it installs.
vendor="$here/vendor"
acme_build="$work/acme build"
cmake -S "$source_dir" -B "$acme_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DMV_BUILD_TESTS=OFF -DMV_BUILD_BENCH=OFF -DMV_MANUAL_DIR="$work/acme manual" \
  -DMV_PACKAGE_NAME=acme-widget-manual -DMV_APP_ID=com.acme.WidgetManual \
  -DMV_PRODUCT_NAME="ACME Widget Manual" -DMV_PRODUCT_SUMMARY="Read the ACME widget's manual" \
  -DMV_CAPTION="ACME Widget Manual" -DMV_RELEASE_VERSION=2.1-1 \
  -DMV_MAINTAINER="ACME Widgets Ltd. <manuals@acme.example.com>" \
  -DMV_PACKAGE_SYNOPSIS="manual of the ACME widget" -DMV_DESCRIPTION_FILE="$vendor/description" \
  -DMV_HOMEPAGE=https://acme.example.com/widget -DMV_DEVELOPER_NAME="ACME Widgets Ltd." \
  -DMV_CHANGELOG="$vendor/changelog" -DMV_COPYRIGHT="$vendor/copyright" \
  -DMV_PRODUCT_TRANSLATIONS="$vendor/po" >/dev/null
cmake --build "$acme_build" --target manual-viewer -j 6 >/dev/null

# What each installs on its own, then both into one prefix.
files() { (cd "$1" && find . ! -type d | sort); }
for b in "$build" "$acme_build"; do
  cmake --install "$b" --prefix "$work/alone/$(basename "$b")" >/dev/null
done
files "$work/alone/$(basename "$build")" >"$work/sample.files"
files "$work/alone/acme build" >"$work/acme.files"
common=$(comm -12 "$work/sample.files" "$work/acme.files")
[ -z "$common" ] || fail "the two bundles install the same files: $common"
prefix="$work/one prefix ü"
cmake --install "$build" --prefix "$prefix" >/dev/null
cmake --install "$acme_build" --prefix "$prefix" >/dev/null
[ "$(files "$prefix" | wc -l)" -eq $(($(wc -l <"$work/sample.files") + $(wc -l <"$work/acme.files"))) ] \
  || fail "the prefix does not hold both bundles' files"

# Each bundle's desktop files, valid and naming it, in German too.
# Usage: check_desktop ROOT PREFIX ID COMMAND NAME GERMAN_NAME
check_desktop() {
  local desktop="$1$2/share/applications/$3.desktop" metainfo="$1$2/share/metainfo/$3.metainfo.xml"
  desktop-file-validate "$desktop"
  appstreamcli validate --no-net "$metainfo" >/dev/null || appstreamcli validate --no-net "$metainfo"
  if [ -z "$1" ]; then
    check_exec "$desktop" "$2/bin/$4"
  else
    # GLib reads no entry whose command is not there: the system's is only under ROOT.
    grep -qx "Exec=$2/bin/$4 %u" "$desktop" || fail "$desktop does not start $4"
  fi
  grep -qx "Name=$5" "$desktop" || fail "$desktop does not name $5"
  grep -qx "Name\[de\]=$6" "$desktop" || fail "$desktop does not name $6 in German"
  grep -qF "<name xml:lang=\"de\">$6</name>" "$metainfo" || fail "$metainfo does not name $6 in German"
  grep -qx "Icon=$3" "$desktop" && grep -qx "StartupWMClass=$3" "$desktop" \
    || fail "$desktop does not name its icon and windows by $3"
  grep -qF "<name>$5</name>" "$metainfo" && grep -qF "<id>$3</id>" "$metainfo" \
    || fail "$metainfo does not name $5 by $3"
  [ -f "$1$2/share/icons/hicolor/scalable/apps/$3.svg" ] || fail "no icon named $3"
}
check_desktop "" "$prefix" org.manualviewer.Viewer manual-viewer "User's Manual" Benutzerhandbuch
check_desktop "" "$prefix" com.acme.WidgetManual acme-widget-manual "ACME Widget Manual" \
  ACME-Widget-Handbuch
check_manual_page "$prefix/share/man/man1/acme-widget-manual.1.gz" acme-widget-manual 2.1-1 2026-12-11
check_version "$prefix/bin/acme-widget-manual" acme-widget-manual 2.1-1

# The vendor's release in their metadata: the rest of their translations, their developer, web
# page, description and release.
metainfo="$prefix/share/metainfo/com.acme.WidgetManual.metainfo.xml"
desktop="$prefix/share/applications/com.acme.WidgetManual.desktop"
for line in "Name[fa]=راهنمای ابزارک ACME" "Comment[de]=Das Handbuch des ACME-Widgets lesen" \
            "Name[it]=Manuale del widget ACME" "Comment=Read the ACME widget's manual"; do
  grep -qxF "$line" "$desktop" || fail "$desktop lacks $line"
done
for element in '<summary xml:lang="fa">خواندن راهنمای ابزارک ACME</summary>' \
               '<developer_name>ACME Widgets Ltd.</developer_name>' \
               '<url type="homepage">https://acme.example.com/widget</url>' \
               '<release version="2.1-1" date="2026-12-11"/>' \
               "<p xml:lang=\"de\">Das Handbuch des ACME-Widgets, mit seiner Einrichtung und seinem täglichen Gebrauch.</p>"; do
  grep -qF "$element" "$metainfo" || fail "$metainfo lacks $element"
done
! grep -q "manual viewer developers\|small viewer" "$metainfo" || fail "$metainfo still names the viewer's"

# Both as packages: no path in common, lintian with nothing to say but the Sphinx manual's
# inherent tags (README), and installed into one system at once, where dpkg refuses a package
# that would overwrite another's file.
for b in "$build" "$acme_build"; do
  (cd "$work" && cpack --config "$b/CPackConfig.cmake" -G DEB -B "$work/deb" >/dev/null)
done
debs=("$work"/deb/*.deb)
[ ${#debs[@]} -eq 4 ] || fail "expected four packages, got: ${debs[*]}"
for deb in "${debs[@]}"; do dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$deb.files"; done
common=$(sort "$work"/deb/*.files | uniq -d)
[ -z "$common" ] || fail "the packages hold the same paths: $common"
# The vendor's package is their release: its fields, its changelog (under Debian's name for a
# version with a revision) and its copyright with their paragraphs for the manual's files.
acme_deb=$(ls "$work"/deb/acme-widget-manual_*.deb)
acme_dbgsym=$(ls "$work"/deb/acme-widget-manual-dbgsym_*.deb)
info=$(dpkg-deb -I "$acme_deb")
for line in "Version: 2.1-1" "Maintainer: ACME Widgets Ltd. <manuals@acme.example.com>" \
            "Description: manual of the ACME widget" \
            " The manual of the ACME widget, with its set-up and its daily use." " ." \
            " Every page of it in one window, opened at the topic the widget's" \
            "Homepage: https://acme.example.com/widget"; do
  grep -qxF " $line" <<<"$info" || fail "dpkg-deb -I does not show: $line"$'\n'"$info"
done
[ "$(dpkg-deb -f "$acme_dbgsym" Depends)" = "acme-widget-manual (= 2.1-1)" ] \
  || fail "the vendor's debug package does not depend on its version"
acme_root="$work/acme root"
dpkg-deb -x "$acme_deb" "$acme_root"
dpkg-deb -x "$acme_dbgsym" "$acme_root"
doc="$acme_root/usr/share/doc/acme-widget-manual"
[ ! -e "$doc/changelog.gz" ] || fail "a version with a revision has changelog.gz, not changelog.Debian.gz"
gzip -cd "$doc/changelog.Debian.gz" | cmp -s - "$vendor/changelog" \
  || fail "the package's changelog is not the vendor's"
grep -qxF "Files: Help/_static/*" "$doc/copyright" && grep -qxF "Files: Help/*" "$doc/copyright" \
  || fail "the copyright file does not name the vendor's files of the manual"
grep -qF " The ACME widget's manual may be read, printed and passed on together with" "$doc/copyright" \
  && grep -qxF "License: BSD-2-clause" "$doc/copyright" || fail "the copyright file lacks the vendor's licences"
! grep -q "sample/Help" "$doc/copyright" || fail "the copyright file still names the sample manual"
[ "$(grep -c '^Files: \*$' "$doc/copyright")" -eq 1 ] \
  || fail "the vendor's 'Files: *' was not put under Help/"
# Built as Release, the stripped program's symbols are all in its debug package.
check_split "$acme_root/usr/lib/acme-widget-manual/acme-widget-manual" "$acme_root/usr/lib/debug"
check_lintian "" "$work"/deb/manual-viewer_*.deb "$work"/deb/manual-viewer-dbgsym_*.deb
check_lintian "embedded-javascript-library image-file-in-usr-lib" \
  "$work"/deb/acme-widget-manual_*.deb "$work"/deb/acme-widget-manual-dbgsym_*.deb
system="$work/system"
mkdir -p "$system/var/lib/dpkg/updates" "$system/var/lib/dpkg/info"
touch "$system/var/lib/dpkg/status"
# The libraries they depend on are the real system's, not this private one's.
dpkg --root="$system" --force-not-root --force-depends --force-script-chrootless \
  --log=/dev/null -i "${debs[@]}" >"$work/dpkg.log" 2>&1 \
  || { cat "$work/dpkg.log" >&2; fail "the four packages do not install together"; }
for package in manual-viewer acme-widget-manual manual-viewer-dbgsym acme-widget-manual-dbgsym; do
  dpkg --root="$system" -s "$package" | grep -qx 'Status: install ok installed' \
    || fail "$package is not installed"
done
check_desktop "$system" /usr org.manualviewer.Viewer manual-viewer "User's Manual" Benutzerhandbuch
check_desktop "$system" /usr com.acme.WidgetManual acme-widget-manual "ACME Widget Manual" \
  ACME-Widget-Handbuch

# Each opens its own manual, from the prefix and from the system.
export MV_EXECUTABLE="$build/app/manual-viewer"
python3 "$here/opens_own_manual.py" "User's Manual" org.manualviewer.Viewer \
  "$prefix/bin/manual-viewer" "$system/usr/bin/manual-viewer"
python3 "$here/opens_own_manual.py" "ACME Widget Manual" com.acme.WidgetManual \
  "$prefix/bin/acme-widget-manual" "$system/usr/bin/acme-widget-manual"
echo "two bundles side by side: ok"
