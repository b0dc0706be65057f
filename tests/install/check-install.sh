#!/usr/bin/env bash
# Installs the bundle into a temporary prefix and checks what a vendor and a desktop get: the
# executable beside its Help folder, the command in bin with its manual page, and a desktop entry,
# icons and metadata that pass the freedesktop validators. Then builds the .deb and checks what it
# holds: Debian's hardening, and lintian with nothing to say beyond what the README explains.
set -euo pipefail
build=$1
here=$(dirname "$(readlink -f "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/pre fix ü"
cmake --install "$build" --prefix "$prefix" >/dev/null

id=org.manualviewer.Viewer
source "$here/bundle-checks.sh"
[ -x "$prefix/lib/manual-viewer/manual-viewer" ] || fail "no executable in lib/manual-viewer"
[ -f "$prefix/lib/manual-viewer/Help/Help.html" ] || fail "no Help/Help.html beside it"
[ "$(readlink -f "$prefix/bin/manual-viewer")" = "$(readlink -f "$prefix/lib/manual-viewer/manual-viewer")" ] \
  || fail "bin/manual-viewer does not lead to the bundle"
for size in 16 24 32 48; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || fail "no ${size}px icon"
  [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png is not ${size}x${size}"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
desktop="$prefix/share/applications/$id.desktop"
desktop-file-validate "$desktop"
check_exec "$desktop" "$prefix/bin/manual-viewer"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
# The catalogues where gettext looks, and the desktop entry and metadata with their translations.
for lang in de fa; do
  [ -f "$prefix/share/locale/$lang/LC_MESSAGES/manual-viewer.mo" ] || fail "no $lang catalogue"
done
grep -q '^Name\[fa\]=' "$desktop" || fail "the desktop entry has no Persian name"
grep -q 'xml:lang="de"' "$prefix/share/metainfo/$id.metainfo.xml" || fail "the metadata is English only"
check_manual_page "$prefix/share/man/man1/manual-viewer.1.gz" manual-viewer 1.0.0 2026-12-20
check_version "$prefix/bin/manual-viewer" manual-viewer 1.0.0

check_split "$prefix/lib/manual-viewer/manual-viewer" "$prefix/lib/debug"

# The packages of the sample bundle: the viewer and its debug symbols.
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/manual-viewer_*.deb)
dbgsym=$(ls "$work"/deb/manual-viewer-dbgsym_*.deb)
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/manual-viewer ./usr/lib/manual-viewer/manual-viewer \
            ./usr/lib/manual-viewer/Help/Help.html ./usr/share/applications/$id.desktop \
            ./usr/share/doc/manual-viewer/copyright ./usr/share/doc/manual-viewer/changelog.gz \
            ./usr/share/locale/fa/LC_MESSAGES/manual-viewer.mo \
            ./usr/share/man/man1/manual-viewer.1.gz; do
  grep -qF " $path" <<<"$contents" || fail "the package lacks $path"
done
dpkg-deb -f "$deb" Depends | grep -q libwebkit2gtk-4.1 || fail "the package does not depend on WebKitGTK"
[ "$(dpkg-deb -f "$dbgsym" Depends)" = "manual-viewer (= $(dpkg-deb -f "$deb" Version))" ] \
  || fail "the debug package does not depend on its viewer's version"
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -x "$dbgsym" "$work/root"
check_split "$work/root/usr/lib/manual-viewer/manual-viewer" "$work/root/usr/lib/debug"
check_copyright "$work/root/usr/share/doc/manual-viewer/copyright" \
  app/main.cpp=LicenseRef-proprietary sample/Help/Help.html=LicenseRef-proprietary
gzip -cd "$work/root/usr/share/doc/manual-viewer/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$(dpkg-deb -f "$deb" Version)" ] \
  || fail "the changelog's latest entry is not the package's version"
check_hardening "$build" "$work/root/usr/lib/manual-viewer/manual-viewer" "$work/root/usr/lib/debug"
# Debian's own checks of a package, to the pedantic and informational tags: the sample bundle
# gives none.
check_lintian "" "$deb" "$dbgsym"
echo "install layout, validators and package: ok"
